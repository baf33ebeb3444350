#!/usr/bin/env bash
# The dock in a Wayland session: a private weston (its own XDG_RUNTIME_DIR and socket) with
# XWayland, and the dock on XWayland's display through Qt's xcb platform.
#   wayland_session.sh <dock executable> headless|seat
# Cases:
#   headless  weston's headless backend: the dock's window comes up at the left edge (x = 0),
#             and on a private session bus `dock --activate 1` starts button 0's command, as
#             a shortcut of the desktop's would. Input is not driven here: this backend
#             gives its seat no pointer, and an XTEST motion on its XWayland (22.1) brings
#             the X server down (a segmentation fault).
#   seat      weston's X11 backend on a private Xvfb, whose pointer is the seat's pointer:
#             the window at the left edge, and the mouse (xdotool on the Xvfb, so it reaches
#             the dock as Wayland input through weston and XWayland) on the strip opens the
#             dock, on button 0 zooms it, a click there starts the button's command (it
#             writes a marker), a slow and a quick exit onto the desktop collapse it, a
#             pointer beside the collapsed strip is not the dock's, and over a focused
#             X window at the left edge the strip still opens it. Judged
#             from what weston draws (screenshots of the Xvfb).
# weston and XWayland come with the tests' packages: when they cannot run, that is a failure
# too (1), with the reason and weston's log.
set -uo pipefail
exe=$1
case=$2
if [ "$case" = headless ] && [ -z "${DOCK_TEST_PRIVATE_BUS:-}" ]; then
  command -v dbus-run-session >/dev/null || { echo "wayland-$case: missing dbus-run-session (scripts/packages.sh installs dbus)"; exit 1; }
  DOCK_TEST_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

. "$(dirname "${BASH_SOURCE[0]}")/../app/x_session.sh"
xs_begin "wayland-$case"
for tool in weston Xwayland xdpyinfo convert foot xterm xev; do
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

cannot_run() {
  echo "$xs_label: $*"
  echo "--- weston's log:"
  cat "$xs_work/weston.log" "$xs_work/weston.out" 2>/dev/null | tail -40
  exit 1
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
  kill -0 "$weston_pid" 2>/dev/null || cannot_run "weston ended as it started"
  sleep 0.1
done
[ -n "$display" ] || cannot_run "weston started no XWayland within 10 s"
[ -S "$XDG_RUNTIME_DIR/dock-wayland" ] || cannot_run "weston made no Wayland socket"
export DISPLAY=$display
# The first X client starts XWayland.
timeout 20 xdpyinfo >"$xs_work/xdpyinfo.log" 2>&1 || cannot_run "XWayland on $DISPLAY did not answer: $(cat "$xs_work/xdpyinfo.log")"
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

# --- the mouse through the seat ---------------------------------------------------------
if [ "$case" = seat ]; then
  outer() { DISPLAY=$parent_display xdotool "$@"; }
  # Where the pointer was sent last; moves go through here.
  px=0 py=0 nudged=0
  move() { px=$1 py=$2; outer mousemove "$px" "$py"; }
  # weston 10 may show an X window's last damage only after the next input event: a poll
  # moves the pointer by a pixel and back before it looks.
  nudge() { nudged=$((1 - nudged)); outer mousemove $((px + nudged)) "$py"; }
  # What weston draws, on the outer display: "r g b" at a point.
  pixel() {
    DISPLAY=$parent_display import -window root -crop "1x1+$1+$2" +repage txt:- 2>/dev/null |
      sed -n 's/.*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p'
  }
  # The wide panel is brown where the collapsed dock shows weston's grey background.
  wide() { local r g b; read -r r g b < <(pixel $((X + 40)) $((Y + 326))); seen="panel pixel $r,$g,$b"; [ $((r - g)) -gt 25 ]; }
  collapsed() { ! wide; }
  # Button 0's picture (green) across its row: 70 pixels at rest, 100 at its largest zoom.
  green_width() {
    DISPLAY=$parent_display import -window root -crop "353x1+$X+$row" +repage txt:- 2>/dev/null | grep -c '(0,160,0)'
  }
  # The same row in the dock's window as XWayland holds it. weston 10 on the X11 backend was
  # seen to leave the last step or two of a zoom undrawn (92 of 100 pixels for good, while
  # XWayland's window had all 100): the zoom is judged on XWayland's side, the compositor's
  # drawing is reported beside it.
  window_green_width() {
    import -window "$xs_dock_window" -crop "353x1+0+$((row - Y))" +repage txt:- 2>/dev/null | grep -c '(0,160,0)'
  }
  zoomed() {
    local w
    w=$(window_green_width)
    seen="button 0's picture $w pixels wide in the window, $(green_width) as weston draws it"
    [ "$w" -ge 98 ]
  }
  started() { seen="marker: $(wc -l <"$marker") lines"; [ -s "$marker" ]; }
  # poll BOUND_MS CHECK: runs CHECK until it holds; the time it took in $took.
  poll() {
    local t0
    t0=$(xs_now_ms)
    until "$2"; do
      [ $(($(xs_now_ms) - t0)) -lt "$1" ] || { took=$(($(xs_now_ms) - t0)); return 1; }
      nudge
      sleep 0.05
    done
    took=$(($(xs_now_ms) - t0))
  }
  # A path as a mouse makes it: motion events a few pixels apart, from (x0, y) to (x1, y).
  path() {
    local x0=$1 x1=$2 y=$3 step=$4 x
    if [ "$x0" -lt "$x1" ]; then
      for ((x = x0; x <= x1; x += step)); do move "$x" "$y"; done
    else
      for ((x = x0; x >= x1; x -= step)); do move "$x" "$y"; done
    fi
  }
  # weston's X11 backend turns the outer pointer's motion into motion of the seat's pointer
  # from its own start: pinned to the far corner both agree from then on.
  outer mousemove 0 0
  outer mousemove 1919 1079
  row=$((Y + 19 + 62))  # button 0's middle row: the 125 x 125 cell at (13, 19) of the window
  path 400 "$((X + 9))" "$row" 13
  if poll 10000 wide; then
    echo "$xs_label: the strip opened the dock (${took} ms)"
  else
    failures+=("the mouse on the strip did not open the dock ($seen; XWayland's pointer: $(xdotool getmouselocation))")
  fi
  path "$((X + 12))" "$((X + 40))" "$row" 4
  if poll 10000 zoomed; then
    echo "$xs_label: button 0 zoomed: $seen (${took} ms)"
  else
    failures+=("the mouse on button 0 did not zoom it: $seen; XWayland's pointer: $(xdotool getmouselocation)")
  fi
  outer click 1
  if poll 10000 started; then
    echo "$xs_label: the click on button 0 started its command"
  else
    failures+=("a click on button 0 did not start its command")
  fi
  # A slow exit: through the clear part of the window onto the desktop.
  path "$((X + 41))" 700 "$((row + 3))" 20
  if poll 10000 collapsed; then
    echo "$xs_label: a slow exit collapsed the dock (${took} ms)"
  else
    failures+=("the mouse went slowly onto the desktop; the dock stayed open ($seen)")
  fi
  # A quick exit: from the zoomed button straight onto the desktop. The last point XWayland
  # sees lies on the panel, and it keeps reporting it: only the window's leave tells the
  # dock. Begun within a second; the strip alone well within the fade's time.
  # Onto the strip as before, waiting for the panel: a pointer that runs on past the strip
  # before the panel has faded in lies over nothing drawn yet, and the dock stays shut.
  path 300 "$((X + 9))" "$((row + 5))" 13
  poll 10000 wide || failures+=("the mouse on the strip did not open the dock the second time ($seen)")
  path "$((X + 12))" "$((X + 42))" "$((row + 5))" 4
  poll 10000 zoomed || failures+=("the mouse on button 0 did not zoom it the second time: $seen; XWayland's pointer: $(xdotool getmouselocation)")
  move 1000 600
  if poll 10000 collapsed; then
    echo "$xs_label: a quick exit onto the desktop collapsed the dock (${took} ms)"
  else
    failures+=("after a quick exit onto the desktop the dock stayed open ($seen)")
  fi
  # Over a focused X window at the left edge: XWayland's window manager stacks the focused
  # window above the others in X's own order, which the dock keeps itself above.
  xev -geometry 1000x800+0+0 </dev/null >"$xs_work/xev.log" 2>&1 &
  xs_track $!
  xev_up() { xdotool search --onlyvisible --name '^Event Tester$' >/dev/null 2>&1; }
  poll 10000 xev_up || failures+=("the X window for the stacking check did not appear")
  path 1000 900 500 50
  outer click 1
  focused() { seen="active window: $(xdotool getactivewindow getwindowname 2>/dev/null)"; [[ $seen == *"Event Tester"* ]]; }
  poll 10000 focused || failures+=("the X window did not take the focus: $seen")
  poll 10000 collapsed || failures+=("with the pointer on the X window the dock is open ($seen)")
  # Beside the collapsed strip, inside the rectangle the open dock takes, a click is for the
  # window below: XWayland gives the pointer to an X window over all of its rectangle, so the
  # dock's window is only as wide as what it shows. The window below is a native Wayland
  # terminal, maximised (an X window below would get the click from XWayland itself, which
  # honours the input shape), that writes what its mouse reporting sends for a click.
  eval "$(xwininfo -id "$xs_dock_window" | sed -n 's/^ *Width: */collapsed_width=/p')"
  : >"$xs_work/clicks"
  WAYLAND_DISPLAY=dock-wayland foot --maximized \
    sh -c "stty raw -echo; printf '\\033[?1000h'; echo ready >'$xs_work/below-ready'; exec dd bs=1 of='$xs_work/clicks' 2>/dev/null" \
    </dev/null >"$xs_work/foot.log" 2>&1 &
  below_pid=$!
  xs_track "$below_pid"
  below_ready() { [ -s "$xs_work/below-ready" ]; }
  poll 10000 below_ready || failures+=("the Wayland window below the dock did not start: $(tail -3 "$xs_work/foot.log")")
  poll 10000 collapsed || failures+=("the dock is open before the click beside it ($seen)")
  path 1000 "$((X + 150))" "$((Y + 300))" 40
  outer click 1
  clicked() { seen="$(wc -c <"$xs_work/clicks") bytes of mouse reports"; [ -s "$xs_work/clicks" ]; }
  if poll 5000 clicked; then
    echo "$xs_label: a click beside the collapsed strip reached the window below (the dock's window $collapsed_width pixels wide)"
  else
    failures+=("a click beside the collapsed strip did not reach the window below (the dock's window $collapsed_width pixels wide; $seen)")
  fi
  # The terminal goes before the next check (it would lie over the panel).
  { kill -9 "$below_pid"; wait "$below_pid"; } 2>/dev/null || true
  path 400 "$((X + 9))" "$row" 13
  if poll 10000 wide; then
    echo "$xs_label: over a focused X window the strip opened the dock (${took} ms)"
  else
    failures+=("over a focused X window the mouse on the strip did not open the dock ($seen)")
  fi
fi
if [ "$case" = headless ]; then
  # The dock takes its name on the bus as its window shows.
  called=1
  for _ in $(seq 100); do
    "$xs_folder/dock" --activate 1 >"$xs_work/call.out" 2>"$xs_work/call.err" && { called=0; break; }
    grep -q "no dock is running" "$xs_work/call.err" || break
    sleep 0.1
  done
  if [ "$called" != 0 ]; then
    failures+=("dock --activate 1 failed: $(cat "$xs_work/call.err")")
  else
    for _ in $(seq 100); do [ -s "$marker" ] && break; sleep 0.1; done
    if [ -s "$marker" ]; then
      echo "$xs_label: dock --activate 1 started button 0's command"
    else
      failures+=("dock --activate 1 was taken but started nothing")
    fi
  fi
fi
kill -0 "$xs_dock_pid" 2>/dev/null || failures+=("the dock ended")
[ ${#failures[@]} -eq 0 ] || xs_fail "$(printf '%s; ' "${failures[@]}")"
