#!/usr/bin/env bash
# Crawl benchmark: Snaphound's verify hunt against wget2 on one synthetic site.
#
# Builds snaphound-cli (Release), then, in one run, crawls the synthetic site
# (bench/synthetic_site.py, 127.0.0.1 only, a fresh server for every crawl)
# with a verify hunt of 10 and of 20 Hounds and with wget2 at 10 and 20
# threads, and prints for each the requests served, the wall time, requests
# per second and that rate as a fraction of the latency limit
# (connections x 1000 / delay in ms). For the hunts it also prints how much
# of the pictures' bytes verification read.
#
#   bench/run-crawl-bench.sh [--pages N] [--links K] [--pictures M]
#       [--delay-ms D] [--picture-kb MIN:MAX] [--counts "10 20"]
#       [--build DIR] [--no-build] [--no-wget2] [--keep]
#
# Defaults: 500 pages, 8 links and 4 pictures a page, 20 ms delay, pictures
# of 50-500 KB. wget2 comes from Debian (apt-get install wget2). The hunts run
# on a pseudo-terminal (script(1)) so that the live counter line, which holds
# "Total Bytes", is drawn; its last drawing gives the bytes the Hounds read.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

pages=500 links=8 pictures=4 delay=20 picture_kb=50:500 counts="10 20"
build=build-bench do_build=1 with_wget2=1 keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --pages) pages=$2; shift ;;
    --links) links=$2; shift ;;
    --pictures) pictures=$2; shift ;;
    --delay-ms) delay=$2; shift ;;
    --picture-kb) picture_kb=$2; shift ;;
    --counts) counts=$2; shift ;;
    --build) build=$2; shift ;;
    --no-build) do_build=0 ;;
    --no-wget2) with_wget2=0 ;;
    --keep) keep=1 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

if [ "$do_build" = 1 ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j2 --target snaphound-cli >/dev/null
fi
cli="$root/$build/src/cli/snaphound-cli"
[ -x "$cli" ] || { echo "no snaphound-cli in $build" >&2; exit 1; }
if [ "$with_wget2" = 1 ] && ! command -v wget2 >/dev/null; then
  echo "wget2 is not installed (apt-get install wget2); running without it" >&2
  with_wget2=0
fi

scratch=$(mktemp -d /tmp/snaphound-crawl.XXXXXX)
server=
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=
  fi
}
cleanup() {
  stop_server
  [ "$keep" = 1 ] || rm -rf "$scratch"
}
trap cleanup EXIT

# Starts a fresh site whose counters go to $1; sets $port.
start_server() {
  local stats=$1 port_file=$scratch/port
  rm -f "$port_file"
  python3 bench/synthetic_site.py --pages "$pages" --links "$links" --pictures "$pictures" \
    --delay-ms "$delay" --picture-kb "$picture_kb" --stats "$stats" >"$port_file" &
  server=$!
  port=
  for _ in $(seq 200); do
    port=$(head -n 1 "$port_file" 2>/dev/null || true)
    [ -n "$port" ] && return 0
    sleep 0.05
  done
  echo "the synthetic site did not start" >&2
  exit 1
}

stat_of() { awk -v k="$2" '$1 == k { print $2 }' "$1"; }
now() { date +%s.%N; }

results=$scratch/results
: >"$results"

# One crawl: $1 tool name, $2 connections, then the command (with PORT and
# WORK substituted). Records tool, connections, requests, seconds and the
# stats file.
crawl() {
  local tool=$1 n=$2
  shift 2
  local work=$scratch/$tool-$n stats=$scratch/$tool-$n.stats
  mkdir -p "$work"
  start_server "$stats"
  local command=()
  for arg in "$@"; do
    arg=${arg//PORT/$port}
    command+=("${arg//WORK/$work}")
  done
  local start end
  start=$(now)
  "${command[@]}" >"$work.log" 2>&1 || echo "$tool $n exited with $?" >&2
  end=$(now)
  stop_server
  local requests
  requests=$(stat_of "$stats" requests)
  echo "$tool $n $requests $start $end $stats $work.log" >>"$results"
}

for n in $counts; do
  # The live display is drawn on a terminal wide enough for its counter line.
  crawl snaphound "$n" script -qec \
    "stty cols 400; '$cli' -C WORK hunt --url http://127.0.0.1:PORT/p/0.htm --query boats --verify --hounds $n --no-search --no-uselib --no-updatelib --limit" \
    /dev/null
done
if [ "$with_wget2" = 1 ]; then
  for n in $counts; do
    crawl wget2 "$n" wget2 -r -l inf --max-threads="$n" -q -P WORK "http://127.0.0.1:PORT/p/0.htm"
  done
fi

echo
echo "Crawl of $pages pages ($links links, $pictures pictures each, pictures of $picture_kb KB), $delay ms before each response"
printf '%-10s %5s %9s %9s %9s %9s %9s\n' tool conns requests "wall s" "req/s" "limit/s" "fraction"
while read -r tool n requests start end stats log; do
  awk -v tool="$tool" -v n="$n" -v r="$requests" -v s="$start" -v e="$end" -v d="$delay" 'BEGIN {
    wall = e - s; rate = r / wall; limit = n * 1000 / d;
    printf "%-10s %5d %9d %9.2f %9.1f %9.1f %9.3f\n", tool, n, r, wall, rate, limit, rate / limit }'
done <"$results"

echo
echo "Verification economy (bytes the Hounds read of the pictures they verified)"
printf '%-10s %5s %9s %14s %14s %9s\n' tool conns verified "picture bytes" "bytes read" ratio
while read -r tool n requests start end stats log; do
  [ "$tool" = snaphound ] || continue
  shown=$(sed 's/\x1b\[[0-9;]*[A-Za-z]//g' "$log")
  total=$(grep -ao 'Total Bytes: [0-9]*' <<<"$shown" | tail -n 1 | awk '{ print $3 }')
  verified=$(grep -ao 'Verified: [0-9]*' <<<"$shown" | tail -n 1 | awk '{ print $2 }')
  awk -v tool="$tool" -v n="$n" -v total="${total:-0}" -v v="${verified:-0}" \
    -v pages="$(stat_of "$stats" page_bytes)" -v pics="$(stat_of "$stats" picture_bytes)" 'BEGIN {
    got = total - pages; if (got < 0) got = 0; ratio = pics > 0 ? got / pics : 0;
    printf "%-10s %5d %9d %14d %14d %9.4f\n", tool, n, v, pics, got, ratio }'
done <"$results"
