#!/usr/bin/env bash
# Hunts the sample site for "boats" with picture verification and ten Hounds.
# On a fresh Debian 12 machine (as root) it installs what it needs, builds
# snaphound-cli (Release, without tests), serves data/sample-site on a free
# 127.0.0.1 port with the fixture server, runs the hunt in a fresh working
# directory, stops the server and says where the project and reports are.
#
#   tools/run-sample-hunt.sh [WORK_DIR]     (default: a new directory under /tmp)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

packages=(build-essential cmake qt6-base-dev python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y "${missing[@]}"
fi

build=build-release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSNAPHOUND_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target snaphound-cli

work=${1:-$(mktemp -d /tmp/snaphound-sample.XXXXXX)}
mkdir -p "$work"
work=$(cd "$work" && pwd)

port_file=$(mktemp)
python3 tests/support/fixture_server.py --root "$root/data/sample-site" >"$port_file" &
server=$!
stop_server() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -f "$port_file"
}
trap stop_server EXIT

port=
for _ in $(seq 100); do
  port=$(head -n 1 "$port_file" 2>/dev/null || true)
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "The fixture server did not start." >&2
  exit 1
fi
echo "Serving data/sample-site on http://127.0.0.1:$port/"

status=0
"$build/src/cli/snaphound-cli" -C "$work" hunt --url "http://127.0.0.1:$port/index.htm" \
  --query boats --verify --hounds 10 || status=$?
stop_server
trap - EXIT
exit "$status"
