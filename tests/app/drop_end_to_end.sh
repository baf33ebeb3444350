#!/usr/bin/env bash
# Drag and drop onto the real dock, from a drag source of the tests' own started as a file
# manager would be: a desktop entry dragged onto button 2 makes it that application (its
# icon, an SVG from the icon theme, is the button's picture; config.ini holds the record at
# once); a file dragged onto button 0, whose command is a program, is given to it. During
# the drag the dock expands and zooms the button under the pointer.
#   drop_end_to_end.sh <dock executable> <drag source executable>
set -euo pipefail
exe=$1
source_exe=$2
case=drop
. "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
command -v import >/dev/null && command -v convert >/dev/null ||
  { echo "$case: missing import or convert (scripts/packages.sh installs them)"; exit 1; }
xs_begin "$case"
xs_stage "$exe"
shots="$xs_work/shots"
mkdir -p "$shots"
xs_on_fail() {
  [ -n "${DOCK_KEEP_SHOTS_DIR:-}" ] && mkdir -p "$DOCK_KEEP_SHOTS_DIR" && cp "$shots"/* "$DOCK_KEEP_SHOTS_DIR"/ 2>/dev/null
  return 0
}

WIN_Y=214
row_of() { echo $((WIN_Y + 19 + 99 * $1 + 62)); }  # button i's middle row
COLOURS=("255 0 0" "0 255 0" "0 0 255" "255 255 0" "0 255 255" "255 128 0")
for i in 0 1 2 3 4 5; do
  read -r r g b <<<"${COLOURS[$i]}"
  convert -size 100x100 "xc:rgb($r,$g,$b)" "$xs_folder/picture/b$i.png"
done

# The application: a program that writes down the arguments it was started with.
cat >"$xs_work/viewer.sh" <<SH
#!/bin/sh
for a in "\$@"; do echo "\$a"; done >"$xs_work/received"
SH
chmod +x "$xs_work/viewer.sh"
# The entry, installed for the user, with a magenta icon in the hicolor theme (scalable).
export XDG_DATA_HOME="$xs_work/share"
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_DATA_HOME/icons/hicolor/scalable/apps"
cat >"$XDG_DATA_HOME/applications/dock-test-viewer.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Test Viewer
Name[de]=Testbetrachter
Icon=dock-test-viewer
Exec=$xs_work/viewer.sh %F
ENTRY
cat >"$XDG_DATA_HOME/icons/hicolor/scalable/apps/dock-test-viewer.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" fill="#ff00ff"/></svg>
SVG
cat >"$xs_work/notes file.txt" <<<"notes"

{
  printf '[button0]\nPicture=b0.png\nCommand=%s\nHint=Viewer\n\n' "$xs_work/viewer.sh"
  for i in 1 2 3 4 5; do printf '[button%d]\nPicture=b%d.png\nCommand=\nHint=Hint %d\n\n' "$i" "$i" "$i"; done
} >"$xs_folder/config.ini"

xs_start_x
xs_start_compositor
xs_start_dock

grab() { import -window root -crop "${4}x${5}+$2+$3" -depth 8 "rgb:$1"; }
shoot() { import -window root "$shots/$1.png"; }
# The run of a colour along button i's middle row, from the cell's left (column 13).
run_of() {
  local i=$1 colour=$2
  grab "$xs_work/row.rgb" 0 "$(row_of "$i")" 200 1
  od -An -tu1 -v -w3 "$xs_work/row.rgb" | awk -v c="$colour" '
    BEGIN { split(c, C, " ") }
    NR > 11 {
      hit = (($1 - C[1])^2 + ($2 - C[2])^2 + ($3 - C[3])^2 < 900)
      if (hit) { n++; seen = 1 } else if (seen) exit
    }
    END { print n + 0 }'
}
poll_ms() {  # poll_ms BOUND COMMAND...: until COMMAND succeeds or BOUND ms passed
  local bound=$1 t0
  shift
  t0=$(xs_now_ms)
  until "$@"; do
    [ $(($(xs_now_ms) - t0)) -lt "$bound" ] || return 1
    sleep 0.2
  done
}
# drag ITEM BUTTON [ctrl]: from the source window over the strip onto the button, then a
# look at the dock during the drag and the drop.
drag() {
  local item=$1 button=$2
  "$source_exe" 600 400 "$item" >"$xs_work/source.out" 2>"$xs_work/source.err" &
  local source_pid=$!
  xs_track "$source_pid"
  timeout 20 xdotool search --sync --onlyvisible --name '^dock-drag-source$' >/dev/null ||
    xs_fail "the drag source did not appear"
  xdotool mousemove 640 440 mousedown 1
  sleep 0.2
  for step in 1 2 3 4; do xdotool mousemove $((640 + 10 * step)) $((440 + 5 * step)); sleep 0.1; done
  # Over the strip first, as a user comes from the right: the dock opens.
  xdotool mousemove 300 "$(row_of "$button")"
  sleep 0.3
  xdotool mousemove 9 "$(row_of "$button")"
  sleep 0.5
  xdotool mousemove 30 "$(row_of "$button")"
  sleep 0.3
  xdotool mousemove 40 "$(row_of "$button")"
  local colour=${COLOURS[$button]}
  zoomed() { DURING=$(run_of "$button" "$colour"); [ "$DURING" -ge 98 ] && [ "$DURING" -le 102 ]; }
  poll_ms 8000 zoomed || { shoot "during-drag-$button"; xs_fail "during the drag button $button is $DURING wide, not 100"; }
  shoot "during-drag-$button"
  echo "$case: during the drag button $button is zoomed to $DURING pixels"
  xdotool mouseup 1
  for _ in $(seq 100); do kill -0 "$source_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$source_pid" 2>/dev/null || true
  DROP=$(cat "$xs_work/source.out")
}

# --- a desktop entry onto button 2 ---
drag "$XDG_DATA_HOME/applications/dock-test-viewer.desktop" 2
[ "$DROP" = taken ] || xs_fail "the entry's drop was '$DROP', not taken ($(cat "$xs_work/source.err"))"
entry_record() {
  awk '/^\[button2\]/ { s = 1; next } /^\[/ { s = 0 } s' "$xs_folder/config.ini" >"$xs_work/button2"
  grep -qx 'Command=dock-test-viewer.desktop' "$xs_work/button2" && grep -qx 'Picture=' "$xs_work/button2" &&
    grep -qx 'Hint=Test Viewer' "$xs_work/button2"
}
poll_ms 3000 entry_record || xs_fail "config.ini does not hold the new record: $(cat "$xs_work/button2")"
echo "$case: config.ini holds $(tr '\n' ' ' <"$xs_work/button2")"
# The pointer stays on the button: it shows the entry's icon at its largest zoom.
icon() { ICON=$(run_of 2 "255 0 255"); [ "$ICON" -ge 98 ] && [ "$ICON" -le 102 ]; }
poll_ms 5000 icon || { shoot after-entry; xs_fail "button 2 shows $ICON magenta pixels, not the entry's icon 100 wide"; }
shoot after-entry
echo "$case: button 2 shows the entry's icon, $ICON pixels wide"

# --- a file onto button 0, whose command is a program ---
drag "$xs_work/notes file.txt" 0
[ "$DROP" = taken ] || xs_fail "the file's drop was '$DROP', not taken"
received() { [ -s "$xs_work/received" ]; }
poll_ms 5000 received || xs_fail "the application received nothing"
[ "$(cat "$xs_work/received")" = "$xs_work/notes file.txt" ] ||
  xs_fail "the application received '$(cat "$xs_work/received")', not the file"
grep -qx "Command=$xs_work/viewer.sh" "$xs_folder/config.ini" || xs_fail "button 0's command changed"
echo "$case: the application received $(cat "$xs_work/received")"

kill -TERM "$xs_dock_pid"
xs_wait_dock_end 10000
[ "$xs_dock_status" -eq 0 ] || xs_fail "the dock ended with status $xs_dock_status"
echo "$case: passed"
