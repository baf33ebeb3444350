#!/usr/bin/env bash
# Runs display_tests on a private Xvfb: once without a compositor, once with xcompmgr.
# Extra arguments go to the test executable (e.g. --gtest_filter=...).
set -euo pipefail
BIN=$1
shift

for tool in Xvfb xcompmgr xdotool import xprop trayer; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/packages.sh installs it)" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/dock-display-XXXXXX)
XVFB_PID=""
COMP_PID=""
TRAY_PID=""
cleanup() {
  [ -n "$TRAY_PID" ] && kill "$TRAY_PID" 2>/dev/null || true
  [ -n "$COMP_PID" ] && kill "$COMP_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$WORK/display" </dev/null >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
  [ -s "$WORK/display" ] && break
  sleep 0.1
done
[ -s "$WORK/display" ] || { echo "Xvfb did not start" >&2; cat "$WORK/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$WORK/display")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$WORK"
# Qt keeps what its file dialog last showed in the user's settings: keep that in the run's folder.
export XDG_CONFIG_HOME="$WORK/config"
unset WAYLAND_DISPLAY
echo "display tests on $DISPLAY"

cd "$WORK"
status=0
echo "== without compositor, without a tray"
DOCK_DISPLAY_COMPOSITOR=0 DOCK_DISPLAY_TRAY=0 "$BIN" "$@" </dev/null || status=1

xcompmgr </dev/null >"$WORK/xcompmgr.log" 2>&1 &
COMP_PID=$!
# A notification area for the tray icon: a panel that owns the system tray selection.
trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 24 \
  </dev/null >"$WORK/trayer.log" 2>&1 &
TRAY_PID=$!
for _ in $(seq 50); do
  [ -n "$(xdotool search --class trayer 2>/dev/null)" ] && break
  sleep 0.1
done
echo "== with xcompmgr and a tray"
DOCK_DISPLAY_COMPOSITOR=1 DOCK_DISPLAY_TRAY=1 "$BIN" "$@" </dev/null || status=1
exit $status
