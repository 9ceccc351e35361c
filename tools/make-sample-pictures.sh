#!/usr/bin/env bash
# Regenerates the pictures and movie placeholders of data/sample-site with
# ImageMagick. Sizes are what the tests rely on; the bytes may differ between
# ImageMagick versions. Everything is stripped of metadata and kept small.
set -euo pipefail
cd "$(dirname "$0")/../data/sample-site"
mkdir -p pics movies

# A picture: file, size, first colour, second colour, then extra options.
picture() {
  local file=$1 size=$2 from=$3 to=$4
  shift 4
  convert -size "$size" "gradient:$from-$to" -strip "$@" "pics/$file"
}

# Baseline JPEGs (frame header 0xFFC0).
picture schooner-400x320.jpg 400x320 navy skyblue -quality 40 -interlace none
picture harbour-640x480.jpg 640x480 steelblue white -quality 40 -interlace none
picture yawl-300x300.jpg 300x300 teal lightcyan -quality 40 -interlace none
picture mast-299x400.jpg 299x400 sienna wheat -quality 40 -interlace none
picture regatta-800x600.jpeg 800x600 darkblue lightblue -quality 30 -interlace none
# A frame header behind a 3000-byte comment: found only after several reads.
picture logbook-500x400.jpg 500x400 darkgreen khaki -quality 40 -interlace none \
  -set comment "$(printf 'Logbook of the sailing boat Petrel. %.0s' $(seq 1 84))"
# Progressive JPEG (frame header 0xFFC2 only).
picture ketch-640x480-progressive.jpg 640x480 midnightblue lightsteelblue -quality 40 -interlace JPEG

# GIFs (logical screen size in bytes 6 to 9).
picture sloop-400x300.gif 400x300 navy white -colors 8
picture catamaran-300x300.gif 300x300 darkcyan white -colors 8
picture dinghy-100x80.gif 100x80 orange yellow -colors 8
picture buoy-400x299.gif 400x299 red white -colors 8
picture banner-5000x10.gif 5000x10 blue white -colors 4
picture flag-32x32.gif 32x32 red blue -colors 4

# A ".gif" link whose bytes are a web page, not a picture.
printf '<HTML><BODY>No picture of the boats here.</BODY></HTML>\n' > pics/not-a-picture.gif

# A page link that carries binary data: bytes 0 to 255, four times.
for _ in 1 2 3 4; do
  for i in $(seq 0 255); do printf "\\$(printf '%03o' "$i")"; done
done > harbour/tide-chart.htm

# Movie links only need a few bytes to fetch: MPEG program stream pack
# headers and padding, not playable pictures.
movie() {
  local file=$1 count=$2
  { for _ in $(seq 1 "$count"); do printf '\x00\x00\x01\xba\x44\x00\x04\x00\x04\x01\x01\x89\xc3\xf8'; done
    printf '\x00\x00\x01\xb9'; } > "movies/$file"
}
movie harbour-tour.mpg 64
movie regatta-start.mpg 128
movie capsize-drill.mpg 16
