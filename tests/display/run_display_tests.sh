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
TCP_PID=""
TCP_COMP_PID=""
cleanup() {
  [ -n "$TCP_COMP_PID" ] && kill "$TCP_COMP_PID" 2>/dev/null || true
  [ -n "$TCP_PID" ] && kill "$TCP_PID" 2>/dev/null || true
  [ -n "$TRAY_PID" ] && kill "$TRAY_PID" 2>/dev/null || true
  [ -n "$COMP_PID" ] && kill "$COMP_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# start_xvfb NAME ARG...: an Xvfb with the extra arguments on a display number it picks
# itself (written to $WORK/NAME.display); its pid in STARTED_PID, the number in STARTED_N.
start_xvfb() {
  local name=$1
  shift
  # -noreset: a server whose last client left would reset, refusing who connects meanwhile.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset "$@" 3>"$WORK/$name.display" </dev/null >"$WORK/$name.log" 2>&1 &
  STARTED_PID=$!
  for _ in $(seq 100); do
    [ -s "$WORK/$name.display" ] && break
    sleep 0.1
  done
  [ -s "$WORK/$name.display" ] || { echo "Xvfb ($name) did not start" >&2; cat "$WORK/$name.log" >&2; exit 1; }
  STARTED_N=$(head -n1 "$WORK/$name.display")
}

start_xvfb xvfb -nolisten tcp
XVFB_PID=$STARTED_PID
export DISPLAY=":$STARTED_N"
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

# A display reached over TCP, as over a network or from a container: the server cannot see
# the program's shared memory and refuses it only after a round trip.
if [ $# -eq 0 ]; then
  start_xvfb xvfb-tcp -listen tcp
  TCP_PID=$STARTED_PID
  N=$STARTED_N
  DISPLAY=":$N" xcompmgr </dev/null >"$WORK/xcompmgr-tcp.log" 2>&1 &
  TCP_COMP_PID=$!
  echo "== over TCP (127.0.0.1:$N), with xcompmgr"
  DISPLAY="127.0.0.1:$N" DOCK_DISPLAY_COMPOSITOR=1 DOCK_DISPLAY_TRAY=0 "$BIN" --gtest_filter='LayeredDisplayTest.*' \
    </dev/null || status=1
  kill "$TCP_COMP_PID" "$TCP_PID" 2>/dev/null || true
fi
exit $status
