#!/usr/bin/env bash
# A button whose application already has windows, under a real window manager with real
# xterms titled by the script. Button 0 is a desktop entry that starts an xterm of class
# DockTerm (its windows pair with the button by StartupWMClass) and has two actions. Checks,
# judged from the window manager's properties and the screen:
#   activate  a click brings the inactive xterm forward: what is typed reaches it
#   minimise  a second click minimises it; a third restores it
#   cycle     with two xterms, clicks go from one to the other and back; so does the wheel
#   middle    a middle click starts a third xterm
#   menu      the right-click menu lists both windows and the entry's actions (chosen with
#             the keyboard: the first entry brings the first window forward, the third
#             starts the first action); a screenshot of it is kept
#   close     "Close All" closes both
#   urgent    an xterm set urgent makes the mark pulse, and a click brings it forward (not
#             the topmost xterm); then the mark is steady
#   button_windows.sh DOCK MANAGER OUT_FOLDER      MANAGER: openbox, kwin_x11 or metacity
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1 manager=$2 out=$3
. "$here/x_session.sh"
xs_begin "button-windows-$manager"
xs_stage "$exe"
mkdir -p "$out"
xs_on_fail() {
  import -window root "$out/failed.png" 2>/dev/null || true
  echo "--- manager's output:"
  tail -n 30 "$xs_work/manager.log" 2>/dev/null || true
}
for tool in "$manager" xterm wmctrl xprop xwininfo import gio; do
  command -v "$tool" >/dev/null || xs_fail "missing $tool (scripts/packages.sh installs it)"
done

# An xterm of the button's class: "term TITLE" keeps its window open; what is typed into it
# first goes to $xs_work/typed-TITLE.
cat >"$xs_folder/term" <<EOF
#!/bin/sh
exec xterm -class DockTerm -geometry 60x8+\${2:-600}+\${3:-300} -title "\$1" -e sh -c 'read line; echo "\$line" >"$xs_work/typed-\$0"; sleep 600' "\$1"
EOF
chmod +x "$xs_folder/term"
cat >"$xs_folder/terminal.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Test Terminal
Exec=$xs_folder/term third-term
StartupWMClass=DockTerm
Actions=wide;small;

[Desktop Action wide]
Name=Wide Terminal
Exec=$xs_folder/term wide-term

[Desktop Action small]
Name=Small Terminal
Exec=$xs_folder/term small-term
EOF
printf '[button0]\nCommand=%s\nHint=Terminal\n' "$xs_folder/terminal.desktop" >"$xs_folder/config.ini"

xs_start_x
xsetroot -solid '#808080'
case "$manager" in
  openbox | metacity | kwin_x11) ;;
  *) xs_fail "unknown manager $manager" ;;
esac
XS_KWIN_DESKTOPS=2 xs_start_manager "$manager" composite
[ "$manager" != openbox ] || xs_start_compositor

HOME="$xs_work/home" xs_start_dock
dock=$xs_dock_window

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
active() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p' | head -n1; }
hex() { printf '0x%x' "$1"; }
is_active() { [ "$(active)" = "$(hex "$1")" ]; }
minimised() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
gone() { ! xwininfo -id "$1" >/dev/null 2>&1; }
window_named() { xdotool search --name "^$1\$" 2>/dev/null | head -n1; }
terms() { xdotool search --class '^DockTerm$' 2>/dev/null | sort -u | wc -l; }
terms_are() { [ "$(terms)" = "$1" ]; }
# Starts "term TITLE X Y" outside the dock; its window, once shown, in $term_window.
start_term() {
  "$xs_folder/term" "$@" >/dev/null 2>&1 &
  xs_track $!
  term_window=$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
  [ -n "$term_window" ] || xs_fail "the xterm $1 did not appear"
}
describe() { echo "active $(active); terms: $(for w in $(xdotool search --class '^DockTerm$' 2>/dev/null); do printf '%s=%s ' "$(hex "$w")" "$(xdotool getwindowname "$w")"; done)"; }

xdotool mousemove 1900 1000
read -r dx dy < <(xdotool getwindowgeometry --shell "$dock" | awk -F= '/^X=/ { x = $2 } /^Y=/ { y = $2 } END { print x, y }')
row0=$((dy + 81))
# The wide panel is brown beside the buttons where the collapsed dock shows the desktop.
wide() { local r g b; read -r r g b < <(xs_pixel $((dx + 60)) "$row0"); [ $((r - g)) -gt 25 ]; }
open_dock() {
  xdotool mousemove $((dx + 5)) "$row0"
  poll 20000 wide || xs_fail "the mouse on the strip did not open the dock"
  xdotool mousemove $((dx + 40)) "$row0"
}
click_button() { open_dock; xdotool click "${1:-1}"; }

# A window the user works in, of another class.
xterm -geometry 60x8+900+700 -title working-in >/dev/null 2>&1 &
xs_track $!
working=$(timeout 10 xdotool search --sync --onlyvisible --name '^working-in$' 2>/dev/null | head -n1) || true
[ -n "$working" ] || xs_fail "the xterm to work in did not appear"
start_term first-term 600 200
first=$term_window
xdotool windowactivate "$working" 2>/dev/null || true
poll 5000 is_active "$working" || xs_fail "the xterm to work in never became active ($(describe))"

# --- activate: the click brings the existing xterm forward, and it takes the keyboard ---
click_button 1
poll 5000 is_active "$first" || xs_fail "activate: the click did not bring first-term forward ($(describe))"
terms_are 1 || xs_fail "activate: the click started another xterm ($(describe))"
xdotool type --delay 20 'hello dock'
xdotool key Return
typed() { [ "$(cat "$xs_work/typed-first-term" 2>/dev/null)" = "hello dock" ]; }
poll 5000 typed || xs_fail "activate: what was typed did not reach first-term ($(cat "$xs_work/typed-first-term" 2>/dev/null))"
echo "button-windows-$manager: activate ok"

# --- minimise, restore ---
click_button 1
poll 5000 minimised "$first" || xs_fail "minimise: the second click did not minimise first-term ($(describe))"
click_button 1
not_minimised() { ! minimised "$1"; }
poll 5000 not_minimised "$first" || xs_fail "minimise: the third click did not restore first-term"
poll 5000 is_active "$first" || xs_fail "minimise: restored, first-term is not active ($(describe))"
echo "button-windows-$manager: minimise ok"

# --- cycle: two xterms, one after the other ---
start_term second-term 600 450
second=$term_window
xdotool windowactivate "$second" 2>/dev/null || true
poll 5000 is_active "$second" || xs_fail "cycle: second-term never became active ($(describe))"
for want in "$first" "$second" "$first"; do
  click_button 1
  poll 5000 is_active "$want" || xs_fail "cycle: the click did not go on to $(xdotool getwindowname "$want") ($(describe))"
done
# The wheel goes on with the same turn: down the next, up the previous.
open_dock
xdotool click 5
poll 5000 is_active "$second" || xs_fail "cycle: the wheel turned down did not go on to second-term ($(describe))"
xdotool click 4
poll 5000 is_active "$first" || xs_fail "cycle: the wheel turned up did not go back to first-term ($(describe))"
echo "button-windows-$manager: cycle ok"

# --- middle: a new copy ---
click_button 2
poll 10000 terms_are 3 || xs_fail "middle: no third xterm ($(describe))"
third=$(timeout 10 xdotool search --sync --onlyvisible --name '^third-term$' 2>/dev/null | head -n1) || true
[ -n "$third" ] || xs_fail "middle: the third xterm is not the entry's ($(describe))"
wmctrl -i -c "$(hex "$third")"
poll 5000 terms_are 2 || xs_fail "middle: the third xterm did not close ($(describe))"
echo "button-windows-$manager: middle ok"

# --- menu: the windows, then the actions ---
dock_windows() { xdotool search --onlyvisible --pid "$xs_dock_pid" 2>/dev/null | sort | xargs; }
menu_open() { [ "$(dock_windows)" != "$before_menu" ]; }
menu_closed() { [ "$(dock_windows)" = "$before_menu" ]; }
# Opens button 0's menu and chooses its Nth entry with the keyboard (separators are
# skipped); with "shot", the open menu is kept as a picture first.
choose() {
  open_dock
  before_menu=$(dock_windows)
  xdotool click 3
  poll 5000 menu_open || xs_fail "menu: a right click opened no menu"
  if [ "${2:-}" = shot ]; then
    xs_wait_still 400x420+0+$((dy + 40))
    import -window root -crop 400x420+0+$((dy + 40)) +repage "$out/button-menu.png"
  fi
  local k
  for k in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
  poll 5000 menu_closed || xs_fail "menu: the menu did not close"
}
xdotool windowactivate "$working" 2>/dev/null || true
poll 5000 is_active "$working" || xs_fail "menu: the xterm to work in could not be activated"
choose 1 shot
poll 5000 is_active "$first" || xs_fail "menu: the first entry did not bring first-term forward ($(describe))"
choose 2
poll 5000 is_active "$second" || xs_fail "menu: the second entry did not bring second-term forward ($(describe))"
choose 3
wide_term=$(timeout 10 xdotool search --sync --onlyvisible --name '^wide-term$' 2>/dev/null | head -n1) || true
[ -n "$wide_term" ] || xs_fail "menu: the third entry did not start the action \"Wide Terminal\" ($(describe))"
wmctrl -i -c "$(hex "$wide_term")"
poll 5000 terms_are 2 || xs_fail "menu: the action's xterm did not close ($(describe))"
echo "button-windows-$manager: menu ok"

# --- close: "Close All", the sixth entry (2 windows, 2 actions, New Window) ---
choose 6
poll 5000 gone "$first" || xs_fail "close: first-term is still there ($(describe))"
poll 5000 gone "$second" || xs_fail "close: second-term is still there ($(describe))"
echo "button-windows-$manager: close ok"

# --- urgent: the mark pulses, and the click goes to the urgent xterm ---
start_term urgent-term 600 200
urgent=$term_window
start_term top-term 600 450
xdotool windowactivate "$working" 2>/dev/null || true
poll 5000 is_active "$working" || xs_fail "urgent: the xterm to work in could not be activated"
xdotool mousemove 1900 1000
# r + g + b at the middle of button 0's mark.
light() { local r g b; read -r r g b < <(xs_pixel $((dx + 5)) "$row0"); echo $((r + g + b)); }
# Over $1 ms, whether the mark was seen both on and off (pulsing) or only on (steady).
seen_states() {
  local bound=$1 started on=0 off=0 v
  started=$(xs_now_ms)
  while [ $(( $(xs_now_ms) - started )) -lt "$bound" ]; do
    v=$(light)
    if [ "$v" -gt 600 ]; then on=1; elif [ "$v" -lt 450 ]; then off=1; fi
    sleep 0.05
  done
  echo "$on$off"
}
[ "$(seen_states 1500)" = 10 ] || xs_fail "urgent: the mark is not steady on before the xterm asks"
xdotool set_window --urgency 1 "$urgent"
pulsing() { [ "$(seen_states 1200)" = 11 ]; }
poll 10000 pulsing || xs_fail "urgent: the mark does not pulse while urgent-term asks"
click_button 1
poll 5000 is_active "$urgent" || xs_fail "urgent: the click did not bring urgent-term forward ($(describe))"
xdotool mousemove 1900 1000
steady() { [ "$(seen_states 1500)" = 10 ]; }
poll 10000 steady || xs_fail "urgent: the mark still pulses with urgent-term active"
echo "button-windows-$manager: urgent ok"

echo "button-windows-$manager: all checks passed"
