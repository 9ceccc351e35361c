#!/usr/bin/env bash
# Regenerates the picture fixtures of tests/data/pictures with ImageMagick.
# The tests rely on the pixel sizes and on where the frame header sits, not on
# the exact bytes, which may differ a little between ImageMagick versions.
set -euo pipefail
cd "$(dirname "$0")/../tests/data/pictures"

# A gradient picture: file, size, then extra options.
picture() {
  local file=$1 size=$2
  shift 2
  convert -size "$size" gradient:navy-skyblue -strip "$@" "$file"
}

# Overwrites one byte of a file at a decimal offset with a byte given in hex.
patch_byte() {
  local file=$1 offset=$2 hex=$3
  printf "\\x$hex" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

# Offset of the first baseline frame header (FF C0) in a JPEG.
sof0_offset() {
  LC_ALL=C grep -obUaP '\xFF\xC0' "$1" | head -n 1 | cut -d: -f1
}

picture gif-400x300.gif 400x300 +dither -colors 8

# Baseline JPEGs at the default minimum size and one pixel short of it.
picture jpeg-300x300.jpg 300x300 -quality 40 -interlace none
picture jpeg-299x300.jpg 299x300 -quality 40 -interlace none

# Extended sequential (FF C1): ImageMagick cannot write one, but a baseline
# 8-bit file with its frame marker changed to C1 is a valid one.
picture jpeg-sof1-320x240.jpg 320x240 -quality 40 -interlace none
patch_byte jpeg-sof1-320x240.jpg "$(( $(sof0_offset jpeg-sof1-320x240.jpg) + 1 ))" c1

# Progressive (FF C2 only): a frame type the probe does not know.
picture jpeg-progressive-400x300.jpg 400x300 -quality 40 -interlace Plane

# The frame header behind a 20000-byte comment, far past the first reads.
picture jpeg-comment-350x350.jpg 350x350 -quality 40 -interlace none \
  -set comment "$(printf 'Sailing notes. %.0s' $(seq 1 1334))"

# A GIF whose screen descriptor claims 60000 x 60000 pixels.
picture gif-claims-60000.gif 40x30 +dither -colors 4
patch_byte gif-claims-60000.gif 6 60
patch_byte gif-claims-60000.gif 7 ea
patch_byte gif-claims-60000.gif 8 60
patch_byte gif-claims-60000.gif 9 ea

{
  echo "# Picture fixtures (made by tools/make-test-pictures.sh)"
  echo
  echo "| File | Pixels | Bytes | What it shows |"
  echo "|---|---|---|---|"
  row() { echo "| $1 | $2 | $(stat -c %s "$1") | $3 |"; }
  row gif-400x300.gif 400x300 "GIF screen descriptor"
  row jpeg-300x300.jpg 300x300 "baseline JPEG (FF C0) at exactly the default minimum"
  row jpeg-299x300.jpg 299x300 "baseline JPEG one pixel too narrow"
  row jpeg-sof1-320x240.jpg 320x240 "extended sequential JPEG (FF C1)"
  row jpeg-progressive-400x300.jpg 400x300 "progressive JPEG (FF C2), not recognised"
  row jpeg-comment-350x350.jpg 350x350 "baseline JPEG whose frame header follows a 20000-byte comment"
  row gif-claims-60000.gif "40x30, claims 60000x60000" "GIF with a patched screen size"
} > README.md
