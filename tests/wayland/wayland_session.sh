#!/usr/bin/env bash
# The dock in a Wayland session: a private compositor (its own runtime folder and socket)
# with XWayland, and the dock on XWayland's display through Qt's xcb platform.
#   wayland_session.sh <dock executable> weston-headless|weston|mutter|sway|kwin
# weston-headless: weston's headless backend; the dock's window comes up at the left edge
#   (x = 0), and on a private session bus `dock --activate 1` starts button 0's command, as
#   a shortcut of the desktop's would. Input is not driven there: that backend gives its seat no pointer, and an XTEST
#   motion on its XWayland (22.1) brings the X server down.
# The others: the compositor's X11 backend in a private Xvfb, whose pointer is the seat's.
#   The mouse is driven as a device moves it (XTest motion a few pixels apart on the Xvfb,
#   which the compositor hands on as Wayland input through XWayland to the dock; a warp is
#   no device motion, and a fresh mutter session stops a warped pointer at a window's edge):
#   - the strip opens the dock, button 0 zooms, a click there starts its command;
#   - a slow exit (through the clear part) and a quick one (the last point on the panel)
#     collapse it, onto the empty desktop and onto a native Wayland window: begun within a
#     second, the strip alone back within 2.5 s;
#   - an X window focused at the left edge (where the window manager of XWayland stacks it
#     above the others in X's order) collapses it, and the strip still opens it over that
#     window;
#   - a click beside the collapsed strip reaches the native window under it.
#   Judged from what the compositor draws (screenshots of the Xvfb), the zoom from the
#   dock's window as XWayland holds it.
#   Under mutter and kwin XWayland tells the dock nothing when the pointer goes quickly onto
#   something that is no X window: those steps are expected failures (an unexpected pass
#   fails), followed by the pointer onto an X window, which ends them.
# WAYLAND_SESSION_SHOTS=FOLDER keeps a screenshot of the collapsed and of the open dock.
# The compositors and XWayland come with the tests' packages: one that cannot run is a
# failure too (1), with the reason and its log.
set -uo pipefail
exe=$1
compositor=$2
here=$(dirname "${BASH_SOURCE[0]}")
if [ "$compositor" = weston-headless ] && [ -z "${DOCK_TEST_PRIVATE_BUS:-}" ]; then
  command -v dbus-run-session >/dev/null || { echo "wayland-$compositor: missing dbus-run-session (scripts/packages.sh installs dbus)"; exit 1; }
  DOCK_TEST_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

. "$here/../app/x_session.sh"
. "$here/nested_compositor.sh"
xs_begin "wayland-$compositor"
for tool in xdpyinfo xwininfo convert foot weston-eventdemo stdbuf xev xterm; do
  command -v "$tool" >/dev/null || { echo "$xs_label: missing $tool (scripts/packages.sh installs it)"; exit 1; }
done
wl_cleanup() {
  [ -n "$xs_dock_pid" ] && kill -9 "$xs_dock_pid" 2>/dev/null
  # The clients of XWayland and of the compositor go first: they would be left without it.
  local other
  for other in $xs_other_pids; do kill -9 "$other" 2>/dev/null; done
  nc_stop
  xs_cleanup
}
trap wl_cleanup EXIT

nc_start "$compositor"
echo "$xs_label: $nc_version, XWayland on $DISPLAY"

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
if [ "$compositor" = weston-headless ]; then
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
  kill -0 "$xs_dock_pid" 2>/dev/null || failures+=("the dock ended")
  [ ${#failures[@]} -eq 0 ] || xs_fail "$(printf '%s; ' "${failures[@]}")"
  exit 0
fi

# --- the mouse through the seat ---------------------------------------------------------
# Under these (nested, driven through XTest) XWayland's motion comes from its absolute
# pointer device, not its relative one, and then it sends the dock's window no leave when the
# pointer goes quickly onto something that is no X window: the dock cannot tell, and stays
# open (see the README).
quick_exit_unseen=""
case $compositor in mutter|kwin) quick_exit_unseen=1 ;; esac
outer() { env -u XAUTHORITY DISPLAY="$nc_outer" xdotool "$@"; }
# Where the pointer is on the Xvfb ($cx, $cy) and where it was sent last ($px, $py): a poll
# nudges it by a pixel. Moves are relative XTest motion, as a device's.
cx=0 cy=0 px=0 py=0
motion() {
  local dx=$(($1 - cx)) dy=$(($2 - cy))
  cx=$1 cy=$2
  [ "$dx" -ne 0 ] || [ "$dy" -ne 0 ] || return 0
  outer mousemove_relative -- "$dx" "$dy"
}
move() { px=$1 py=$2; motion "$px" "$py"; }
# A compositor may show an X window's last damage only after the next input event (weston
# 10): a poll moves the pointer by a pixel and back before it looks.
nudge() { if [ "$cx" -eq "$px" ]; then motion $((px + 1)) "$py"; else motion "$px" "$py"; fi; }
shot() { env -u XAUTHORITY DISPLAY="$nc_outer" import -window root "$@" 2>/dev/null; }
# What the compositor draws, on the outer display: "r g b" at a point.
# (8 bits a channel; ImageMagick names some colours instead of writing srgb(...).)
pixel() { shot -crop "1x1+$1+$2" +repage -depth 8 txt:- | sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p'; }
# The panel's place: brown while open, whatever lies below while collapsed.
panel_x=$((X + 40)) panel_y=$((Y + 326))
wide() { local r g b; read -r r g b < <(pixel "$panel_x" "$panel_y"); seen="panel pixel $r,$g,$b"; [ $((r - g)) -gt 25 ]; }
collapsed() { ! wide; }
# Button 0's picture (green) across its row: 70 pixels at rest, 100 at its largest zoom.
green_width() { shot -crop "353x1+$X+$row" +repage -depth 8 txt:- | grep -c '(0,160,0)'; }
# The same row in the dock's window as XWayland holds it. weston 10 on the X11 backend was
# seen to leave the last step or two of a zoom undrawn (92 of 100 pixels for good, while
# XWayland's window had all 100): the zoom is judged on XWayland's side, the compositor's
# drawing is reported beside it.
window_green_width() {
  import -window "$xs_dock_window" -crop "353x1+0+$((row - Y))" +repage -depth 8 txt:- 2>/dev/null | grep -c '(0,160,0)'
}
zoomed() {
  local w
  w=$(window_green_width)
  seen="button 0's picture $w pixels wide in the window, $(green_width) as the compositor draws it"
  [ "$w" -ge 98 ]
}
started() { seen="marker: $(wc -l <"$marker") lines"; [ -s "$marker" ]; }
window_width() { xwininfo -id "$xs_dock_window" | sed -n 's/^ *Width: *//p'; }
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
  move "$x1" "$y"
}
# From the right onto the strip, waiting there for the panel (a pointer that runs on past the
# strip before the panel has faded in lies over nothing drawn yet, and the dock stays shut),
# then onto button 0 until it has zoomed. LABEL names the attempt in failures.
open_and_zoom() {
  local y=$1 label=$2
  path 400 "$((X + 9))" "$y" 13
  if poll 10000 wide; then
    echo "$xs_label: $label: the strip opened the dock (${took} ms)"
  else
    failures+=("$label: the mouse on the strip did not open the dock ($seen; XWayland's pointer: $(xdotool getmouselocation 2>&1))")
    return 1
  fi
  path "$((X + 12))" "$((X + 40))" "$y" 4
  if poll 10000 zoomed; then
    echo "$xs_label: $label: button 0 zoomed: $seen (${took} ms)"
  else
    failures+=("$label: the mouse on button 0 did not zoom it: $seen; XWayland's pointer: $(xdotool getmouselocation 2>&1)")
    return 1
  fi
}
# What the panel's place shows with the dock collapsed over the same thing, and the width of
# the window then: the strip alone is back when both are so again.
below_pixel="" strip_width=""
still() {
  local a b _
  a=$(shot -crop 400x1080+0+0 +repage rgb:- | md5sum)
  for _ in $(seq 40); do
    nudge
    sleep 0.25
    b=$(shot -crop 400x1080+0+0 +repage rgb:- | md5sum)
    [ "$a" = "$b" ] && return 0
    a=$b
  done
  failures+=("the left of the screen was still changing after 10 s")
}
narrow() { seen="window $(window_width) pixels wide"; [ "$(window_width)" = "$strip_width" ]; }
note_collapsed() {
  if [ -z "$strip_width" ]; then
    xs_wait_idle 20000
    strip_width=$(window_width)
  else
    poll 10000 narrow || failures+=("the dock did not go back to its strip alone ($seen, $strip_width at the start)")
  fi
  still
  below_pixel=$(pixel "$panel_x" "$panel_y")
  [ -n "$below_pixel" ] || failures+=("the screen could not be read at the panel's place")
}
# The collapse has begun once button 0 zooms back or the panel fades.
begun() {
  local p w
  w=$(window_green_width) p=$(pixel "$panel_x" "$panel_y")
  seen="button 0's picture $w pixels wide in the window, panel pixel $p (open: $open_pixel)"
  [ "$w" -lt 98 ] || [ "$p" != "$open_pixel" ]
}
strip_alone() {
  local p w
  p=$(pixel "$panel_x" "$panel_y") w=$(window_width)
  seen="panel pixel $p (collapsed: $below_pixel), window $w pixels wide (collapsed: $strip_width)"
  [ "$p" = "$below_pixel" ] && [ "$w" = "$strip_width" ]
}
# expect_collapse LABEL: after the exit just made, the collapse is begun within a second and
# the strip alone is back within 2.5 s of it.
expect_collapse() {
  local label=$1 t0 begun_ms
  t0=$(xs_now_ms)
  if ! poll 1000 begun; then
    failures+=("$label: the collapse had not begun after ${took} ms ($seen)")
    poll 10000 strip_alone
    return 1
  fi
  begun_ms=$took
  local alone=0
  poll $((2500 - ($(xs_now_ms) - t0))) strip_alone && alone=1
  took=$(($(xs_now_ms) - t0))
  if [ "$alone" = 1 ]; then
    echo "$xs_label: $label: the collapse began within ${begun_ms} ms, the strip alone after ${took} ms"
  else
    failures+=("$label: the collapse began within ${begun_ms} ms, but ${took} ms after the exit the strip was not alone ($seen)")
    poll 10000 strip_alone
  fi
}
# slow_exit Y LABEL / quick_exit Y LABEL, from the zoomed button 0 on row Y to (700 or 1000, Y).
slow_exit() {
  open_and_zoom "$1" "$2" || return 1
  open_pixel=$(pixel "$panel_x" "$panel_y")
  path "$((X + 41))" 700 "$1" 20
  expect_collapse "$2"
}
quick_exit() {
  open_and_zoom "$1" "$2" || return 1
  open_pixel=$(pixel "$panel_x" "$panel_y")
  move 1000 600
  if [ -z "$quick_exit_unseen" ]; then
    expect_collapse "$2"
    return
  fi
  if poll 1000 begun; then
    failures+=("UNEXPECTED PASS: $2: the collapse began within ${took} ms; under $compositor XWayland was known to tell the dock nothing (see the README's Wayland section, and make this a plain check)")
  else
    echo "$xs_label: EXPECTED FAILURE: $2: the dock stays open ($seen; XWayland sends its window no leave under $compositor)"
  fi
  # What ends it: the pointer onto an X window (back onto the dock and out again does not).
  # A new one, so that it is on top of everything.
  xterm -geometry 20x6+1500+850 -T recover </dev/null >"$xs_work/recover.log" 2>&1 &
  local recover_pid=$! recover_x recover_y
  xs_track "$recover_pid"
  recover_up() { xdotool search --onlyvisible --name '^recover$' >/dev/null 2>&1; }
  if poll 10000 recover_up; then
    eval "$(xwininfo -name recover | sed -n 's/^ *Absolute upper-left X: */recover_x=/p; s/^ *Absolute upper-left Y: */recover_y=/p')"
    path 1000 "$((recover_x + 40))" "$((recover_y + 30))" 20
    if poll 10000 strip_alone; then
      echo "$xs_label: $2: collapsed once the pointer reached an X window (${took} ms)"
    else
      failures+=("$2: the dock did not collapse when the pointer reached an X window ($seen)")
    fi
  else
    failures+=("$2: the X window for the pointer to reach did not appear")
  fi
  { kill -9 "$recover_pid"; wait "$recover_pid"; } 2>/dev/null || true
}

# The compositor's pointer follows the outer one from a corner both are pinned to (weston's
# X11 backend turns the motion into relative motion from its own start), and one device
# motion first (a fresh mutter session that has seen none stops a pointer at a window's edge).
outer mousemove 0 0
outer mousemove 1919 1079
cx=1919 cy=1079
move 1918 1078
move 1000 600
row=$((Y + 19 + 62))  # button 0's middle row: the 125 x 125 cell at (13, 19) of the window
poll 10000 collapsed || failures+=("the dock is open before the mouse came ($seen)")
note_collapsed
echo "$xs_label: collapsed, the window is $strip_width pixels wide"

if open_and_zoom "$row" "from the desktop"; then
  outer click 1
  if poll 10000 started; then
    echo "$xs_label: the click on button 0 started its command"
  else
    failures+=("a click on button 0 did not start its command")
  fi
  open_pixel=$(pixel "$panel_x" "$panel_y")
  path "$((X + 41))" 700 "$((row + 3))" 20
  expect_collapse "a slow exit onto the desktop"
fi
quick_exit "$((row + 5))" "a quick exit onto the desktop"

# An X window focused at the left edge (under a tiling compositor it fills the output): the
# window manager of XWayland stacks it above the others in X's own order, which the dock keeps
# itself above.
xev -geometry 1000x800+0+0 </dev/null >"$xs_work/xev.log" 2>&1 &
xev_pid=$!
xs_track "$xev_pid"
xev_up() { xdotool search --onlyvisible --name '^Event Tester$' >/dev/null 2>&1; }
poll 10000 xev_up || failures+=("the X window for the stacking check did not appear")
path 1000 900 500 50
outer click 1
focused() { seen="active window: $(xdotool getactivewindow getwindowname 2>/dev/null)"; [[ $seen == *"Event Tester"* ]]; }
poll 10000 focused || failures+=("the X window did not take the focus: $seen")
poll 10000 collapsed || failures+=("with the pointer on the X window the dock is open ($seen)")
note_collapsed
if open_and_zoom "$row" "over a focused X window"; then
  open_pixel=$(pixel "$panel_x" "$panel_y")
  path "$((X + 41))" 700 "$((row + 3))" 20
  expect_collapse "a slow exit onto the focused X window"
fi
{ kill -9 "$xev_pid"; wait "$xev_pid"; } 2>/dev/null || true

# A native Wayland window below the dock, covering the output, that tells the clicks it
# gets: a maximised terminal writing what its mouse reporting sends, or under kwin (on whose
# nested output the terminal ends with a floating-point exception) weston's event demo,
# which a window rule of kwin's places over the output.
native_checks() {
  : >"$xs_work/clicks"
  if [ "$compositor" = kwin ]; then
    nc_native stdbuf -oL weston-eventdemo --log-button --log-redraw \
      </dev/null >"$xs_work/clicks" 2>"$xs_work/below.log" &
    below_ready() { grep -q '^redraw' "$xs_work/clicks"; }
    clicked() { seen="$(grep -c 'state: pressed' "$xs_work/clicks") presses"; grep -q 'state: pressed' "$xs_work/clicks"; }
  else
    nc_native foot --maximized \
      sh -c "stty raw -echo; printf '\\033[?1000h'; echo ready >'$xs_work/below-ready'; exec dd bs=1 of='$xs_work/clicks' 2>/dev/null" \
      </dev/null >"$xs_work/below.log" 2>&1 &
    below_ready() { [ -s "$xs_work/below-ready" ]; }
    clicked() { seen="$(wc -c <"$xs_work/clicks") bytes of mouse reports"; [ -s "$xs_work/clicks" ]; }
  fi
  xs_track $!
  if ! poll 10000 below_ready; then
    failures+=("the Wayland window below the dock did not start: $(tail -3 "$xs_work/below.log")")
    return
  fi
  move 1000 600
  poll 10000 collapsed || failures+=("the dock is open over the Wayland window ($seen)")
  note_collapsed
  # Beside the collapsed strip, inside the rectangle the open dock takes, a click is for the
  # window below: XWayland gives the pointer to an X window over all of its rectangle (it
  # does not hand the input shape on), so the dock's window is only as wide as what it shows.
  path 1000 "$((X + 150))" "$((Y + 300))" 40
  outer click 1
  if poll 5000 clicked; then
    echo "$xs_label: a click beside the collapsed strip reached the window below (the dock's window $strip_width pixels wide)"
  else
    failures+=("a click beside the collapsed strip did not reach the Wayland window below (the dock's window $strip_width pixels wide; $seen)")
  fi
  slow_exit "$row" "a slow exit onto a Wayland window"
  quick_exit "$((row + 5))" "a quick exit onto a Wayland window"
}
native_checks
if [ -n "${WAYLAND_SESSION_SHOTS:-}" ]; then
  still
  shot "$WAYLAND_SESSION_SHOTS/$compositor-collapsed.png"
  open_and_zoom "$row" "for the picture" && shot "$WAYLAND_SESSION_SHOTS/$compositor-open.png"
fi

kill -0 "$xs_dock_pid" 2>/dev/null || failures+=("the dock ended")
[ ${#failures[@]} -eq 0 ] || xs_fail "$(printf '%s; ' "${failures[@]}")"
