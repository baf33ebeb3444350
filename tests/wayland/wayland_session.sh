#!/usr/bin/env bash
# The dock in a Wayland session: a private weston (its own XDG_RUNTIME_DIR and socket) with
# XWayland, and the dock on XWayland's display through Qt's xcb platform.
#   wayland_session.sh <dock executable> headless|seat
# Cases:
#   headless  weston's headless backend: the dock's window comes up at the left edge (x = 0).
#             Input is not driven here: this backend gives its seat no pointer, and an XTEST
#             motion on its XWayland (22.1) brings the X server down (a segmentation fault).
#   seat      weston's X11 backend on a private Xvfb, whose pointer is the seat's pointer:
#             the window at the left edge, and the mouse (xdotool on the Xvfb, so it reaches
#             the dock as Wayland input through weston and XWayland) hovering the strip, then
#             button 0, and a click there starts the button's command (it writes a marker).
# Ends with 77 (skipped), printing the reason and weston's log, when weston or XWayland cannot
# run on this machine; a failure of the dock itself is a failure (1).
set -uo pipefail
exe=$1
case=$2
SKIP=77

. "$(dirname "${BASH_SOURCE[0]}")/../app/x_session.sh"
xs_begin "wayland-$case"
for tool in weston Xwayland xdpyinfo convert; do
  command -v "$tool" >/dev/null || { echo "$xs_label: missing $tool (scripts/packages.sh installs it)"; exit 1; }
done
export XDG_RUNTIME_DIR="$xs_work/runtime"
unset WAYLAND_DISPLAY
weston_pid=""
# weston starts XWayland and its own helpers: all of them live in weston's process group,
# which ends with it.
wl_cleanup() {
  [ -n "$xs_dock_pid" ] && kill -9 "$xs_dock_pid" 2>/dev/null
  if [ -n "$weston_pid" ]; then
    kill -- -"$weston_pid" 2>/dev/null
    wait "$weston_pid" 2>/dev/null
    # XWayland may take a moment after weston.
    for _ in $(seq 50); do pgrep -g "$weston_pid" >/dev/null || break; sleep 0.1; done
    pkill -9 -g "$weston_pid" 2>/dev/null
  fi
  xs_cleanup
}
trap wl_cleanup EXIT

skip() {
  echo "$xs_label: SKIPPED: $*"
  echo "--- weston's log:"
  cat "$xs_work/weston.log" "$xs_work/weston.out" 2>/dev/null | tail -40
  exit $SKIP
}

# --- weston and its XWayland ------------------------------------------------------------
backend=(--backend=headless-backend.so)
if [ "$case" = seat ]; then
  # The X11 backend draws the output into a window of the Xvfb; the Xvfb's pointer is the seat's.
  xs_start_x
  parent_display=$DISPLAY
  backend=(--backend=x11-backend.so --use-pixman)
fi
setsid weston "${backend[@]}" --xwayland --socket=dock-wayland --width=1920 --height=1080 --no-config \
  --idle-time=0 --log="$xs_work/weston.log" </dev/null >"$xs_work/weston.out" 2>&1 &
weston_pid=$!
# weston names XWayland's display in its log as soon as it listens for X clients.
display=""
for _ in $(seq 100); do
  display=$(grep -o 'xserver listening on display :[0-9]*' "$xs_work/weston.log" 2>/dev/null | grep -o ':[0-9]*$')
  [ -n "$display" ] && break
  kill -0 "$weston_pid" 2>/dev/null || skip "weston ended as it started"
  sleep 0.1
done
[ -n "$display" ] || skip "weston started no XWayland within 10 s"
[ -S "$XDG_RUNTIME_DIR/dock-wayland" ] || skip "weston made no Wayland socket"
export DISPLAY=$display
# The first X client starts XWayland.
timeout 20 xdpyinfo >"$xs_work/xdpyinfo.log" 2>&1 || skip "XWayland on $DISPLAY did not answer: $(cat "$xs_work/xdpyinfo.log")"
echo "$xs_label: weston $(weston --version | grep -o '[0-9.]*$'), XWayland on $DISPLAY"

# --- the dock ---------------------------------------------------------------------------
xs_stage "$exe"
marker="$xs_work/marker"
printf '#!/bin/sh\necho started >>"%s"\n' "$marker" >"$xs_work/mark.sh"
chmod +x "$xs_work/mark.sh"
convert -size 100x100 xc:'rgb(0,160,0)' "$xs_folder/picture/button0.png"
printf '[button0]\nPicture=button0.png\nCommand=%s\nHint=Mark\n' "$xs_work/mark.sh" >"$xs_folder/config.ini"
: >"$marker"
xs_start_dock
# Where the window's own pixels are on the screen: a window manager may have put it in a frame.
geometry=$(xwininfo -id "$xs_dock_window")
X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$geometry")
Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$geometry")
echo "$xs_label: the dock's window is at $X,$Y"
# Every check is made; the failures are reported together at the end.
failures=()
if [ "$X" -ne 0 ]; then
  failures+=("the window is at x = $X, not at the left edge (window manager's frame: $(xwininfo -children -id "$xs_dock_window" | sed -n 's/^ *Parent window id: //p'))")
fi

# --- a click through the seat -----------------------------------------------------------
if [ "$case" = seat ]; then
  # The seat's pointer lies on weston's output, where XWayland's root may stand apart from
  # the X coordinates (XWayland hears the pointer only over its own windows): the offset is
  # the one at which the pointer on the strip's middle reaches the dock at that point.
  probe_x=$((X + 9)) probe_y=$((Y + 326)) dx="" dy=""
  for offset in 0 32 64 16 48; do
    DISPLAY=$parent_display xdotool mousemove $((probe_x + offset)) $((probe_y + offset))
    sleep 0.3
    if [ "$(xdotool getmouselocation | cut -d' ' -f1-2)" = "x:$probe_x y:$probe_y" ]; then
      dx=$offset dy=$offset
      break
    fi
  done
  [ -n "$dx" ] || skip "the seat's pointer does not reach XWayland's windows: at the last probe XWayland has $(xdotool getmouselocation)"
  echo "$xs_label: XWayland's root is at $dx,$dy on the output"
  # Button 0 is the 125 x 125 cell at (13, 19) of the window; the strip is its first 19 columns.
  row=$((Y + dy + 19 + 62))
  DISPLAY=$parent_display xdotool mousemove $((X + dx + 9)) "$row"
  sleep 1.5
  DISPLAY=$parent_display xdotool mousemove $((X + dx + 40)) "$row"
  sleep 1.5
  DISPLAY=$parent_display xdotool click 1
  for _ in $(seq 100); do
    [ -s "$marker" ] && break
    sleep 0.1
  done
  if [ -s "$marker" ]; then
    echo "$xs_label: the click on button 0 started its command"
  else
    failures+=("a click on button 0 (at $((X + dx + 40)),$row on the output) did not start its command")
  fi
fi
kill -0 "$xs_dock_pid" 2>/dev/null || failures+=("the dock ended")
[ ${#failures[@]} -eq 0 ] || xs_fail "$(printf '%s; ' "${failures[@]}")"
