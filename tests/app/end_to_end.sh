#!/usr/bin/env bash
# The real program on its own X display: started with no settings file beside it, ended by
# SIGTERM as a session ends it, it must leave the default settings file.
#   end_to_end.sh <dock executable> <expected config.ini>
set -euo pipefail
exe=$1
expected=$2
work=$(mktemp -d /tmp/dock-e2e-XXXXXX)
xvfb_pid=""
dock_pid=""
cleanup() {
  [ -n "$dock_pid" ] && kill -9 "$dock_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cp "$exe" "$work/dock"
mkdir -p "$work/picture"

# Xvfb picks a free display number and tells it through a file descriptor.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$work/dock" >"$work/dock.log" 2>&1 </dev/null &
dock_pid=$!
# The window is up once it is mapped.
if ! timeout 20 xdotool search --sync --onlyvisible --pid "$dock_pid" >/dev/null 2>&1; then
  echo "the dock's window did not appear"; cat "$work/dock.log"; exit 1
fi
kill -TERM "$dock_pid"
status=0
timeout 20 tail --pid="$dock_pid" -f /dev/null || { echo "the dock did not end after SIGTERM"; exit 1; }
wait "$dock_pid" || status=$?
dock_pid=""
[ "$status" -eq 0 ] || { echo "the dock ended with status $status"; cat "$work/dock.log"; exit 1; }
[ -f "$work/config.ini" ] || { echo "no config.ini was written"; cat "$work/dock.log"; exit 1; }
if ! diff -u "$expected" "$work/config.ini"; then
  echo "config.ini differs from the default settings"; exit 1
fi
echo "1 passed, 0 failed"
