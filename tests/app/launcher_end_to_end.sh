#!/usr/bin/env bash
# The real dock as a user meets it: staged with its settings file and pictures, on a private
# Xvfb with a compositor, driven by xdotool and judged from screenshots of the screen.
#   launcher_end_to_end.sh <dock executable> <output folder> [case...]
# Cases (every one when none is named), each on a display of its own:
#   first-start     no settings file, no pictures, a desktop without applications: the
#                   default settings written at once; the narrow strip at the left edge of
#                   the work area, vertically centred; the mouse on it widens the panel.
#   zoom            the hovered button at its largest zoom, its neighbours at the middle one;
#                   the hint bubble beside it once its zoom ended, only while the mouse stays,
#                   none for an empty hint; moving onto the bubble or off the window collapses.
#   zoom-animation  a slow zoom shows sizes between its start and end, growing only, and the
#                   bubble only once it is over.
#   clicks          a left and a middle release on a button start its command once each; the
#                   panel and a button without a command start nothing.
#   menu-close      a right click opens the menu at the cursor; "Close" ends the dock, which
#                   leaves its settings in config.ini.
#   editor-values   "Option..." opens the dialog "Viewer" on the first button: its boxes hold
#                   0.70, 0.80, 1.00 and 20 (read through the clipboard), the style list the
#                   last item; "Cancel" changes nothing.
#   editor-ok       1.5 typed into "Raised state" of the fourth button and "Ok": that button
#                   grows larger under the mouse than before, and config.ini holds 1.5 at exit.
#   editor-load     "Load Bitmap..." with a file name typed into the file dialog: the file is
#                   copied into picture/ and the preview shows it over the checkerboard.
#   editor-cancel   edits left by "Cancel", by the close box and by SIGTERM with the dialog
#                   open: config.ini holds the settings it started with.
#   editor-keys     Escape leaves an edit as "Cancel" does; Enter in the list leaves the dialog
#                   open; Enter in a box applies the edits as "Ok" does.
# A failing case keeps its screenshots (PNG) in <output folder>/<case>; a passing one deletes
# them unless DOCK_KEEP_SHOTS=1.
set -euo pipefail
exe=$1
out_root=$2
shift 2
all_cases=(first-start zoom zoom-animation clicks menu-close editor-values editor-ok editor-load editor-cancel
           editor-keys)
if [ $# -ne 1 ]; then
  [ $# -eq 0 ] && set -- "${all_cases[@]}"
  status=0
  for c in "$@"; do "$0" "$exe" "$out_root" "$c" || status=1; done
  exit $status
fi
case=$1

. "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

. "$(dirname "${BASH_SOURCE[0]}")/launcher_screen.sh"
out="$out_root/$case"
rm -rf "$out"
mkdir -p "$out"

# --- the cases ----------------------------------------------------------------------------

# The start of the editor's cases: six pictures with hints and no commands, the dock shown
# collapsed.
start_editor_case() {
  start
  make_pictures
  write_config 20 "${HINTS[@]}" -- "${NO_COMMANDS[@]}"
  run_dock
  poll "$WAIT_MS" start collapsed_look || xs_fail "before the mouse came: $seen"
}
case_first_start() {
  start
  xs_no_applications
  run_dock
  diff -u "$(dirname "${BASH_SOURCE[0]}")/../data/config_default.ini" "$xs_folder/config.ini" ||
    xs_fail "the first start did not write the default settings at once"
  poll "$WAIT_MS" start collapsed_look || xs_fail "after the first start: $seen"
  strip_rows || xs_fail "the strip is not vertically centred at rows $STRIP_TOP..$STRIP_BOTTOM: $seen"
  move $((STRIP_LAST / 2)) $(( (STRIP_TOP + STRIP_BOTTOM) / 2 ))
  poll "$WAIT_MS" wide wide_look || xs_fail "the mouse on the strip: $seen"
}

case_zoom() {
  start
  make_pictures
  write_config 20 "${HINTS[@]}" -- "${NO_COMMANDS[@]}"
  run_dock
  poll "$WAIT_MS" start collapsed_look || xs_fail "before the mouse came: $seen"

  hover_button 2
  # The bubble waits for the end of the zoom: whenever it shows, the zoom is complete.
  check_bubble_after_zoom() {
    zoomed_with_bubble 2 && return 0
    [ "${BUBBLE[2]:-}" = shown ] && ! near_width "${WIDTHS[2]}" "$W_HOVER" &&
      xs_fail "the bubble showed while button 2 was ${WIDTHS[2]} pixels wide"
    return 1
  }
  poll "$WAIT_MS" bubble-2 check_bubble_after_zoom || xs_fail "hovering button 2: $seen"

  # The magnification and the bubble follow the mouse; the bubble leaves button 2 at once.
  local moved
  moved=$(xs_now_ms)
  move "$BUTTON_X" "${BUTTON_ROW[3]}"
  no_bubble_2() { look_at_bubble 2; seen="beside button 2: ${BUBBLE[2]}"; [ "${BUBBLE[2]}" = none ]; }
  settle "$moved" 1000 "$WAIT_MS" bubble-3 no_bubble_2 zoomed_with_bubble 3 || xs_fail "moved from button 2 to button 3: $seen"

  # An empty hint: no bubble, even a while after the zoom ended.
  move "$BUTTON_X" "${BUTTON_ROW[5]}"
  poll "$WAIT_MS" zoom-5 zoomed_with_bubble 5 no-bubble || xs_fail "moved to button 5, which has no hint: $seen"
  if poll 1500 no-bubble-5 eval '! zoomed_with_bubble 5 no-bubble'; then
    xs_fail "after button 5's zoom: $seen"
  fi

  # Onto the bubble: the dock collapses.
  move "$BUTTON_X" "${BUTTON_ROW[1]}"
  poll "$WAIT_MS" bubble-1 zoomed_with_bubble 1 || xs_fail "moved to button 1: $seen"
  move $(( (BUBBLE_LEFT + BUBBLE_RIGHT) / 2 )) $((BUBBLE_TOP[1] + 4))
  poll "$WAIT_MS" onto-bubble collapsed_look || xs_fail "moved onto the bubble, the dock did not collapse: $seen"

  # Off the window: no motion reaches the dock any more; its hover check notices within its
  # interval (100 ms), hides the buttons and the bubble at once and fades to the strip over
  # some ten frames. The bounds leave room for a busy machine, where a frame may take 200 ms.
  hover_button 4
  poll "$WAIT_MS" bubble-4 zoomed_with_bubble 4 || xs_fail "hovering button 4: $seen"
  local left
  left=$(xs_now_ms)
  move "$AWAY_X" "$AWAY_Y"
  settle "$left" 1000 3000 away hidden collapsed_look ||
    xs_fail "the mouse left the window, the dock did not collapse: $seen"
}

case_zoom_animation() {
  start
  make_pictures
  # Button 2 zooms in 150 steps, some 2.5 s at a frame a step; the others in 20.
  write_config 150 "${HINTS[@]}" -- "${NO_COMMANDS[@]}"
  run_dock
  # Button 1 hovered, its bubble shown, button 2 grown to a neighbour's size.
  move $((STRIP_LAST / 2)) "${BUTTON_ROW[1]}"
  poll "$WAIT_MS" expanded buttons_shown || xs_fail "the mouse on the strip did not show the buttons: $seen"
  move "$BUTTON_X" "${BUTTON_ROW[1]}"
  poll "$WAIT_MS" bubble-1 zoomed_with_bubble 1 || xs_fail "hovering button 1: $seen"

  # Onto button 2: it grows through sizes between the neighbour's and the largest, never
  # back; its bubble waits for the end; button 1's bubble goes at once, long before that end.
  local moved widths=() previous=0 w between=0 begun
  moved=$(xs_now_ms)
  move "$BUTTON_X" "${BUTTON_ROW[2]}"
  while :; do
    begun=$(( $(xs_now_ms) - moved ))
    shoot grow
    measure_widths
    look_at_bubble 1
    look_at_bubble 2
    w=${WIDTHS[2]}
    [[ $w =~ ^[0-9]+$ ]] || xs_fail "button 2's picture is not at its place while it grows: $w"
    widths+=("$w")
    [ "$w" -ge $((previous - 1)) ] || xs_fail "button 2 shrank while it grew: widths ${widths[*]}"
    previous=$w
    [ "$w" -gt $((W_NEIGHBOUR + W_TOLERANCE)) ] && [ "$w" -lt $((W_HOVER - W_TOLERANCE)) ] && between=1
    if [ "${BUBBLE[2]}" != none ] && ! near_width "$w" "$W_HOVER"; then
      xs_fail "beside button 2 at width $w (widths ${widths[*]}): ${BUBBLE[2]}"
    fi
    if [ "$begun" -gt 1000 ] && [ "${BUBBLE[1]}" != none ]; then
      xs_fail "a shot begun $begun ms after the mouse went to button 2 (widths ${widths[*]}), beside button 1: ${BUBBLE[1]}"
    fi
    near_width "$w" "$W_HOVER" && [ "${BUBBLE[2]}" = shown ] && break
    [ "$begun" -lt 15000 ] || xs_fail "button 2 did not end its zoom with the bubble: widths ${widths[*]}; bubble: ${BUBBLE[2]}"
  done
  [ "$between" -eq 1 ] || xs_fail "no size between $W_NEIGHBOUR and $W_HOVER was seen: widths ${widths[*]}"
  echo "$case: widths of button 2 while it grew: ${widths[*]}"
}

case_clicks() {
  start
  make_pictures
  # Paths with spaces: the command is a file to start, not words for a shell.
  local dir="$xs_work/commands dir" marker="$xs_work/marker" i
  mkdir -p "$dir"
  for i in 0 4; do
    printf '#!/bin/sh\necho "button%d $#" >>"%s"\n' "$i" "$marker" >"$dir/mark $i.sh"
    chmod +x "$dir/mark $i.sh"
  done
  write_config 20 "${HINTS[@]}" -- "$dir/mark 0.sh" "" "" "" "$dir/mark 4.sh" ""
  : >"$marker"
  run_dock
  lines() { wc -l <"$marker"; }
  marker_has() { [ "$(lines)" -ge "$1" ]; }
  wait_marker() {
    local want=$1 started
    started=$(xs_now_ms)
    until marker_has "$want"; do
      [ $(( $(xs_now_ms) - started )) -lt "$2" ] || return 1
      sleep 0.05
    done
  }

  hover_button 0
  xdotool click 1
  wait_marker 1 "$WAIT_MS" || xs_fail "a left click on button 0 started nothing"
  hover_button 4
  xdotool click 2
  wait_marker 2 "$WAIT_MS" || xs_fail "a middle click on button 4 started nothing; marker: $(xargs <"$marker")"

  # The panel beside the buttons, then a button without a command: nothing starts.
  move 5 "${BUTTON_ROW[2]}"
  xdotool click 1 click 2
  hover_button 2
  xdotool click 1 click 2
  wait_marker 3 2000 && xs_fail "a line more than the two clicks on commands account for: marker: $(paste -sd'|' "$marker")"
  local got want
  got=$(paste -sd'|' "$marker")
  want="button0 0|button4 0"
  [ "$got" = "$want" ] || xs_fail "the commands wrote '$got', expected '$want'"
}

case_menu_close() {
  start
  make_pictures
  write_config 20 "${HINTS[@]}" -- /bin/true "" "open me" "" "" "/usr/bin/env"
  run_dock
  hover_button 2
  local before menu="" x y w
  before=$(xdotool search --onlyvisible --pid "$xs_dock_pid" | sort | xargs)
  x=$BUTTON_X
  y=${BUTTON_ROW[2]}
  xdotool click 3
  local started
  started=$(xs_now_ms)
  while [ -z "$menu" ]; do
    for w in $(xdotool search --onlyvisible --pid "$xs_dock_pid"); do
      [[ " $before " == *" $w "* ]] || menu=$w
    done
    [ -n "$menu" ] && break
    [ $(( $(xs_now_ms) - started )) -lt "$WAIT_MS" ] || { shoot no-menu; xs_fail "a right click opened no window"; }
    sleep 0.05
  done
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  shoot menu
  [ $((X - x)) -le 3 ] && [ $((x - X)) -le 3 ] && [ $((Y - y)) -le 3 ] && [ $((y - Y)) -le 3 ] ||
    xs_fail "the menu opened at ($X, $Y), the cursor is at ($x, $y)"
  # The last item, "Close".
  xdotool key Up Return
  xs_wait_dock_end 5000
  [ "$xs_dock_status" -eq 0 ] || xs_fail "the dock ended with status $xs_dock_status after \"Close\""
  [ -f "$xs_folder/config.ini" ] || xs_fail "\"Close\" left no config.ini"
  diff -u "$xs_work/config.written" "$xs_folder/config.ini" || xs_fail "config.ini does not hold the settings it started with"
}

case_editor_values() {
  start_editor_case
  open_editor
  local got
  got="$(ed_read "${ED_NORMAL[@]}") $(ed_read "${ED_ELEVATED[@]}") $(ed_read "${ED_RAISED[@]}") $(ed_read "${ED_STEPS[@]}")"
  [ "$got" = "0.70 0.80 1.00 20" ] || xs_fail "the first button's boxes hold '$got'"
  # The style list: from the steps box the Tab key reaches it. End (the last item,
  # isInterpolationModeHighQualityBicubic) leaves it as it was; Home changes it.
  ed_click "${ED_STEPS[@]}"
  xdotool key Tab
  sleep 0.3
  local a="$xs_work/style-a.rgb" b="$xs_work/style-b.rgb" c="$xs_work/style-c.rgb"
  grab "$a" ED_X+ED_STYLE[0] ED_Y+ED_STYLE[1] "${ED_STYLE[2]}" "${ED_STYLE[3]}"
  xdotool key End
  sleep 0.4
  grab "$b" ED_X+ED_STYLE[0] ED_Y+ED_STYLE[1] "${ED_STYLE[2]}" "${ED_STYLE[3]}"
  xdotool key Home
  sleep 0.4
  grab "$c" ED_X+ED_STYLE[0] ED_Y+ED_STYLE[1] "${ED_STYLE[2]}" "${ED_STYLE[3]}"
  cmp -s "$a" "$b" || xs_fail "the style list did not show its last item at first"
  cmp -s "$a" "$c" && xs_fail "the style list looks the same on its first item: the check saw no list"
  ed_click "${ED_CANCEL[@]}"
  ed_wait_closed Cancel
  end_dock
  unchanged_config Cancel
}

case_editor_ok() {
  start
  make_pictures
  write_config 20 "${HINTS[@]}" -- "${NO_COMMANDS[@]}"
  run_dock
  hover_button 3
  local before=${WIDTHS[3]}
  move "$AWAY_X" "$AWAY_Y"
  poll "$WAIT_MS" away collapsed_look || xs_fail "the mouse left, the dock did not collapse: $seen"
  open_editor
  ed_select_item 3
  ed_type "${ED_RAISED[@]}" 1.5
  local got
  got=$(ed_read "${ED_RAISED[@]}")
  [ "$got" = 1.5 ] || xs_fail "the Raised state box holds '$got' after typing 1.5"
  ed_click "${ED_OK[@]}"
  ed_wait_closed Ok
  move $((STRIP_LAST / 2)) "${BUTTON_ROW[3]}"
  poll "$WAIT_MS" expanded buttons_shown || xs_fail "the mouse on the strip did not show the buttons: $seen"
  move "$BUTTON_X" "${BUTTON_ROW[3]}"
  grown() { measure_widths; seen="picture widths ${WIDTHS[*]} for buttons 0..5"; [[ ${WIDTHS[3]} =~ ^[0-9]+$ ]] && [ "${WIDTHS[3]}" -gt $((before + 10)) ]; }
  poll "$WAIT_MS" zoom-3-larger grown || xs_fail "button 3 was $before wide under the mouse before, now: $seen"
  echo "$case: button 3 under the mouse: $before pixels wide before, ${WIDTHS[3]} after"
  end_dock
  awk '/^\[button3\]/{s=1;next} /^\[/{s=0} s' "$xs_folder/config.ini" | grep -qx 'Raised_state=1.5' ||
    xs_fail "config.ini does not hold Raised_state=1.5 for button3: $(cat "$xs_folder/config.ini")"
}

case_editor_load() {
  start
  make_pictures
  write_config 20 "${HINTS[@]}" -- "${NO_COMMANDS[@]}"
  # 60 x 60 orange, its top-left 26 x 26 transparent: four squares of the checkerboard show there.
  mkdir -p "$xs_work/elsewhere"
  local file="$xs_work/elsewhere/load me.png"
  convert -size 60x60 'xc:rgb(255,128,0)' \( -size 26x26 xc:none \) -compose copy -composite "png32:$file"
  run_dock
  poll "$WAIT_MS" start collapsed_look || xs_fail "before the mouse came: $seen"
  open_editor
  ed_click "${ED_LOAD[@]}"
  wait_window_named Open '"Load Bitmap..."'
  xdotool windowfocus --sync "$FOUND" 2>/dev/null || true
  sleep 0.5
  xdotool type --delay 20 "$file"
  xdotool key Return
  wait_for "the chosen file was not copied into picture/" test -f "$xs_folder/picture/load me.png"
  cmp -s "$file" "$xs_folder/picture/load me.png" || xs_fail "the copy in picture/ differs from the chosen file"
  # The preview: where the orange is, the picture; in its transparent corner, the squares.
  local shot="$xs_work/preview.rgb" sx=$((ED_X + ED_SCROLL[0])) sy=$((ED_Y + ED_SCROLL[1]))
  local l t r bt
  orange_square() {
    grab "$shot" sx sy "${ED_SCROLL[2]}" "${ED_SCROLL[3]}"
    read -r l t r bt < <(od -An -tu1 -v -w$((ED_SCROLL[2] * 3)) "$shot" | awk '
      { for (x = 0; x < NF / 3; x++) if ($(3*x+1) > 230 && $(3*x+2) > 100 && $(3*x+2) < 160 && $(3*x+3) < 40) {
          if (l == "" || x < l) l = x; if (r == "" || x > r) r = x; if (t == "") t = NR - 1; b = NR - 1 } }
      END { print l, t, r, b }')
    [ -n "$l" ] && [ $((r - l)) -eq 59 ] && [ $((bt - t)) -eq 59 ]
  }
  wait_for "the preview shows no 60 x 60 picture" orange_square
  local want=("6 6 192 192 192" "19 6 255 255 255" "6 19 255 255 255" "19 19 192 192 192" "40 40 255 128 0")
  local w px py rgb got
  for w in "${want[@]}"; do
    read -r px py rgb <<<"$w"
    got=$(pixel_of "$shot" $((l + px)) $((t + py)) "${ED_SCROLL[2]}")
    [ "$got" = "$rgb" ] || xs_fail "preview pixel ($px, $py) is '$got', expected '$rgb'"
  done
  ed_click "${ED_CANCEL[@]}"
  ed_wait_closed Cancel
  end_dock
  unchanged_config Cancel
  [ -f "$xs_folder/picture/load me.png" ] || xs_fail "the copy left picture/ with Cancel"
}

case_editor_cancel() {
  [ -x "${DOCK_CLOSE_WINDOW:-}" ] || { echo "$case: DOCK_CLOSE_WINDOW names no program that closes a window"; exit 1; }
  start_editor_case
  open_editor
  ed_type "${ED_COMMAND[@]}" "changed by Cancel"
  ed_type "${ED_RAISED[@]}" 2
  ed_click "${ED_CANCEL[@]}"
  ed_wait_closed Cancel
  open_editor
  ed_type "${ED_COMMAND[@]}" "changed by the close box"
  "$DOCK_CLOSE_WINDOW" "$EDITOR"
  ed_wait_closed "the close box"
  open_editor
  ed_type "${ED_COMMAND[@]}" "changed before SIGTERM"
  end_dock
  unchanged_config "Cancel, the close box and SIGTERM"
}

case_editor_keys() {
  start_editor_case
  open_editor
  ed_type "${ED_COMMAND[@]}" "changed before Escape"
  xdotool key Escape
  ed_wait_closed Escape
  open_editor
  ed_select_item 3
  xdotool key Return
  # The dialog still answers after the key: the fourth button's box is read from it.
  local got
  got=$(ed_read "${ED_RAISED[@]}")
  [ -n "$(dock_window_named Viewer)" ] || xs_fail "Enter in the list closed the dialog"
  [ "$got" = "1.00" ] || xs_fail "after Enter in the list the Raised state box holds '$got'"
  ed_type "${ED_RAISED[@]}" 1.5
  xdotool key Return
  ed_wait_closed Enter
  end_dock
  awk '/^\[button3\]/{s=1;next} /^\[/{s=0} s' "$xs_folder/config.ini" | grep -qx 'Raised_state=1.5' ||
    xs_fail "Enter did not apply 1.5 to button3: $(cat "$xs_folder/config.ini")"
  grep -q "changed before Escape" "$xs_folder/config.ini" && xs_fail "Escape kept the edit: $(cat "$xs_folder/config.ini")"
  return 0
}

case $case in
  first-start) case_first_start ;;
  zoom) case_zoom ;;
  zoom-animation) case_zoom_animation ;;
  clicks) case_clicks ;;
  menu-close) case_menu_close ;;
  editor-values) case_editor_values ;;
  editor-ok) case_editor_ok ;;
  editor-load) case_editor_load ;;
  editor-cancel) case_editor_cancel ;;
  editor-keys) case_editor_keys ;;
  *) echo "unknown case $case"; exit 2 ;;
esac
finish
