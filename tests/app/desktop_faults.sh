#!/usr/bin/env bash
# The real dock when the desktop fails under it, each case on a private Xvfb.
#   desktop_faults.sh <dock executable> <case>
# Cases:
#   display-lost-zooming   the X server goes away while a button is halfway through a slow
#                          zoom: the dock writes config.ini, ends, and says on standard
#                          error that the display connection broke.
#   picture-folder-removed picture/ is removed while the dock runs: "Option..." then "Ok"
#                          reloads the pictures, which are empty now; the dock carries on
#                          and ends normally.
#   compositor-toggled     a compositor starts and stops while the dock runs: without one
#                          the window is cut to its picture (each pixel the panel's or the
#                          background's, whatever the background), with one the panel's
#                          soft edge blends with what lies below; back without it, the
#                          screen shows the same pixels as before, with no restart.
#   compositor-gone-idle   the compositor stops and starts again while the dock is idle
#                          (the mouse away, nothing moving): within moments no pixel of the
#                          window is black where the picture is transparent, and with the
#                          compositor back the soft edge blends again.
set -euo pipefail
exe=$1
case=$2

. "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
. "$(dirname "${BASH_SOURCE[0]}")/launcher_screen.sh"
start_in_session DOCK_FAULT_SHOTS

case_display_lost_zooming() {
  make_pictures
  # Button 2 zooms in 255 steps, some 4 s (more on a busy machine).
  write_config 255 "${HINTS[@]}" -- "${NO_COMMANDS[@]}"
  run_dock
  poll "$WAIT_MS" start collapsed_look || xs_fail "before the mouse came: $seen"
  move $((STRIP_LAST / 2)) "${BUTTON_ROW[2]}"
  poll "$WAIT_MS" expanded buttons_shown || xs_fail "the mouse on the strip did not show the buttons: $seen"
  move "$BUTTON_X" "${BUTTON_ROW[2]}"
  halfway() {
    measure_widths
    seen="picture widths ${WIDTHS[*]} for buttons 0..5"
    [[ ${WIDTHS[2]} =~ ^[0-9]+$ ]] && [ "${WIDTHS[2]}" -gt $((W_REST + W_TOLERANCE)) ] &&
      [ "${WIDTHS[2]}" -lt $((W_HOVER - W_TOLERANCE)) ]
  }
  poll "$WAIT_MS" zooming halfway || xs_fail "button 2 was never seen halfway through its zoom: $seen"
  echo "$case: the X server stops while button 2 is ${WIDTHS[2]} pixels wide on its way to $W_HOVER"
  xs_stop_x
  xs_wait_dock_end 5000
  [ "$xs_dock_status" -ne 0 ] || xs_fail "the dock ended with status 0 after losing its display"
  # Ended by the program, not by a signal or a crash.
  [ "$xs_dock_status" -lt 128 ] || xs_fail "the dock ended with status $xs_dock_status (a signal)"
  diff -u "$xs_work/config.written" "$xs_folder/config.ini" || xs_fail "config.ini was not written as it stood"
  grep -qi 'X11 connection broke' "$xs_work/dock.err" || xs_fail "no word of the lost display on standard error"
  echo "$case: status $xs_dock_status; standard error: $(paste -sd'|' "$xs_work/dock.err")"
}

case_picture_folder_removed() {
  make_pictures
  write_config 20 "${HINTS[@]}" -- "${NO_COMMANDS[@]}"
  run_dock
  hover_button 2
  move "$AWAY_X" "$AWAY_Y"
  poll "$WAIT_MS" away collapsed_look || xs_fail "the mouse left, the dock did not collapse: $seen"
  rm -rf "$xs_folder/picture"
  open_editor
  ed_click "${ED_OK[@]}"
  ed_wait_closed Ok
  # The panel widens under the mouse, and no button shows a picture.
  move $((STRIP_LAST / 2)) "${BUTTON_ROW[3]}"
  poll "$WAIT_MS" wide wide_look || xs_fail "the mouse on the strip after the reload: $seen"
  move "$BUTTON_X" "${BUTTON_ROW[3]}"
  xs_wait_still "${WIN_W}x${WIN_H}+0+${WIN_Y}"
  shoot empty
  measure_widths
  [ "${WIDTHS[*]}" = "0 0 0 0 0 0" ] || xs_fail "after the reload without picture/ the buttons show pictures: widths ${WIDTHS[*]}"
  move "$AWAY_X" "$AWAY_Y"
  poll "$WAIT_MS" away-again collapsed_look || xs_fail "the mouse left again, the dock did not collapse: $seen"
  end_dock
  diff -u "$xs_work/config.written" "$xs_folder/config.ini" || xs_fail "config.ini changed"
}

# Two shots of the window's rows over two root colours: each pixel is the root's colour in
# both, or the same in both (the panel's own), else it blends with what lies below. Prints
# "<panel> <background> <blended>" counts.
classify_pixels() {
  local a=$1 b=$2 ca=$3 cb=$4
  paste -d' ' <(od -An -tu1 -v -w3 "$a") <(od -An -tu1 -v -w3 "$b") |
    awk -v ca="$ca" -v cb="$cb" '
      BEGIN { split(ca, A, " "); split(cb, B, " ") }
      { if ($1 == A[1] && $2 == A[2] && $3 == A[3] && $4 == B[1] && $5 == B[2] && $6 == B[3]) bg++
        else if ($1 == $4 && $2 == $5 && $3 == $6) own++
        else mixed++ }
      END { print own + 0, bg + 0, mixed + 0 }'
}
ROOT_A="48 96 160"
ROOT_B="200 120 40"
# The window's rows, left WIN_W columns, into file $1 over root colour $2.
window_shot() {
  local r g b
  read -r r g b <<<"$2"
  xsetroot -solid "$(printf '#%02x%02x%02x' "$r" "$g" "$b")"
  root_shows() { [ "$(xs_pixel 1900 10)" = "$r $g $b" ]; }
  within_ms 10000 root_shows || xs_fail "the root did not take the colour $r $g $b"
  grab "$1" 0 "$WIN_Y" "$WIN_W" "$WIN_H"
}
# Cut to its picture: over both root colours no pixel blends, and the columns right of the
# strip show the root.
cut_counts() {
  window_shot "$xs_work/$label-a.rgb" "$ROOT_A"
  window_shot "$xs_work/$label-b.rgb" "$ROOT_B"
  read -r own bg mixed < <(classify_pixels "$xs_work/$label-a.rgb" "$xs_work/$label-b.rgb" "$ROOT_A" "$ROOT_B")
  [ "$mixed" -eq 0 ] && [ "$own" -gt 1000 ]
}
cut_out() {
  local label=$1 counts own bg mixed waited=0
  # The dock cuts itself to its picture once it has seen the compositor go: the state is
  # waited for, then judged.
  within_ms 20000 cut_counts || true
  echo "$case: $label: $own pixels of the panel, $bg of the root, $mixed blended"
  [ "$mixed" -eq 0 ] || xs_fail "$label: $mixed pixels blend with the root without a compositor"
  [ "$own" -gt 1000 ] || xs_fail "$label: only $own pixels of the panel"
  shoot "$label"
  collapsed_look || xs_fail "$label: not cut to the strip: $seen"
}

case_compositor_toggled() {
  command -v xsetroot >/dev/null || xs_fail "missing xsetroot (scripts/packages.sh installs x11-xserver-utils)"
  make_pictures
  write_config 20 "${HINTS[@]}" -- "${NO_COMMANDS[@]}"
  xs_start_x
  xs_start_dock
  poll "$WAIT_MS" start collapsed_look || xs_fail "without a compositor at the start: $seen"
  cut_out before
  local own bg mixed brighter
  # The compositor comes: it paints the root itself, so the soft edge of the panel now
  # blends with that grey. Where the panel was cut away it shows the grey; where it is
  # opaque nothing changes; at the edge the pixels grow lighter.
  xs_start_compositor
  with_counts() {
  grab "$xs_work/with.rgb" 0 "$WIN_Y" "$WIN_W" "$WIN_H"
  read -r own bg mixed brighter < <(paste -d' ' <(od -An -tu1 -v -w3 "$xs_work/before-a.rgb") <(od -An -tu1 -v -w3 "$xs_work/with.rgb") |
    awk -v ca="$ROOT_A" '
      BEGIN { split(ca, A, " ") }
      { root = $1 == A[1] && $2 == A[2] && $3 == A[3]
        if (root) { if ($4 == 128 && $5 == 128 && $6 == 128) bg++; else mixed++ }
        else if ($1 == $4 && $2 == $5 && $3 == $6) own++
        else if ($4 >= $1 && $5 >= $2 && $6 >= $3) brighter++
        else mixed++ }
      END { print own + 0, bg + 0, mixed + 0, brighter + 0 }')
  [ "$brighter" -gt 0 ] && [ "$mixed" -eq 0 ]
  }
  within_ms 20000 with_counts || true
  echo "$case: with the compositor: $own pixels as before, $bg of the root, $brighter blended with it, $mixed else"
  [ "$brighter" -gt 0 ] || xs_fail "with the compositor no pixel of the panel blends with the root"
  [ "$mixed" -eq 0 ] || xs_fail "with the compositor $mixed pixels are neither the panel's, the root's nor a blend"
  shoot with
  collapsed_look || xs_fail "with the compositor: $seen"
  # It goes again, with the mouse away: the dock cuts itself to its picture as before.
  kill "$xs_compositor_pid"
  wait "$xs_compositor_pid" 2>/dev/null || true
  xs_compositor_pid=""
  cut_out after
  cmp -s "$xs_work/before-a.rgb" "$xs_work/after-a.rgb" || xs_fail "after the compositor went the strip looks other than before it came"
  # And it still works.
  hover_button 2
  kill -0 "$xs_dock_pid" || xs_fail "the dock ended"
  end_dock
}

# The window's rows over root colour ROOT_A: "<black> <root> <other>" pixel counts.
count_black() {
  od -An -tu1 -v -w3 "$1" | awk -v ca="$ROOT_A" '
    BEGIN { split(ca, A, " ") }
    { if ($1 == 0 && $2 == 0 && $3 == 0) black++
      else if ($1 == A[1] && $2 == A[2] && $3 == A[3]) root++
      else other++ }
    END { print black + 0, root + 0, other + 0 }'
}
# The window's rows into $xs_work/gone.rgb: nothing black, the root showing through.
cut_to_picture() {
  grab "$xs_work/gone.rgb" 0 "$WIN_Y" "$WIN_W" "$WIN_H"
  read -r black root other < <(count_black "$xs_work/gone.rgb")
  [ "$black" -eq 0 ] && [ "$root" -gt 100000 ]
}
# The window's rows into $xs_work/back.rgb: the soft edge, cut to its own dark colour
# without a compositor (gone.rgb), lighter now that it blends with the grey the compositor
# paints below; nothing black.
blended_again() {
  grab "$xs_work/back.rgb" 0 "$WIN_Y" "$WIN_W" "$WIN_H"
  blended=$(paste -d' ' <(od -An -tu1 -v -w3 "$xs_work/gone.rgb") <(od -An -tu1 -v -w3 "$xs_work/back.rgb") |
    awk -v ca="$ROOT_A" 'BEGIN { split(ca, A, " ") }
      { root = $1 == A[1] && $2 == A[2] && $3 == A[3]
        same = $1 == $4 && $2 == $5 && $3 == $6
        if (!root && !same && $4 >= $1 && $5 >= $2 && $6 >= $3) n++ }
      END { print n + 0 }')
  read -r black root other < <(count_black "$xs_work/back.rgb")
  [ "$blended" -gt 0 ] && [ "$black" -eq 0 ]
}
# within_ms BOUND CHECK: runs CHECK until it holds or BOUND ms passed; the time in $waited.
within_ms() {
  local t0
  t0=$(xs_now_ms)
  until "$2"; do
    waited=$(($(xs_now_ms) - t0))
    [ "$waited" -lt "$1" ] || return 1
    sleep 0.1
  done
  waited=$(($(xs_now_ms) - t0))
}

case_compositor_gone_idle() {
  command -v xsetroot >/dev/null || xs_fail "missing xsetroot (scripts/packages.sh installs x11-xserver-utils)"
  make_pictures
  write_config 20 "${HINTS[@]}" -- "${NO_COMMANDS[@]}"
  run_dock
  poll "$WAIT_MS" start collapsed_look || xs_fail "at the start: $seen"
  move "$AWAY_X" "$AWAY_Y"
  local r g b black=0 root=0 other=0 blended=0 waited=0
  read -r r g b <<<"$ROOT_A"
  xsetroot -solid "$(printf '#%02x%02x%02x' "$r" "$g" "$b")"
  xs_wait_idle  # collapsed and still: what follows is the dock's answer to the compositor alone
  # The compositor goes; the dock does nothing meanwhile. Half a second is what a person may
  # notice; a loaded machine gets some more.
  kill "$xs_compositor_pid"
  wait "$xs_compositor_pid" 2>/dev/null || true
  xs_compositor_pid=""
  within_ms 2000 cut_to_picture || true
  echo "$case: $waited ms after the compositor went: $black black pixels, $root of the root, $other of the panel"
  shoot gone
  [ "$black" -eq 0 ] || xs_fail "$black pixels stayed black where the window is transparent"
  [ "$root" -gt 100000 ] || xs_fail "only $root pixels of the root show through the window"
  collapsed_look || xs_fail "without the compositor: $seen"
  # It comes back: the panel's soft edge blends with the root again.
  xs_start_compositor
  within_ms 2000 blended_again || true
  echo "$case: $waited ms after the compositor came back: $blended pixels blend the panel with the root, $black black"
  shoot back
  [ "$blended" -gt 0 ] || xs_fail "with the compositor back no pixel of the panel blends with the root"
  [ "$black" -eq 0 ] || xs_fail "with the compositor back $black pixels are black"
  kill -0 "$xs_dock_pid" || xs_fail "the dock ended"
  end_dock
}

case $case in
  display-lost-zooming) case_display_lost_zooming ;;
  picture-folder-removed) case_picture_folder_removed ;;
  compositor-toggled) case_compositor_toggled ;;
  compositor-gone-idle) case_compositor_gone_idle ;;
  *) echo "unknown case $case"; exit 2 ;;
esac
echo "$case: passed"
