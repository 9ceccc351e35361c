#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds Snaphound with the
# address and undefined-behaviour sanitizers, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev qt6-base-dev
          python3 imagemagick nginx-light tinyproxy chromium xvfb xdotool x11-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y "${missing[@]}"
fi

build=build-asan
cmake -S . -B "$build" -DSNAPHOUND_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build" -j2
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j2

# Fuzz targets of the parsers of foreign input: a short run of each (about
# 10 s per target) in its own clang build. Long runs: tools/run-fuzzers.sh 3600.
tools/run-fuzzers.sh 10
