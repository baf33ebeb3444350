#!/usr/bin/env bash
# The dock on a private session bus (dbus-run-session) under Xvfb, as other programs and the
# keyboard reach it:
#   commands   dock --activate/--launch N: status 1 with no dock, 2 for a bad N; with the
#              dock, --activate 2 starts button 2's program, --launch 2 a second copy; the
#              bus's Show opens the panel, which closes again by itself
#   keys       under openbox, Super+1 starts button 1's program, Super+Shift+1 another, each
#              taking the focus from another program's window; with them open Super+1 and
#              --activate 1 bring the last used forward; a key another client holds
#              (Super+3) is told once on standard error and the others work, NumLock on or
#              off; with Keys=0 a key starts nothing
#   badges-1x, badges-2x
#              an application's launcher entry (count 3, progress 0.4) changes its button's
#              pixels on the open panel; visible false takes them away, and so does the
#              sender's leaving the bus. Screenshots kept with DOCK_KEEP_SHOTS_DIR.
# A machine without dbus-run-session fails: the test set installs it.
#   session_bus_end_to_end.sh DOCK TEST_WINDOW ENTRY_SENDER KEY_HOLDER CASE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DOCK_TEST_PRIVATE_BUS:-}" ]; then
  command -v dbus-run-session >/dev/null || { echo "session-bus: missing dbus-run-session (scripts/packages.sh installs dbus)"; exit 1; }
  DOCK_TEST_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
exe=$1 test_window=$2 sender=$3 key_holder=$4 case=$5
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "session-bus: dbus-run-session gave no bus"; exit 1; }
. "$here/x_session.sh"
NUM=1
case $case in
  badges-2x) XS_SCREEN=3840x2160x24 NUM=2 ;;
esac
xs_begin "session-bus-$case"
xs_stage "$exe"
dock="$xs_folder/dock"
shots="$xs_work/shots"
mkdir -p "$shots"
xs_on_fail() {
  import -window root "$shots/failed.png" 2>/dev/null || true
  [ -n "${DOCK_KEEP_SHOTS_DIR:-}" ] && mkdir -p "$DOCK_KEEP_SHOTS_DIR" && cp "$shots"/* "$DOCK_KEEP_SHOTS_DIR"/ 2>/dev/null
  return 0
}

# Button i's command: a script that shows a window of class "prog<i>".
for i in 0 1 2 3 4 5; do
  printf '#!/bin/sh\nexec "%s" prog%d Prog%d\n' "$test_window" "$i" "$i" >"$xs_folder/prog$i"
  chmod +x "$xs_folder/prog$i"
done
config() {  # config [DOCK_SECTION_LINES]
  : >"$xs_folder/config.ini"
  for i in 0 1 2 3 4 5; do printf '[button%d]\nCommand=%s\nHint=Prog %d\n' "$i" "$xs_folder/prog$i" "$i" >>"$xs_folder/config.ini"; done
  [ -z "${1:-}" ] || printf '[dock]\n%s\n' "$1" >>"$xs_folder/config.ini"
}
windows() { xdotool search --classname "^prog$1\$" 2>/dev/null | wc -l; }
# Waits up to 20 s for button i's program to show `want` windows.
expect_windows() {
  local i=$1 want=$2 started
  started=$(xs_now_ms)
  until [ "$(windows "$i")" -eq "$want" ]; do
    [ $(($(xs_now_ms) - started)) -lt 20000 ] || xs_fail "prog$i shows $(windows "$i") windows, expected $want"
    sleep 0.1
  done
}
on_bus() { gdbus call --session --dest org.freedesktop.DBus --object-path / --method org.freedesktop.DBus.ListNames | grep -o "dock\.Launcher\.F[0-9a-f]*" || true; }
start_dock() {
  xs_start_dock
  local started
  started=$(xs_now_ms)
  until [ -n "$(on_bus)" ]; do
    [ $(($(xs_now_ms) - started)) -lt 20000 ] || xs_fail "the dock took no name on the session bus"
    sleep 0.1
  done
}
stop_dock() {
  kill "$xs_dock_pid"
  xs_wait_dock_end 20000
  [ "$xs_dock_status" = 0 ] || xs_fail "the dock ended with status $xs_dock_status"
}
status_of() { local s=0; "$dock" "$@" >"$xs_work/call.out" 2>"$xs_work/call.err" || s=$?; echo "$s"; }

xs_start_x
xs_start_compositor

case $case in
commands)
  config
  s=$(status_of --activate 1)
  [ "$s" = 1 ] || xs_fail "--activate 1 with no dock: status $s, expected 1"
  grep -q "no dock is running" "$xs_work/call.err" || xs_fail "--activate 1 with no dock said: $(cat "$xs_work/call.err")"
  for args in "--activate 7" "--activate x" "--activate 0" "--launch 12" "--activate"; do
    # shellcheck disable=SC2086
    s=$(status_of $args)
    [ "$s" = 2 ] || xs_fail "dock $args: status $s, expected 2"
    grep -q "^Usage: dock" "$xs_work/call.err" || xs_fail "dock $args printed no usage"
  done
  for i in 0 1 2 3 4 5; do [ "$(windows "$i")" -eq 0 ] || xs_fail "a command line started prog$i"; done

  start_dock
  xdotool mousemove 1900 1070
  s=$(status_of --activate 2)
  [ "$s" = 0 ] || xs_fail "--activate 2: status $s ($(cat "$xs_work/call.err"))"
  expect_windows 1 1
  s=$(status_of --launch 2)
  [ "$s" = 0 ] || xs_fail "--launch 2: status $s ($(cat "$xs_work/call.err"))"
  expect_windows 1 2
  for i in 0 2 3 4 5; do [ "$(windows "$i")" -eq 0 ] || xs_fail "prog$i started as well"; done
  # The bus rejects a button that does not exist, and the dock goes on.
  name=$(on_bus)
  if gdbus call --session --dest "$name" --object-path /dock/Launcher --method dock.Launcher.Activate 9 >/dev/null 2>"$xs_work/gdbus.err"; then
    xs_fail "Activate(9) was taken"
  fi
  grep -q "InvalidArgs" "$xs_work/gdbus.err" || xs_fail "Activate(9) answered: $(cat "$xs_work/gdbus.err")"

  # Show: the panel opens without the mouse (brown beside the strip), and closes again.
  xs_wait_idle
  eval "$(xdotool getwindowgeometry --shell "$xs_dock_window")"
  wide() { local r g b; read -r r g b < <(xs_pixel $((X + 60)) $((Y + 81))); [ $((r - g)) -gt 25 ]; }
  wide && xs_fail "the panel was open before Show"
  gdbus call --session --dest "$name" --object-path /dock/Launcher --method dock.Launcher.Show >/dev/null
  started=$(xs_now_ms)
  until wide; do
    [ $(($(xs_now_ms) - started)) -lt 10000 ] || xs_fail "Show did not open the panel"
    sleep 0.05
  done
  opened=$(xs_now_ms)
  while wide; do
    [ $(($(xs_now_ms) - started)) -lt 20000 ] || xs_fail "the panel opened by Show did not close"
    sleep 0.1
  done
  echo "Show: open after $((opened - started)) ms, closed after $(($(xs_now_ms) - started)) ms"
  [ $(($(xs_now_ms) - started)) -ge 2500 ] || xs_fail "the panel closed after $(($(xs_now_ms) - started)) ms, before the 3 s"
  stop_dock
  [ ! -s "$xs_work/dock.err" ] || xs_fail "the dock said: $(cat "$xs_work/dock.err")"
  ;;

keys)
  config
  # A window manager that gives the focus by the time of the user's action (startup
  # notification), and another program's window that has it first.
  xs_start_manager openbox
  "$test_window" other Other &
  xs_track $!
  other=$(timeout 10 xdotool search --sync --classname '^other$' 2>/dev/null | head -n1) || true
  [ -n "$other" ] || xs_fail "the other window did not appear"
  xdotool windowactivate --sync "$other" 2>/dev/null || true
  active_class() { xprop -id "$(xdotool getactivewindow 2>/dev/null)" WM_CLASS 2>/dev/null | sed -n 's/.*= "\([^"]*\)".*/\1/p'; }
  # Waits up to 10 s for a window of instance $1 other than $2 to have the focus.
  expect_focus() {
    local started
    started=$(xs_now_ms)
    until [ "$(active_class)" = "$1" ] && [ "$(xdotool getactivewindow 2>/dev/null)" != "${2:-}" ]; do
      [ $(($(xs_now_ms) - started)) -lt 10000 ] || xs_fail "the focus is on $(active_class), not on a new window of $1"
      sleep 0.1
    done
  }
  expect_focus other
  "$key_holder" 3 >"$xs_work/holder.log" 2>&1 &
  xs_track $!
  for _ in $(seq 100); do grep -q ready "$xs_work/holder.log" && break; sleep 0.05; done
  grep -q ready "$xs_work/holder.log" || xs_fail "the key holder did not take Super+3: $(cat "$xs_work/holder.log")"
  start_dock
  xs_wait_idle
  lines=$(grep -c "Super+3" "$xs_work/dock.err" || true)
  [ "$lines" = 1 ] || xs_fail "expected one line on Super+3, saw $lines: $(cat "$xs_work/dock.err")"
  grep -q "the key Super+3 is held by another program" "$xs_work/dock.err" || xs_fail "the line does not say why: $(cat "$xs_work/dock.err")"
  [ "$(wc -l <"$xs_work/dock.err")" = 1 ] || xs_fail "more than that one line: $(cat "$xs_work/dock.err")"
  xdotool key super+1
  expect_windows 0 1
  expect_focus prog0
  first=$(xdotool getactivewindow)
  xdotool key super+shift+1
  expect_windows 0 2
  expect_focus prog0 "$first"
  # With its windows open, Super+1 and --activate 1 bring the last used forward and start
  # nothing.
  second=$(xdotool getactivewindow)
  expect_active() {
    local started
    started=$(xs_now_ms)
    until [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; do
      [ $(($(xs_now_ms) - started)) -lt 10000 ] || xs_fail "$2: the focus is on $(active_class), not on prog0's last window"
      sleep 0.1
    done
  }
  xdotool windowactivate --sync "$other" 2>/dev/null || true
  expect_focus other
  xdotool key super+1
  expect_active "$second" "Super+1"
  xdotool windowactivate --sync "$other" 2>/dev/null || true
  expect_focus other
  s=$(status_of --activate 1)
  [ "$s" = 0 ] || xs_fail "--activate 1 with prog0 running: status $s ($(cat "$xs_work/call.err"))"
  expect_active "$second" "--activate 1"
  [ "$(windows 0)" -eq 2 ] || xs_fail "bringing prog0 forward started another: $(windows 0) windows"
  xdotool key super+6
  expect_windows 5 1
  # NumLock on: the keys still answer.
  xdotool key Num_Lock
  xdotool key super+2
  expect_windows 1 1
  xdotool key Num_Lock
  for i in 2 3 4; do [ "$(windows "$i")" -eq 0 ] || xs_fail "prog$i started as well"; done
  stop_dock

  # Keys=0: the dock grabs nothing, so the keys reach no one. Judged over 2 s (the keys
  # above were answered within a few hundred ms each).
  config "Keys=0"
  start_dock
  xs_wait_idle
  xdotool key super+1 super+shift+2
  sleep 2
  [ "$(windows 0)" -eq 2 ] && [ "$(windows 1)" -eq 1 ] || xs_fail "with Keys=0 a key started something"
  grep -q "Super+" "$xs_work/dock.err" && xs_fail "with Keys=0 the dock still grabbed: $(cat "$xs_work/dock.err")"
  # and the bus still answers.
  s=$(status_of --activate 3)
  [ "$s" = 0 ] || xs_fail "--activate 3 with Keys=0: status $s"
  expect_windows 2 1
  stop_dock
  ;;

badges-1x | badges-2x)
  if [ "$NUM" = 2 ]; then echo 'Xft.dpi: 192' | xrdb -merge; fi
  config
  # Button 1's picture is one plain colour, so that anything drawn on it shows.
  convert -size "100x100" xc:'rgb(40,90,200)' "$xs_folder/picture/blue.png"
  sed -i "/^\[button1\]/a Picture=blue.png" "$xs_folder/config.ini"
  start_dock
  mkfifo "$xs_work/to-sender"
  "$sender" "application://prog1.desktop" <"$xs_work/to-sender" >"$xs_work/sender.log" 2>&1 &
  sender_pid=$!
  xs_track "$sender_pid"
  exec 7>"$xs_work/to-sender"
  for _ in $(seq 100); do grep -q ready "$xs_work/sender.log" && break; sleep 0.05; done
  grep -q ready "$xs_work/sender.log" || xs_fail "the sender did not join the bus: $(cat "$xs_work/sender.log")"
  send() {
    local before
    before=$(grep -c sent "$xs_work/sender.log" || true)
    echo "$1" >&7
    for _ in $(seq 200); do [ "$(grep -c sent "$xs_work/sender.log" || true)" -gt "$before" ] && return 0; sleep 0.05; done
    xs_fail "the sender did not send $1: $(cat "$xs_work/sender.log")"
  }

  # The panel open with the mouse on its bar, away from the buttons: every button at its
  # normal zoom.
  eval "$(xdotool getwindowgeometry --shell "$xs_dock_window")"
  d() { echo $(($1 * NUM)); }
  xdotool mousemove $((X + $(d 8))) $((Y + $(d 330)))
  wide() { local r g b; read -r r g b < <(xs_pixel $((X + $(d 60))) $((Y + $(d 81)))); [ $((r - g)) -gt 25 ]; }
  started=$(xs_now_ms)
  until wide; do
    [ $(($(xs_now_ms) - started)) -lt 20000 ] || xs_fail "the mouse on the bar did not open the dock"
    xdotool mousemove $((X + $(d 8))) $((Y + $(d 330)))
    sleep 0.1
  done
  cell1="$(d 110)x$(d 99)+$((X + $(d 10)))+$((Y + $(d 118)))"
  cell0="$(d 110)x$(d 99)+$((X + $(d 10)))+$((Y + $(d 19)))"
  whole="$(d 140)x$(d 250)+$X+$Y"
  xs_wait_still "$whole"
  shot() { import -window root -crop "$1" +repage "$shots/$2.png"; }
  sum() { import -window root -crop "$1" +repage rgb:- 2>/dev/null | md5sum; }
  # Pixels of the badge's red and of the bar's light blue in a picture.
  count() {
    convert "$1" txt:- 2>/dev/null | sed -n 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' |
      awk -v kind="$2" '{ r = int($1); g = int($2); b = int($3)
        if (kind == "red" && r > 180 && g < 80 && b < 80) n++
        if (kind == "bar" && r > 80 && r < 150 && g > 170 && b > 220) n++ } END { print n + 0 }'
  }
  plain1=$(sum "$cell1") plain0=$(sum "$cell0")
  shot "$whole" plain
  # Waits up to 20 s for button 1's cell to be (=) or not be (!=) its plain picture.
  expect_cell() {
    local want=$1 what=$2 started now
    started=$(xs_now_ms)
    while :; do
      now=$(sum "$cell1")
      if [ "$want" = "=" ] && [ "$now" = "$plain1" ]; then break; fi
      if [ "$want" = "!=" ] && [ "$now" != "$plain1" ]; then break; fi
      [ $(($(xs_now_ms) - started)) -lt 20000 ] || xs_fail "$what"
      sleep 0.1
    done
    xs_wait_still "$whole"
  }

  send "{'count': <int64 3>, 'count-visible': <true>, 'progress': <0.4>, 'progress-visible': <true>}"
  expect_cell "!=" "count 3 and progress 0.4 did not change button 2's pixels"
  shot "$whole" marked
  shot "$cell1" marked-cell
  marked1=$(sum "$cell1")
  red=$(count "$shots/marked-cell.png" red) bar=$(count "$shots/marked-cell.png" bar)
  echo "marked: $red badge pixels, $bar progress pixels at scale $NUM"
  [ "$red" -gt $((40 * NUM * NUM)) ] || xs_fail "no badge on button 2 ($red red pixels)"
  [ "$bar" -gt $((20 * NUM * NUM)) ] || xs_fail "no progress bar on button 2 ($bar light blue pixels)"
  [ "$(sum "$cell0")" = "$plain0" ] || xs_fail "button 1 changed too"
  # Marks that do not change wake no one, with the sender still on the bus.
  if [ "$NUM" = 1 ]; then
    xdotool mousemove 1900 1070
    xs_wait_idle
    before=$(xs_dock_switches)
    sleep 3  # the length of the measurement
    woken=$(($(xs_dock_switches) - before))
    echo "idle with marks: $woken context switches in 3 s"
    [ "$woken" -eq 0 ] || xs_fail "the dock was woken $woken times in 3 s with marks shown and nothing sent"
    xdotool mousemove $((X + $(d 8))) $((Y + $(d 330)))
    started=$(xs_now_ms)
    until wide; do
      [ $(($(xs_now_ms) - started)) -lt 20000 ] || xs_fail "the mouse on the bar did not open the dock again"
      sleep 0.1
      xdotool mousemove $((X + $(d 9))) $((Y + $(d 331)))
    done
    xs_wait_still "$whole"
  fi

  # A count past 999.
  send "{'count': <int64 123456>}"
  xs_wait_still "$whole"
  shot "$whole" many
  shot "$cell1" many-cell
  [ "$(sum "$cell1")" != "$marked1" ] || xs_fail "the count 123456 drew nothing new"

  send "{'count-visible': <false>}"
  xs_wait_still "$whole"
  shot "$cell1" bar-only-cell
  [ "$(count "$shots/bar-only-cell.png" red)" -lt 5 ] || xs_fail "count-visible false left the badge"
  [ "$(count "$shots/bar-only-cell.png" bar)" -gt $((20 * NUM * NUM)) ] || xs_fail "count-visible false took the bar too"
  send "{'progress-visible': <false>}"
  expect_cell "=" "with count and progress hidden button 2 is not its plain picture again"

  send "{'count-visible': <true>, 'progress-visible': <true>}"
  expect_cell "!=" "count and progress shown again did not change button 2"
  # Values of the wrong kind or out of any range, and an Update of another shape: the dock
  # takes what it can and goes on.
  send "{'count': <1e300>, 'progress': <'half'>, 'count-visible': <'yes'>, 'urgent': <int64 5>}"
  send "{'count': <-1e300>, 'progress': <-1e300>, 'progress-visible': <true>}"
  gdbus emit --session --object-path /dock/test/other --signal com.canonical.Unity.LauncherEntry.Update 42 ||
    xs_fail "gdbus could not send an Update of another shape"
  send "{'count': <int64 3>, 'count-visible': <true>, 'progress': <0.4>, 'progress-visible': <true>}"
  started=$(xs_now_ms)
  until [ "$(sum "$cell1")" = "$marked1" ]; do
    kill -0 "$xs_dock_pid" 2>/dev/null || xs_fail "the dock ended on a hostile update"
    [ $(($(xs_now_ms) - started)) -lt 20000 ] || { shot "$cell1" after-hostile-cell; xs_fail "after hostile updates count 3 and progress 0.4 look otherwise"; }
    sleep 0.1
  done

  # The sender leaves the bus: what it set goes.
  exec 7>&-
  wait "$sender_pid" || true
  expect_cell "=" "the sender left the bus and button 2 kept its marks"
  stop_dock
  ;;
esac
echo "session-bus-$case: ok"
