#!/usr/bin/env bash
# The running marks on a real display: Xvfb with the compositor and a keeper of the window
# manager's client list (client_list_keeper), the dock with three commands:
#   button 0  the script "open-notes", which runs test_window as "notes" (matched as the
#             process the click started: its name says nothing of the window)
#   button 2  the script "editor" (matched by its name: the instance of a window started
#             outside the dock)
# Judged at the middle of each button's mark (client x 5, the button's middle row), as
# composited: light when shown, the bar's brown when not. Also: the dock is woken by nothing
# while windows exist and do not change.
#   running_end_to_end.sh DOCK KEEPER TEST_WINDOW CLOSE_WINDOW OUT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1 keeper=$2 test_window=$3 close_window=$4 out=$5
. "$here/x_session.sh"
xs_begin running
xs_stage "$exe"
mkdir -p "$out"
xs_on_fail() { import -window root "$out/failed.png" 2>/dev/null || true; }

printf '#!/bin/sh\nexec "%s" notes Notes\n' "$test_window" >"$xs_folder/open-notes"
printf '#!/bin/sh\nexec "%s" editor Editor\n' "$test_window" >"$xs_folder/editor"
chmod +x "$xs_folder/open-notes" "$xs_folder/editor"
printf '[button0]\nCommand=%s\nHint=Notes\n\n[button2]\nCommand=%s\nHint=Editor\n' \
  "$xs_folder/open-notes" "$xs_folder/editor" >"$xs_folder/config.ini"

xs_start_x
xs_start_compositor
"$keeper" >"$xs_work/keeper.log" 2>&1 &
keeper_pid=$!
xs_track "$keeper_pid"
for _ in $(seq 100); do grep -q ready "$xs_work/keeper.log" 2>/dev/null && break; sleep 0.05; done
xs_start_dock
xdotool mousemove 1900 1070
xs_wait_idle  # placed and faded in
eval "$(xdotool getwindowgeometry --shell "$xs_dock_window")"  # X Y WIDTH HEIGHT

# r + g + b at the middle of button i's mark.
light() {
  import -window root -crop "1x1+$((X + 5))+$((Y + 81 + 99 * $1))" +repage txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\)).*/\1 \2 \3/p' | awk '{ printf "%d\n", $1 + $2 + $3 }'
}
# Waits up to 5 s for mark i to be on (1) or off (0).
expect_mark() {
  local i=$1 want=$2 started v
  started=$(xs_now_ms)
  while :; do
    v=$(light "$i")
    if [ "$want" = 1 ] && [ "$v" -gt 600 ]; then return 0; fi
    if [ "$want" = 0 ] && [ "$v" -lt 450 ]; then return 0; fi
    [ $(( $(xs_now_ms) - started )) -lt 5000 ] || xs_fail "mark $i: brightness $v, expected it $( [ "$want" = 1 ] && echo on || echo off)"
    sleep 0.2
  done
}

for i in 0 1 2 3 4 5; do expect_mark "$i" 0; done

# A window of the editor, started outside the dock: its mark shows on the collapsed strip.
"$test_window" editor Editor &
editor_pid=$!
xs_track "$editor_pid"
expect_mark 2 1
expect_mark 0 0
import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 40))+0+$((Y - 20))" +repage "$out/strip-with-mark.png"

# A click on button 0 starts "open-notes"; its window shows the mark.
row0=$((Y + 81))
# The wide panel is brown beside the buttons where the collapsed dock shows the desktop.
wide() { local r g b; read -r r g b < <(xs_pixel $((X + 60)) "$row0"); [ $((r - g)) -gt 25 ]; }
xdotool mousemove 9 "$row0"
started=$(xs_now_ms)
until wide; do
  [ $(($(xs_now_ms) - started)) -lt 20000 ] || xs_fail "the mouse on the strip did not open the dock"
  sleep 0.1
done
xdotool mousemove 40 "$row0"
xs_wait_still "${WIDTH}x${HEIGHT}+${X}+${Y}"
xdotool click 1
notes=$(timeout 10 xdotool search --sync --classname '^notes$' 2>/dev/null | head -n1) || true
[ -n "$notes" ] || xs_fail "the click on button 0 opened no window of class notes"
xdotool mousemove 40 "$((Y + 81 + 99 * 3))"  # the mouse elsewhere on the dock: the panel stays wide
expect_mark 0 1
expect_mark 2 1
xs_wait_still "${WIDTH}x${HEIGHT}+${X}+${Y}"
import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 40))+0+$((Y - 20))" +repage "$out/panel-with-marks.png"
echo "running: marks shown for the clicked program and the window started outside the dock"

# Idle with windows that do not change: no wake-up at all, of any thread of the dock, once
# its collapse is over.
xdotool mousemove 1900 1070
xs_wait_idle
s0=$(xs_dock_switches)
sleep 5  # the length of the measurement, not a wait for something to happen
s1=$(xs_dock_switches)
[ "$s1" -eq "$s0" ] || xs_fail "the idle dock was woken $((s1 - s0)) times in 5 s while windows existed"
echo "running: settled ${xs_waited_ms} ms after the mouse left; 0 wake-ups in 5 s of idling with two windows"

# The notes window closes: its mark goes, the editor's stays.
"$close_window" "$notes"
expect_mark 0 0
expect_mark 2 1
# The editor ends: no mark left.
kill "$editor_pid"
expect_mark 2 0
# A window, then the keeper ends: without the list no mark shows.
"$test_window" editor Editor &
xs_track $!
expect_mark 2 1
kill "$keeper_pid"
expect_mark 2 0
echo "running: marks went with their windows and with the window list"
