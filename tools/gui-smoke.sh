#!/usr/bin/env bash
# Starts the desktop program on a virtual X display (Xvfb), waits for its main
# window, closes it as the window manager's close box would, and checks that
# it saved its settings on the way out.
#   tools/gui-smoke.sh [path/to/snaphound]
set -euo pipefail
program=${1:-build/src/gui/snaphound}
program=$(realpath "$program")
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
x_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

(cd "$work" && QT_QPA_PLATFORM=xcb exec "$program") >"$work.log" 2>&1 &
app_pid=$!

window=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name "Snaphound - \[" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || { echo "snaphound exited early"; cat "$work.log"; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "no Snaphound window appeared"; exit 1; }
echo "main window: $(xdotool getwindowname "$window")"

# Escape closes the main window like Quit and the close box. There is no
# window manager: the window is given the focus, and the key typed through
# the XTEST extension like a real one.
# On a busy machine the first key can arrive before the focus does, so the
# key is typed again until the program has gone (at most five times).
for _ in $(seq 5); do
  xdotool windowfocus "$window" 2>/dev/null || true
  sleep 0.5
  xdotool key Escape 2>/dev/null || true
  for _ in $(seq 40); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null || break
done
if kill -0 "$app_pid" 2>/dev/null; then echo "snaphound did not exit"; exit 1; fi
wait "$app_pid" || true
app_pid=
[ -f "$work/shound.ini" ] || { echo "shound.ini was not written at exit"; exit 1; }
[ -f "$work/default.hnt" ] || { echo "default.hnt was not written at exit"; exit 1; }
rm -f "$work.log"
echo "gui smoke: ok"
