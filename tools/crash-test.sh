#!/usr/bin/env bash
# Kills snaphound-cli with SIGKILL at random moments during hunts and during
# Reset Project, and checks the project after every kill
# (tests/cli/crash_safety.py says what is checked).
#
#   tools/crash-test.sh [KILLS] [CLI]
#
# KILLS defaults to 100 (and a fifth as many kills of Reset Project); CLI
# defaults to build/src/cli/snaphound-cli. Pass --seed N through
# CRASH_TEST_SEED=N to repeat a run.
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-100}
cli=${2:-build/src/cli/snaphound-cli}
seed=()
if [ -n "${CRASH_TEST_SEED:-}" ]; then seed=(--seed "$CRASH_TEST_SEED"); fi
exec python3 tests/cli/crash_safety.py "$cli" "$kills" "${seed[@]}"
