#!/usr/bin/env bash
# The dock under a real window manager: Xvfb, the manager (and a compositor when asked for)
# and the dock, each on a display of its own. Checks, judged from the screen and the
# window properties the manager publishes:
#   workspace   on workspace 2 the dock is mapped and its strip shows
#   back        back on workspace 1 the strip shows again without the pointer touching it
#   remap       unmapped and mapped again (as a manager's restart or a locker does), the
#               strip shows again without the pointer touching it
#   focus       a click on a button whose program takes no focus, and hovering, leave the
#               active window as it was
#   started     an xterm started from a button gets the focus: what is typed reaches it; it
#               was announced (a startup id with the click's time in its environment)
#   frame       the manager draws no frame round the dock (no frame extents, its place kept)
#   keyboard    the menu and the dialog "Viewer" still take the keyboard: Escape closes the
#               menu, Down and Enter choose "Option..." (the dock's own menu, off the
#               buttons), Escape closes the dialog
#   fullscreen  a fullscreen window covers the strip
#   space       the work area starts after the strip and a maximised window lies beside it
#               (not for managers that keep no work area)
#   idle        nothing wakes the dock while nothing changes
#   desktop_citizen.sh DOCK MANAGER [compositor] OUT_FOLDER
# MANAGER: openbox, metacity, i3, kwin_x11; also awesome, icewm, xfwm4 and mutter, tried by
# hand (the start lines are below). The first failing
# check ends the script; with CITIZEN_KEEP_GOING=1 every check runs and the last line
# lists each one's outcome (for trying an older program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1 manager=$2
compositor=""
if [ "${3:-}" = compositor ]; then compositor=1; shift; fi
out=$3
. "$here/x_session.sh"
xs_begin "citizen-$manager"
xs_stage "$exe"
mkdir -p "$out"
xs_on_fail() {
  import -window root "$out/failed.png" 2>/dev/null || true
  echo "--- manager's output:"
  tail -n 30 "$xs_work/manager.log" 2>/dev/null || true
}
for tool in "$manager" xterm xeyes wmctrl xprop xwininfo import; do
  command -v "$tool" >/dev/null || xs_fail "missing $tool (scripts/packages.sh installs it)"
done

# Button 0 starts a program that never takes the focus, button 1 an xterm that writes the
# first line typed into it to a file.
printf '#!/bin/sh\nexec xeyes -geometry 100x100+900+100\n' >"$xs_folder/eyes"
printf '#!/bin/sh\necho "$DESKTOP_STARTUP_ID" >"%s/startup-id"\nexec xterm -geometry 60x10+600+300 -title typed-into -e sh -c '"'"'read line; echo "$line" >"%s/typed"; sleep 30'"'"'\n' \
  "$xs_work" "$xs_work" >"$xs_folder/term"
chmod +x "$xs_folder/eyes" "$xs_folder/term"
printf '[button0]\nCommand=%s\nHint=Eyes\n\n[button1]\nCommand=%s\nHint=Terminal\n' \
  "$xs_folder/eyes" "$xs_folder/term" >"$xs_folder/config.ini"

xs_start_x
xsetroot -solid '#808080'
xs_start_manager "$manager" ${compositor:+composite}
# metacity, kwin, xfwm4 and mutter composite themselves; the others are given xcompmgr
# when asked for.
case "$manager" in
  metacity | kwin_x11 | xfwm4 | mutter) ;;
  *) [ -z "$compositor" ] || xs_start_compositor ;;
esac

HOME="$xs_work/home" xs_start_dock
dock=$xs_dock_window

# The strip's colour at a point of it (client x 5, the middle row), on the screen.
pixel() { import -window root -crop "1x1+$1+$2" +repage txt:- 2>/dev/null | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -n1; }
is_strip() {  # the bar's brown: red well above blue
  local c=$1
  [ -n "$c" ] || return 1
  local r=$((16#${c:0:2})) b=$((16#${c:4:2}))
  [ "$r" -gt $((b + 20)) ]
}
# Waits up to $1 ms for the command to succeed.
poll() {
  local bound=$1 started
  shift
  started=$(xs_now_ms)
  while ! "$@"; do
    [ $(( $(xs_now_ms) - started )) -lt "$bound" ] || return 1
    sleep 0.05
  done
}
# The command succeeds every time it is asked during $1 ms (what must not change).
holds() {
  local bound=$1 started
  shift
  started=$(xs_now_ms)
  while [ $(( $(xs_now_ms) - started )) -lt "$bound" ]; do
    "$@" || return 1
    sleep 0.05
  done
}
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }'; }
# The strip shows where its pixel stands out from the background just right of it (the
# collapsed window is transparent there; managers paint backgrounds of their own).
differs() {
  local a=$1 b=$2
  [ -n "$a" ] && [ -n "$b" ] || return 1
  local d=0 i
  for i in 0 2 4; do
    local x=$((16#${a:$i:2} - 16#${b:$i:2}))
    d=$((d + (x < 0 ? -x : x)))
  done
  [ "$d" -gt 60 ]
}
strip_shows() { local p; p=$(pixel "$sx" "$sy"); is_strip "$p" && differs "$p" "$(pixel $((sx + 30)) "$sy")"; }
active() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p' | head -n1; }
hex() { printf '0x%x' "$1"; }

xdotool mousemove 1900 1000
read -r dx dy < <(geometry "$dock")
sx=$((dx + 5)) sy=$((dy + 326))
poll 10000 strip_shows || xs_fail "the strip never showed (at $sx,$sy: $(pixel "$sx" "$sy"))"

results=""
failed=""
report() { results="$results $1=$2"; echo "citizen-$manager: $1 $2"; }
# A check's failure: the end of the script, or with CITIZEN_KEEP_GOING noted and the check
# left.
miss() {
  [ -n "${CITIZEN_KEEP_GOING:-}" ] || xs_fail "$*"
  echo "citizen-$manager: $*"
  return 1
}
check() {
  local name=$1
  if "check_$name"; then report "$name" ok; else report "$name" FAILED; failed=1; fi
}

# A window the user works in, on workspace 1 (which keeps i3's first workspace too).
xterm -geometry 60x10+800+600 -title working-in >/dev/null 2>&1 &
xs_track $!
working=$(timeout 10 xdotool search --sync --onlyvisible --name '^working-in$' 2>/dev/null | head -n1) || true
[ -n "$working" ] || xs_fail "the xterm to work in did not appear"
xdotool mousemove 900 650
xdotool windowactivate "$working" 2>/dev/null || true
is_working() { [ "$(active)" = "$(hex "$working")" ]; }
poll 5000 is_working || xs_fail "the xterm to work in never became active (active: $(active))"

# --- frame: no decoration, the place the dock chose ---
check_frame() {
  local extents
  extents=$(xprop -id "$dock" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')
  [ -z "$extents" ] || [ "$extents" = "0, 0, 0, 0" ] || { miss "frame extents $extents"; return 1; }
  [ "$dx" = 0 ] || { miss "the dock stands at x $dx, not at the screen's left edge"; return 1; }
}
check frame

# --- workspace 2, and back ---
switch_to() {
  if [ "$manager" = i3 ]; then i3-msg "workspace $(( $1 + 1 ))" >/dev/null
  else wmctrl -s "$1"; fi
}
on_workspace() { [ "$(xprop -root _NET_CURRENT_DESKTOP | sed -n 's/.* = //p')" = "$1" ]; }
mapped() { xwininfo -id "$dock" | grep -q IsViewable; }
check_workspace() {
  switch_to 1
  poll 5000 on_workspace 1 || { miss "the manager did not switch to workspace 2"; return 1; }
  poll 3000 mapped || { miss "on workspace 2 the dock is not mapped"; return 1; }
  poll 3000 strip_shows || { miss "on workspace 2 the strip does not show ($(pixel "$sx" "$sy"))"; return 1; }
}
check workspace
check_back() {
  switch_to 0
  poll 5000 on_workspace 0 || { miss "the manager did not switch back"; return 1; }
  poll 3000 strip_shows || { miss "back on workspace 1 the strip is blank ($(pixel "$sx" "$sy"))"; return 1; }
}
check back
unmapped() { ! xwininfo -id "$dock" | grep -q IsViewable; }
check_remap() {
  xdotool windowunmap "$dock"
  poll 5000 unmapped || { miss "the dock could not be unmapped"; return 1; }
  xdotool windowmap "$dock"
  poll 5000 mapped || { miss "the dock did not come back when mapped again"; return 1; }
  poll 3000 strip_shows || { miss "mapped again, the strip is blank ($(pixel "$sx" "$sy"))"; return 1; }
  read -r dx dy < <(geometry "$dock")
  [ "$dx" = 0 ] || { miss "mapped again, the dock stands at x $dx"; return 1; }
}
check remap

# --- focus: hovering, and a click on a button whose program takes none ---
row0=$((dy + 81))
row1=$((dy + 81 + 99))
opened() { [ "$(pixel $((dx + 60)) "$row0")" != "$(pixel 1900 1000)" ]; }
check_focus() {
  xdotool mousemove 900 650
  poll 5000 is_working || { miss "the xterm to work in is not active before the click"; return 1; }
  xdotool mousemove 5 "$row0"
  xdotool mousemove 40 "$row0"
  poll 5000 opened || { miss "the dock did not open under the pointer"; return 1; }
  holds 700 is_working || { miss "hovering the dock moved the focus to $(active)"; return 1; }
  xdotool click 1
  local eyes
  eyes=$(timeout 10 xdotool search --sync --onlyvisible --class '^XEyes$' 2>/dev/null | head -n1) || true
  [ -n "$eyes" ] || { miss "the click on button 0 started no xeyes"; return 1; }
  holds 700 is_working || { miss "after the click the active window is $(active), not the xterm worked in ($(hex "$working"))"; return 1; }
  [ "$(xdotool getwindowfocus 2>/dev/null || echo 0)" != "$dock" ] || { miss "after the click the keyboard focus is on the dock"; return 1; }
  ! xprop -id "$dock" _NET_WM_STATE 2>/dev/null | grep -q DEMANDS_ATTENTION ||
    { miss "the manager marked the dock as demanding attention"; return 1; }
}
check focus

# --- started: an xterm from button 1 takes what is typed ---
has_line() { [ "$(cat "$xs_work/typed" 2>/dev/null)" = "hello dock" ]; }
check_started() {
  xdotool mousemove 5 "$row1"
  xdotool mousemove 40 "$row1"
  poll 5000 opened || { miss "the dock did not open under the pointer"; return 1; }
  xdotool click 1
  typed=$(timeout 10 xdotool search --sync --onlyvisible --name '^typed-into$' 2>/dev/null | head -n1) || true
  [ -n "$typed" ] || { miss "the click on button 1 started no xterm"; return 1; }
  grep -Eq '_TIME[1-9][0-9]*$' "$xs_work/startup-id" ||
    { miss "the xterm was started without a startup id of the click's time ('$(cat "$xs_work/startup-id")')"; return 1; }
  # The pointer stays on the dock: a manager that focuses under the pointer would otherwise
  # hand the focus to whatever window it lands on.
  is_typed() { [ "$(active)" = "$(hex "$typed")" ]; }
  poll 5000 is_typed || { miss "the started xterm did not get the focus (active: $(active))"; return 1; }
  xdotool type --delay 20 'hello dock'
  xdotool key Return
  poll 5000 has_line || { miss "what was typed did not reach the started xterm ($(cat "$xs_work/typed" 2>/dev/null))"; return 1; }
}
check started

# --- keyboard: the menu and the dialog ---
dock_windows() { xdotool search --onlyvisible --pid "$xs_dock_pid" 2>/dev/null | sort | xargs; }
menu_open() { [ "$(dock_windows)" != "$before_menu" ]; }
menu_closed() { [ "$(dock_windows)" = "$before_menu" ]; }
viewer() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$xs_dock_pid" --name '^Viewer$' 2>/dev/null); do
    [ "$w" = "$dock" ] || { echo "$w"; return; }
  done
}
viewer_active() { local v; v=$(viewer); [ -n "$v" ] && [ "$(active)" = "$(hex "$v")" ]; }
viewer_gone() { [ -z "$(viewer)" ]; }
check_keyboard() {
  xdotool mousemove 5 "$row1"
  xdotool mousemove 40 "$row1"
  poll 5000 opened || { miss "the dock did not open under the pointer"; return 1; }
  # On the bar beside the buttons: the dock's own menu, whose first entry is "Option...".
  xdotool mousemove 8 "$row1"
  before_menu=$(dock_windows)
  xdotool click 3
  poll 5000 menu_open || { miss "a right click opened no menu"; return 1; }
  xdotool key Escape
  poll 5000 menu_closed || { miss "Escape did not close the menu"; return 1; }
  xdotool click 3
  poll 5000 menu_open || { miss "a second right click opened no menu"; return 1; }
  xdotool key Down Return
  poll 5000 viewer_active || { miss "Down and Enter in the menu did not bring up \"Viewer\" with the focus (active: $(active))"; return 1; }
  xdotool key Escape
  poll 5000 viewer_gone || { miss "Escape did not close \"Viewer\""; return 1; }
}
check keyboard

# --- fullscreen: the working xterm fullscreen and active covers the strip ---
covered() { ! strip_shows; }
check_fullscreen() {
  xdotool windowactivate "$working" 2>/dev/null || true
  poll 5000 is_working || { miss "the xterm to work in could not be activated again"; return 1; }
  wmctrl -i -r "$working" -b add,fullscreen
  poll 5000 covered || { miss "the strip shows over the fullscreen window"; wmctrl -i -r "$working" -b remove,fullscreen; return 1; }
  import -window root "$out/fullscreen.png" 2>/dev/null || true
  wmctrl -i -r "$working" -b remove,fullscreen
  poll 5000 strip_shows || { miss "the strip did not come back after the window left fullscreen"; return 1; }
}
check fullscreen

# --- space: the work area starts after the strip, a maximised window beside it ---
work_left() { xprop -root _NET_WORKAREA | sed -n 's/.* = \([0-9]*\),.*/\1/p'; }
work_is() { [ "$(work_left)" = 19 ]; }
left_of_working() { xwininfo -id "$working" | awk '/Absolute upper-left X/ { print $4 }'; }
beside() { [ "$(left_of_working)" -ge 19 ] && [ "$(xwininfo -id "$working" | awk '/Width:/ { print $2 }')" -gt 1500 ]; }
dock_x() { geometry "$dock" | cut -d' ' -f1; }
dock_at() { [ "$(dock_x)" = "$1" ]; }
strut() { xprop -id "$dock" _NET_WM_STRUT_PARTIAL 2>/dev/null | sed -n 's/.* = \([0-9]*\),.*/\1/p'; }
strut_is() { [ "$(strut)" = "$1" ]; }
check_space() {
  poll 5000 work_is || { miss "the work area starts at x $(work_left), not 19"; return 1; }
  wmctrl -i -r "$working" -b add,maximized_vert,maximized_horz
  poll 5000 beside || { miss "the maximised xterm's left edge is at $(left_of_working)"; return 1; }
  holds 1000 dock_at 0 || { miss "with its strut set the dock moved to x $(dock_x)"; return 1; }
  import -window root "$out/maximised.png" 2>/dev/null || true
  # Beside a 140-pixel panel the dock stands at x 140 and keeps the space up to 159.
  xmessage -geometry 140x1080+0+0 -title test-panel panel >/dev/null 2>&1 &
  panel_pid=$!
  xs_track $panel_pid
  local panel
  panel=$(timeout 10 xdotool search --sync --name '^test-panel$' 2>/dev/null | head -n1) || true
  [ -n "$panel" ] || { miss "the panel window did not appear"; return 1; }
  xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL 140,0,0,0,0,1079,0,0,0,0,0,0
  xprop -id "$panel" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT 140,0,0,0
  poll 5000 dock_at 140 || { miss "beside a 140-pixel panel the dock stands at x $(dock_x)"; return 1; }
  poll 5000 strut_is 159 || { miss "beside a 140-pixel panel the dock's strut is $(strut)"; return 1; }
  holds 1000 dock_at 140 || { miss "beside the panel the dock moved on to x $(dock_x)"; return 1; }
  import -window root "$out/beside-panel.png" 2>/dev/null || true
  kill "$panel_pid"
  poll 5000 dock_at 0 || { miss "without the panel the dock stays at x $(dock_x)"; return 1; }
  poll 5000 strut_is 19 || { miss "without the panel the dock's strut is $(strut)"; return 1; }
}
if [ "$manager" = i3 ] || [ "$manager" = awesome ]; then
  # The dock is a window these managers do not manage: no strut (i3 keeps no work area).
  report space n/a
else
  check space
fi
# --- idle: not one wake-up of any thread while nothing changes ---
switches() { cat /proc/"$xs_dock_pid"/task/*/status | awk '/ctxt_switches/ { n += $2 } END { print n }'; }
unchanged() { [ "$(switches)" = "$idle_from" ]; }
check_idle() {
  xdotool mousemove 1900 5
  # The dock collapses and the manager settles; from then on nothing may wake it.
  local started
  started=$(xs_now_ms)
  while :; do
    idle_from=$(switches)
    holds 2000 unchanged && return 0
    [ $(( $(xs_now_ms) - started )) -lt 15000 ] || { miss "the idle dock kept waking ($(( $(switches) - idle_from )) switches in 2 s)"; return 1; }
  done
}
check idle
echo "citizen-$manager:$results"
[ -z "$failed" ] || exit 1
