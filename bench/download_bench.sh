#!/usr/bin/env bash
# Large downloads: a download run fetches one picture of 25, 50 and 100 MB
# from the synthetic site over loopback (no delay) and saves it. Prints the
# time of each and the time per MB relative to the smallest: a receive
# buffer that grows without copying the whole of itself each time keeps that
# ratio near 1.
#
#   bench/download_bench.sh [--build DIR] [--no-build] [--sizes "25 50 100"]
#
# snaphound-cli runs on a pseudo-terminal (script(1)), as a person at a
# terminal would run it, so that each read does not print a status line.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build=build-bench do_build=1 sizes="25 50 100"
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift ;;
    --no-build) do_build=0 ;;
    --sizes) sizes=$2; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
if [ "$do_build" = 1 ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j2 --target snaphound-cli >/dev/null
fi
cli="$root/$build/src/cli/snaphound-cli"

scratch=$(mktemp -d /tmp/snaphound-download.XXXXXX)
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

python3 bench/synthetic_site.py --delay-ms 0 >"$scratch/port" &
server=$!
port=
for _ in $(seq 200); do
  port=$(head -n 1 "$scratch/port" 2>/dev/null || true)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "the synthetic site did not start" >&2; exit 1; }

printf '%8s %10s %9s %9s %12s\n' MB "saved" seconds "MB/s" "s/MB ratio"
first_rate=
for mb in $sizes; do
  bytes=$((mb * 1024 * 1024))
  work=$scratch/$mb
  mkdir -p "$work/pics"
  "$cli" -C "$work" clear >/dev/null  # a fresh project: just its header
  # One picture link line: title, address, kind 0x1008 (picture), status,
  # width, height, source.
  printf '%-50.50s<1>%s<2>%5i<3>%5i<4>%5i<5>%5i<6>%s\n' "big-$mb.jpg" \
    "http://127.0.0.1:$port/big/$bytes.jpg" 4104 0 0 0 "http://127.0.0.1:$port/" \
    >>"$work/default.hnt"
  start=$(date +%s.%N)
  script -qec "'$cli' -C '$work' download --dir '$work/pics' --existing overwrite" \
    /dev/null >"$work.log" 2>&1 </dev/null || echo "download of $mb MB exited with $?" >&2
  end=$(date +%s.%N)
  saved=$(find "$work/pics" -type f -printf '%s\n' | head -n 1)
  line=$(awk -v mb="$mb" -v s="$start" -v e="$end" -v f="${first_rate:-0}" 'BEGIN {
    t = e - s; per = t / mb; if (f == 0) f = per;
    printf "%.6f %.3f %.1f %.3f", per, t, mb / t, per / f }')
  read -r per secs rate ratio <<<"$line"
  first_rate=${first_rate:-$per}
  printf '%8s %10s %9s %9s %12s\n' "$mb" "${saved:-none}" "$secs" "$rate" "$ratio"
done
