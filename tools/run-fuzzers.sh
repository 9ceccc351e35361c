#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (address and
# undefined-behaviour sanitizers) and runs each one for a bounded time.
#
#   tools/run-fuzzers.sh [SECONDS_PER_TARGET] [TARGET...]
#
# SECONDS_PER_TARGET defaults to 20. Long runs: tools/run-fuzzers.sh 3600.
# Each target starts from its seeds in tests/fuzz/corpus/<target>/ plus what
# earlier runs found (kept in the build directory, never in the tree). Crash
# inputs land in <build>/fuzz-artifacts/. Exits 1 when any target fails.
# The build directory is $SNAPHOUND_FUZZ_BUILD, default build-fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-20}
shift || true
build=${SNAPHOUND_FUZZ_BUILD:-build-fuzz}
# Absolute paths throughout: the targets that read files work in a scratch
# directory of their own.
case "$build" in /*) ;; *) build="$root/$build" ;; esac

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DSNAPHOUND_FUZZ=ON \
    -DSNAPHOUND_QT=OFF -DSNAPHOUND_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=(fuzz_tag_scanner fuzz_html_text fuzz_link_line fuzz_project_file
             fuzz_project_header fuzz_settings fuzz_library fuzz_snippets
             fuzz_vendor_reply fuzz_response)
fi
cmake --build "$build" -j2 --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/fuzz-artifacts"
failed=()
printf '%-22s %14s %10s\n' target executions exec/s > "$build/fuzz-summary.txt"
for target in "${targets[@]}"; do
    corpus="$build/fuzz-corpus/$target"
    mkdir -p "$corpus"
    log="$build/fuzz-$target.log"
    echo "== $target: ${seconds}s"
    if "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
           -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$target-" \
           "$corpus" "$root/tests/fuzz/corpus/$target" >"$log" 2>&1; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
        rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
        printf '%-22s %14s %10s\n' "$target" "$runs" "$rate" | tee -a "$build/fuzz-summary.txt"
    else
        echo "FAILED: $target (see $log)"
        tail -40 "$log"
        failed+=("$target")
    fi
done
cat "$build/fuzz-summary.txt"
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz targets with findings: ${failed[*]}"
    exit 1
fi
