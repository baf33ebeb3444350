#!/usr/bin/env bash
# The real dock on a HiDPI screen, as X11 desktops set one up: a large Xvfb screen and the X
# resource Xft.dpi, from which the toolkit takes the scale. Everything is judged in device
# pixels from screenshots: window size and place, the strip, the zoom around the hovered
# button, the hint bubble, a click, the menu, the settings editor, and that a picture with
# fine detail stays sharp (drawn from its full resolution, not from a 1x copy).
#   hidpi_end_to_end.sh <dock executable> <2x|1.5x>
set -euo pipefail
exe=$1
case=hidpi-$2
case $2 in
  2x) SCREEN=3840x2160 DPI=192 NUM=2 DEN=1 ;;
  1.5x) SCREEN=2880x1620 DPI=144 NUM=3 DEN=2 ;;
  *) echo "unknown scale $2"; exit 2 ;;
esac
. "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
command -v import >/dev/null && command -v xrdb >/dev/null && command -v convert >/dev/null ||
  { echo "$case: missing import, convert or xrdb (scripts/packages.sh installs them)"; exit 1; }
xs_begin "$case"
xs_stage "$exe"
shots="$xs_work/shots"
mkdir -p "$shots"
xs_on_fail() {
  [ -n "${DOCK_KEEP_SHOTS_DIR:-}" ] && mkdir -p "$DOCK_KEEP_SHOTS_DIR" && cp "$shots"/* "$DOCK_KEEP_SHOTS_DIR"/ 2>/dev/null
  return 0
}

# A logical coordinate in device pixels: each edge to the nearest device pixel.
d() { echo $(( ($1 * NUM * 2 + DEN) / (2 * DEN) )); }
# The logical layout (as on any screen): the window at the left edge, centred in 1080 rows.
WIN_Y=214 WIN_W=353 WIN_H=652
row_of() { echo $((WIN_Y + 19 + 99 * $1 + 62)); }  # button i's middle row
BUTTON_X=40
COLOURS=("255 0 0" "0 255 0" "0 0 255" "255 255 0" "255 0 255" "0 255 255")

# Pictures: 100 x 100 in one colour each; at scale 2 button 2's is 200 x 200 of one-pixel
# columns of black and white: its full resolution at scale 2, grey if drawn from a 1x copy
# (at scale 1.5 no picture can keep such columns: it has a colour of its own there).
SHARP=0
[ "$NUM" -eq 2 ] && [ "$DEN" -eq 1 ] && SHARP=1
[ "$SHARP" -eq 1 ] || COLOURS[2]="255 128 0"
for i in 0 1 2 3 4 5; do
  [ "$i" -eq 2 ] && [ "$SHARP" -eq 1 ] && continue
  read -r r g b <<<"${COLOURS[$i]}"
  convert -size 100x100 "xc:rgb($r,$g,$b)" "$xs_folder/picture/button$i.png"
done
if [ "$SHARP" -eq 1 ]; then
  convert -size 1x200 xc:black \( -size 1x200 xc:white \) +append -write mpr:pair +delete -size 200x200 tile:mpr:pair \
    "$xs_folder/picture/button2.png"
fi
cat >"$xs_work/launch.sh" <<SH
#!/bin/sh
echo launched >>"$xs_work/launched"
SH
chmod +x "$xs_work/launch.sh"
for i in 0 1 2 3 4 5; do
  command=""
  [ "$i" -eq 0 ] && command="$xs_work/launch.sh"
  printf '[button%d]\nPicture=button%d.png\nCommand=%s\nHint=Hint %d\nInterpolation_Style=8\n\n' "$i" "$i" "$command" "$i"
done >"$xs_folder/config.ini"

XS_SCREEN="${SCREEN}x24" xs_start_x
# After the compositor: a server with no client left resets, and the resource goes with it.
xs_start_compositor
echo "Xft.dpi: $DPI" | xrdb -merge
xs_start_dock

grab() { import -window root -crop "${4}x${5}+$(($2))+$(($3))" -depth 8 "rgb:$1"; }
shoot() { import -window root "$shots/$1.png"; }
# One screen row from column 0, `width` pixels, as "r g b" lines.
row_pixels() { grab "$xs_work/row.rgb" 0 "$1" "$2" 1 && od -An -tu1 -v -w3 "$xs_work/row.rgb"; }
poll_ms() {  # poll_ms BOUND COMMAND...: until COMMAND succeeds or BOUND ms passed
  local bound=$1 t0
  shift
  t0=$(xs_now_ms)
  until "$@"; do
    [ $(($(xs_now_ms) - t0)) -lt "$bound" ] || return 1
    sleep 0.2
  done
}

# --- the window, in device pixels ---
eval "$(xdotool getwindowgeometry --shell "$xs_dock_window")"
echo "$case: window $WIDTH x $HEIGHT at ($X, $Y)"
[ "$WIDTH" -eq "$(d $WIN_W)" ] && [ "$HEIGHT" -eq "$(d $WIN_H)" ] ||
  xs_fail "the window is $WIDTH x $HEIGHT, not $(d $WIN_W) x $(d $WIN_H)"
[ "$X" -eq 0 ] && [ $((Y - $(d $WIN_Y))) -le 1 ] && [ $(($(d $WIN_Y) - Y)) -le 1 ] ||
  xs_fail "the window is at ($X, $Y), not (0, $(d $WIN_Y))"

# --- the collapsed strip: 19 logical columns of the panel's brown, then the root's grey ---
strip_width() {
  STRIP=$(row_pixels "$(d "$(row_of 0)")" "$(d 120)" | awk '{ if ($1 == 128 && $2 == 128 && $3 == 128) exit; n++ } END { print n + 0 }')
  [ "$STRIP" -ge $(($(d 19) - 1)) ] && [ "$STRIP" -le $(($(d 19) + 1)) ]
}
poll_ms 10000 strip_width || xs_fail "the strip is $STRIP columns wide, not $(d 19)"
shoot collapsed
echo "$case: strip $STRIP columns"

# --- hover: the zoom around button 2 ---
xdotool mousemove "$(d 9)" "$(d "$(row_of 2)")"
# Open once the row beside the strip is no longer the root's grey.
opened() { ! strip_width; }
poll_ms 10000 opened || xs_fail "the mouse on the strip did not open the dock"
xdotool mousemove "$(d $BUTTON_X)" "$(d "$(row_of 2)")"
# Width of button i's picture along its middle row: the run of its colour (button 2: black
# and white) from the cell's left (13 logical).
width_of() {
  local i=$1 colour
  if [ "$i" -eq 2 ] && [ "$SHARP" -eq 1 ]; then colour="bw"; else colour=${COLOURS[$i]}; fi
  row_pixels "$(d "$(row_of "$i")")" "$(d 200)" | awk -v c="$colour" -v from="$(d 13)" '
    BEGIN { split(c, C, " ") }
    NR > from - 2 {
      if (c == "bw") hit = ($1 == $2 && $2 == $3 && ($1 < 40 || $1 > 215))
      else hit = (($1 - C[1])^2 + ($2 - C[2])^2 + ($3 - C[3])^2 < 900)
      if (hit) { n++; seen = 1 } else if (seen) exit
    }
    END { print n + 0 }'
}
WANT=()
for i in 0 1 2 3 4 5; do WANT[i]=$(d 70); done
WANT[1]=$(d 80) WANT[3]=$(d 80) WANT[2]=$(d 100)
zoomed() {
  local i
  WIDTHS=()
  for i in 0 1 2 3 4 5; do WIDTHS[i]=$(width_of "$i"); done
  for i in 0 1 2 3 4 5; do
    [ $((WIDTHS[i] - WANT[i])) -le 2 ] && [ $((WANT[i] - WIDTHS[i])) -le 2 ] || return 1
  done
}
poll_ms 10000 zoomed || xs_fail "picture widths ${WIDTHS[*]}, wanted ${WANT[*]}"
echo "$case: picture widths ${WIDTHS[*]} (device pixels)"

# --- the hint bubble beside button 2: light, with dark text in it ---
bubble() {
  local top=$((WIN_Y + 19 + 99 * 2 + 43))
  grab "$xs_work/bubble.rgb" "$(d 143)" "$(d $top)" "$(d 208)" "$(d 38)"
  read -r LIGHT DARK < <(od -An -tu1 -v -w3 "$xs_work/bubble.rgb" |
    awk '{ if ($1 > 200 && $2 > 180 && $3 > 140) l++; if ($1 < 100 && $2 < 100 && $3 < 100) k++ } END { print l + 0, k + 0 }')
  [ "$LIGHT" -gt $(( $(d 208) * $(d 38) / 2 )) ] && [ "$DARK" -gt $(( $(d 5) * $(d 5) )) ]
}
poll_ms 10000 bubble || xs_fail "no hint bubble with text: $LIGHT light and $DARK dark pixels"
shoot expanded
echo "$case: hint bubble $LIGHT light, $DARK dark pixels"

# --- sharp at 2x: the fine picture keeps its one-pixel columns, black next to white ---
if [ "$SHARP" -eq 1 ]; then
  read -r FLIPS GREY < <(row_pixels "$(d "$(row_of 2)")" "$(d 120)" | awk -v from="$(d 13)" -v to="$(d 113)" '
    NR > from && NR <= to { v = ($1 < 40) ? 0 : ($1 > 215 ? 1 : 2); if (v == 2) g++; else if (NR > from + 1 && v != last && last != 2) f++; last = v }
    END { print f + 0, g + 0 }')
  echo "$case: fine picture: $FLIPS changes between black and white, $GREY grey pixels across 200"
  [ "$FLIPS" -ge 180 ] && [ "$GREY" -le 10 ] || xs_fail "the fine picture is blurred: $FLIPS changes, $GREY grey"
fi

# --- a click on button 0 opens its command once ---
xdotool mousemove "$(d $BUTTON_X)" "$(d "$(row_of 0)")"
button0_zoomed() { [ $(($(width_of 0) - $(d 100))) -ge -2 ]; }
poll_ms 10000 button0_zoomed || xs_fail "button 0 under the mouse is $(width_of 0) pixels wide, not $(d 100)"
xdotool click 1
launched() { [ -s "$xs_work/launched" ]; }
poll_ms 5000 launched || xs_fail "the click on button 0 opened nothing"
sleep 1  # a second start would come within it
[ "$(wc -l <"$xs_work/launched")" -eq 1 ] || xs_fail "the click opened the command $(wc -l <"$xs_work/launched") times"

# --- the menu, and the settings editor at the screen's scale ---
# On the bar beside the buttons: the dock's own menu, whose first entry is "Option...".
xdotool mousemove "$(d 8)" "$(d "$(row_of 0)")"
windows() { xdotool search --all --onlyvisible --pid "$xs_dock_pid" 2>/dev/null | wc -l; }
before=$(windows)
xdotool click 3
menu_up() { [ "$(windows)" -gt "$before" ]; }
poll_ms 5000 menu_up || xs_fail "the right click opened no menu"
shoot menu
xdotool key Down Return
viewer() { VIEWER=$(xdotool search --all --onlyvisible --pid "$xs_dock_pid" --name '^Viewer$' 2>/dev/null | head -n1); [ -n "$VIEWER" ]; }
poll_ms 10000 viewer || xs_fail "\"Option...\" opened no editor"
editor_sized() {
  eval "$(xdotool getwindowgeometry --shell "$VIEWER")"
  [ $((WIDTH - $(d 481))) -le 2 ] && [ $(($(d 481) - WIDTH)) -le 2 ] && [ $((HEIGHT - $(d 563))) -le 2 ] &&
    [ $(($(d 563) - HEIGHT)) -le 2 ]
}
poll_ms 10000 editor_sized || true  # judged just below, with its size in the message
eval "$(xdotool getwindowgeometry --shell "$VIEWER")"
echo "$case: editor $WIDTH x $HEIGHT"
[ $((WIDTH - $(d 481))) -le 2 ] && [ $(($(d 481) - WIDTH)) -le 2 ] && [ $((HEIGHT - $(d 563))) -le 2 ] &&
  [ $(($(d 563) - HEIGHT)) -le 2 ] || xs_fail "the editor is $WIDTH x $HEIGHT, not $(d 481) x $(d 563)"
shoot editor

kill -TERM "$xs_dock_pid"
xs_wait_dock_end 5000
[ "$xs_dock_status" -eq 0 ] || xs_fail "SIGTERM ended the dock with status $xs_dock_status"
if [ -n "${DOCK_KEEP_SHOTS_DIR:-}" ]; then mkdir -p "$DOCK_KEEP_SHOTS_DIR" && cp "$shots"/* "$DOCK_KEEP_SHOTS_DIR"/; fi
echo "$case: passed"
