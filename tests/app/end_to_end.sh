#!/usr/bin/env bash
# The real program on its own X display, started with no settings file beside it and ended
# as a session ends it.
#   end_to_end.sh <dock executable> <expected config.ini> [case]
# Cases:
#   sigterm       SIGTERM: the program ends with status 0 and leaves the default settings file.
#   read-only     the program's folder is read-only: SIGTERM ends it promptly with status 0,
#                 the error "Unable to write to <path>" on standard error, no box waiting.
#   display-lost  the X server goes away: the program still leaves the default settings file
#                 (the process ends with status 1, as Qt decides, not by a crash).
#   display-lost-read-only  both: status 1 and the error on standard error.
set -euo pipefail
exe=$1
expected=$2
case=${3:-sigterm}
# Far above the second an ending takes, far below "waits for a person forever".
end_bound_ms=5000

work=$(mktemp -d /tmp/dock-e2e-XXXXXX)
folder="$work/dock"
xvfb_pid=""
dock_pid=""
cleanup() {
  [ -n "$dock_pid" ] && kill -9 "$dock_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$case: $*"
  echo "--- dock's output:"
  cat "$work/dock.log" 2>/dev/null || true
  exit 1
}

mkdir -p "$folder/picture"
cp "$exe" "$folder/dock"
case $case in *read-only) chmod a-w "$folder" ;; esac

# Xvfb picks a free display number and tells it through a file descriptor.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$folder/dock" >"$work/dock.log" 2>"$work/dock.err" </dev/null &
dock_pid=$!
# The window is up once it is mapped.
if ! timeout 20 xdotool search --sync --onlyvisible --pid "$dock_pid" >/dev/null 2>&1; then
  fail "the dock's window did not appear"
fi

started=$(date +%s%N)
if [[ $case == display-lost* ]]; then
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
else
  kill -TERM "$dock_pid"
fi
while kill -0 "$dock_pid" 2>/dev/null && [ $(( ($(date +%s%N) - started) / 1000000 )) -lt "$end_bound_ms" ]; do
  sleep 0.02
done
if kill -0 "$dock_pid" 2>/dev/null; then
  fail "the dock was still running ${end_bound_ms} ms after the ending began"
fi
status=0
wait "$dock_pid" || status=$?
dock_pid=""
echo "$case: the dock ended with status $status after $(( ($(date +%s%N) - started) / 1000000 )) ms"
cat "$work/dock.err" >>"$work/dock.log"

case $case in
  sigterm | display-lost)
    want_status=0
    [ "$case" = display-lost ] && want_status=1
    [ "$status" -eq "$want_status" ] || fail "the dock ended with status $status, expected $want_status"
    [ -f "$folder/config.ini" ] || fail "no config.ini was written"
    diff -u "$expected" "$folder/config.ini" || fail "config.ini differs from the default settings"
    ;;
  read-only | display-lost-read-only)
    want_status=0
    [ "$case" = display-lost-read-only ] && want_status=1
    [ "$status" -eq "$want_status" ] || fail "the dock ended with status $status, expected $want_status"
    grep -qxF "dock: Unable to write to $folder/config.ini" "$work/dock.err" ||
      fail "the error did not reach standard error"
    [ ! -e "$folder/config.ini" ] || fail "config.ini was written into a read-only folder"
    ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac
echo "1 passed, 0 failed"
