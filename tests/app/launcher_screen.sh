# Sourced by the scripts that drive the real dock and judge it from screenshots (after
# x_session.sh): where the window and its parts stand on the screen, screenshots and what
# they show, staging pictures and settings, and the settings editor's controls. The caller
# sets `exe` (the dock executable), `case` (a label for messages) and `out` (an existing
# folder for the screenshots) before it uses them.

command -v import >/dev/null || { echo "$case: missing import (scripts/packages.sh installs imagemagick)"; exit 1; }

# --- where things are -------------------------------------------------------------------
# The screen of xs_start_x; with no window manager the work area is all of it.
SCREEN_H=1080
WIN_H=652
# At the left edge of the work area (column 0), vertically centred.
WIN_Y=$(( (SCREEN_H - WIN_H) / 2 ))
WIN_W=353
# The panel control (0, 26) 73 x 591 draws its 100 x 600 picture left-aligned and centred
# vertically (the offset truncates toward zero, as the control computes it); its opaque part
# is columns 0..18, rows 12..595 of the picture collapsed and columns 0..67 expanded.
PANEL_TOP=26
PANEL_H=591
PICTURE_H=600
PICTURE_TOP=$(( WIN_Y + PANEL_TOP + (PANEL_H - PICTURE_H) / 2 ))
STRIP_TOP=$((PICTURE_TOP + 12))
STRIP_BOTTOM=$((PICTURE_TOP + 595))
PANEL_BOTTOM=$(( WIN_Y + PANEL_TOP + PANEL_H - 1 ))
[ "$STRIP_BOTTOM" -gt "$PANEL_BOTTOM" ] && STRIP_BOTTOM=$PANEL_BOTTOM
STRIP_LAST=18
WIDE_LAST=67
# Columns just past the panel's opaque part that may hold its soft edge.
EDGE=4
# Button i: a 125 x 125 cell at (13, 19 + 99 i); its picture, scaled to factor * size, at the
# cell's left, centred vertically. Measured along the cell's middle row.
CELL_LEFT=13
CELL_TOP=() BUTTON_ROW=()
for i in 0 1 2 3 4 5; do CELL_TOP[i]=$((WIN_Y + 19 + 99 * i)) BUTTON_ROW[i]=$((WIN_Y + 19 + 99 * i + 62)); done
# Inside the picture at any factor and inside the panel.
BUTTON_X=40
# The hint bubble: 208 x 38 at (143, cell top + 43); its text 209 x 17, 8 rows lower.
BUBBLE_LEFT=143
BUBBLE_RIGHT=350
BUBBLE_TOP=()
for i in 0 1 2 3 4 5; do BUBBLE_TOP[i]=$((CELL_TOP[i] + 43)); done
# Off the window altogether.
AWAY_X=900
AWAY_Y=540
# Sizes in pixels: the pictures are 100 x 100; default factors 0.7, 0.8 (neighbour), 1.0.
PICTURE=100
W_REST=70
W_NEIGHBOUR=80
W_HOVER=100
W_TOLERANCE=3
# The longest a change may take before a check calls it missing. Only a failing run waits
# that long; the checks of how soon something happens have bounds of their own.
WAIT_MS=10000
# The pictures' colours, one per button, far from the panel's and from each other.
COLOURS=("255 0 0" "0 255 0" "0 0 255" "255 255 0" "255 0 255" "0 255 255")

# --- screenshots ------------------------------------------------------------------------
# A shot is the screen's left 360 columns, all rows, as raw RGB: the window plus some
# background to its right (column 359) and above and below it.
SHOT_W=360
shot_number=0
SHOT=""
shoot() {
  shot_number=$((shot_number + 1))
  SHOT=$(printf '%s/%03d-%s.rgb' "$out" "$shot_number" "$1")
  import -window root -crop "${SHOT_W}x${SCREEN_H}+0+0" -depth 8 "rgb:$SHOT"
  analyse
}
# A failure keeps the screenshots as PNG files: in $out itself, or (after start_in_session)
# in the folder named by the variable given there, when that is set.
shots_keep_var=""
xs_on_fail() {
  local dest=$out f
  if [ -n "$shots_keep_var" ]; then
    dest=${!shots_keep_var:-}
    [ -n "$dest" ] || return 0
    mkdir -p "$dest"
  fi
  for f in "$out"/*.rgb; do
    [ -e "$f" ] || continue
    convert -size "${SHOT_W}x${SCREEN_H}" -depth 8 "rgb:$f" "$dest/$(basename "${f%.rgb}").png" && rm -f "$f"
  done
  echo "$case: screenshots kept in $dest"
}
finish() {
  if [ "${DOCK_KEEP_SHOTS:-0}" = 1 ]; then
    xs_on_fail
  else
    rm -rf "$out"
  fi
  echo "$case: passed"
}

# A shot is read for the rows the checks look at: the runs of like pixels across the window,
# as "start-end:class:rrggbb" (the colour of the run's first pixel), in RUNS[row]. Classes:
# b the background (within 24 of the shot's column 359 on every channel), 0..5 the colour of
# that button's picture (within 60), d dark (below 80 on every channel: text), o anything
# else. Also the first and last row of the window that is not background on the strip's
# middle column: COLUMN_FIRST, COLUMN_LAST.
declare -A RUNS=()
COLUMN_FIRST=-1
COLUMN_LAST=-1
ANALYSED_ROWS=""
# analyse_rows FIRST LAST [ROW...]: reads rows FIRST..LAST of the shot, keeps the runs of
# the ROWs named (all of them when none is); the column too with SCAN_COLUMN=1.
SCAN_COLUMN=0
analyse_rows() {
  local first=$1 last=$2 y runs colours
  shift 2
  colours=$(printf '%s,' "${COLOURS[@]}")
  while read -r y runs; do
    if [ "$y" = column ]; then
      read -r COLUMN_FIRST COLUMN_LAST <<<"$runs"
    else
      RUNS[$y]=$runs
    fi
  done < <(od -An -tu1 -v -w$((SHOT_W * 3)) -j $((first * SHOT_W * 3)) -N $(((last - first + 1) * SHOT_W * 3)) "$SHOT" |
    awk -v first="$first" -v rows="$*" -v colours="${colours%,}" -v width="$WIN_W" -v column=$((STRIP_LAST / 2)) -v scan="$SCAN_COLUMN" '
    function near(r, g, b, R, G, B, t) { return (r-R)^2 <= t*t && (g-G)^2 <= t*t && (b-B)^2 <= t*t }
    function hex_at(x) { return sprintf("%02x%02x%02x", $(3*x+1), $(3*x+2), $(3*x+3)) }
    function class_of(x,   r, g, b, k) {
      r = $(3*x+1); g = $(3*x+2); b = $(3*x+3)
      if (near(r, g, b, br, bg, bb, 24)) return "b"
      for (k = 0; k < nc; k++) if (near(r, g, b, cr[k], cg[k], cb[k], 60)) return k
      if (r < 80 && g < 80 && b < 80) return "d"
      return "o"
    }
    BEGIN {
      n = split(rows, R, " "); for (i = 1; i <= n; i++) wanted[R[i]] = 1
      nc = split(colours, C, ","); for (k = 0; k < nc; k++) { split(C[k+1], t, " "); cr[k] = t[1]; cg[k] = t[2]; cb[k] = t[3] }
      lo = -1; hi = -1
    }
    { y = first + NR - 1; br = $(NF-2); bg = $(NF-1); bb = $NF
      if (class_of(column) != "b") { if (lo < 0) lo = y; hi = y }
      if (n > 0 && !(y in wanted)) next
      s = ""; start = 0; prev = class_of(0); at = hex_at(0)
      for (x = 1; x < width; x++) {
        k = class_of(x)
        if (k != prev) { s = s " " start "-" (x-1) ":" prev ":" at; start = x; prev = k; at = hex_at(x) }
      }
      print y, substr(s " " start "-" (width-1) ":" prev ":" at, 2)
    }
    END { if (scan) print "column", lo, hi }')
}
# The rows every shot is read for: the sample rows and three rows through every place a
# bubble can take.
analyse() {
  if [ -z "$ANALYSED_ROWS" ]; then
    local i top
    ANALYSED_ROWS=$({
      echo "${SAMPLE_ROWS[@]}"
      for i in 0 1 2 3 4 5; do top=${BUBBLE_TOP[i]}; echo $((top + 3)) $((top + 19)) $((top + 34)); done
    } | xargs -n1 | sort -nu | xargs)
  fi
  RUNS=()
  SCAN_COLUMN=1 analyse_rows "$WIN_Y" $((WIN_Y + WIN_H - 1)) $ANALYSED_ROWS
}

# Over the runs of `row` from column x0 to x1 (clipped): the runs there, for messages.
describe() {
  local y=$1 x0=$2 x1=$3 run s e k c out=""
  for run in ${RUNS[$y]}; do
    IFS=- read -r s e <<<"${run%%:*}"
    k=${run#*:}; c=${k#*:}; k=${k%%:*}
    [ "$e" -lt "$x0" ] || [ "$s" -gt "$x1" ] && continue
    [ "$s" -lt "$x0" ] && s=$x0
    [ "$e" -gt "$x1" ] && e=$x1
    [ "$k" = b ] && c=background
    out+=" $s-$e:$c"
  done
  echo "row $y:${out}"
}
# The last column of the non-background stretch that begins at x0 (x0 - 1 when x0 is
# background), and the first non-background column from `from` on (-1 for none).
EXTENT=0
STRAY=-1
extent() {
  local y=$1 x0=$2 from=$3 run s e k
  EXTENT=$((x0 - 1))
  STRAY=-1
  for run in ${RUNS[$y]}; do
    IFS=- read -r s e <<<"${run%%:*}"
    k=${run#*:}; k=${k%%:*}
    [ "$e" -lt "$x0" ] && continue
    if [ "$k" != b ] && [ "$EXTENT" -eq $((s - 1 > x0 - 1 ? s - 1 : x0 - 1)) ]; then EXTENT=$e; fi
    if [ "$k" != b ] && [ "$e" -ge "$from" ] && [ "$STRAY" -lt 0 ]; then STRAY=$((s > from ? s : from)); fi
  done
  return 0
}
# The longest run of class `k`: RUN_LENGTH, RUN_START.
RUN_LENGTH=0
RUN_START=-1
longest_run() {
  local y=$1 want=$2 run s e k
  RUN_LENGTH=0
  RUN_START=-1
  for run in ${RUNS[$y]}; do
    IFS=- read -r s e <<<"${run%%:*}"
    k=${run#*:}; k=${k%%:*}
    [ "$k" = "$want" ] && [ $((e - s + 1)) -gt "$RUN_LENGTH" ] && { RUN_LENGTH=$((e - s + 1)); RUN_START=$s; }
  done
  return 0
}
# Dark pixels of `row` within x0..x1: DARK_COUNT, DARK_LEFT, DARK_RIGHT.
dark_in() {
  local y=$1 x0=$2 x1=$3 run s e k
  for run in ${RUNS[$y]}; do
    IFS=- read -r s e <<<"${run%%:*}"
    k=${run#*:}; k=${k%%:*}
    [ "$k" = d ] || continue
    [ "$s" -lt "$x0" ] && s=$x0
    [ "$e" -gt "$x1" ] && e=$x1
    [ "$e" -ge "$s" ] || continue
    DARK_COUNT=$((DARK_COUNT + e - s + 1))
    [ "$s" -lt "$DARK_LEFT" ] && DARK_LEFT=$s
    [ "$e" -gt "$DARK_RIGHT" ] && DARK_RIGHT=$e
  done
  return 0
}

# --- what the screen shows --------------------------------------------------------------
# Each check looks at the current shot, returns 0 when it holds and leaves what it saw in
# `seen`.
seen=""

# Sample rows: through every cell, above every place a bubble's text can take, and the
# strip's ends.
SAMPLE_ROWS=($((STRIP_TOP + 10)) $((STRIP_BOTTOM - 10)))
for i in 0 1 2 3 4 5; do SAMPLE_ROWS+=("${BUTTON_ROW[i]}" $((BUBBLE_TOP[i] + 3))); done

# Only the panel, out to column `last` (up to EDGE more for its soft edge), on the sample rows.
panel_look() {
  local last=$1 what=$2 y
  for y in "${SAMPLE_ROWS[@]}"; do
    extent "$y" 0 $((last + EDGE + 1))
    if [ "$EXTENT" -lt "$last" ] || [ "$EXTENT" -gt $((last + EDGE)) ] || [ "$STRAY" -ge 0 ]; then
      seen="not the $what: $(describe "$y" 0 $((WIN_W - 1)))"
      return 1
    fi
  done
  seen="the $what"
}
collapsed_look() { panel_look "$STRIP_LAST" "collapsed strip (panel to column $STRIP_LAST)"; }
wide_look() { panel_look "$WIDE_LAST" "wide panel (to column $WIDE_LAST)"; }

# The strip's first and last rows on its middle column, and nothing above or below it there.
strip_rows() {
  seen="column $((STRIP_LAST / 2)) is not background from row $COLUMN_FIRST to row $COLUMN_LAST"
  [ $((COLUMN_FIRST - STRIP_TOP)) -ge -2 ] && [ $((COLUMN_FIRST - STRIP_TOP)) -le 2 ] &&
    [ $((COLUMN_LAST - STRIP_BOTTOM)) -ge -2 ] && [ $((COLUMN_LAST - STRIP_BOTTOM)) -le 2 ]
}

# The width of every button's picture along its middle row: WIDTHS[0..5].
WIDTHS=()
measure_widths() {
  local i
  for i in 0 1 2 3 4 5; do
    longest_run "${BUTTON_ROW[i]}" "$i"
    WIDTHS[i]=$RUN_LENGTH
    # A picture not at the cell's left is not where the button draws it.
    if [ "$RUN_LENGTH" -gt 0 ] && [ $((RUN_START - CELL_LEFT)) -gt 1 -o $((CELL_LEFT - RUN_START)) -gt 1 ]; then
      WIDTHS[i]="$RUN_LENGTH@x$RUN_START"
    fi
  done
}
# Every width as the magnification around button `h` wants it (-1: nothing hovered, all at rest).
zoom_is() {
  local h=$1 i want ok=0
  measure_widths
  for i in 0 1 2 3 4 5; do
    want=$W_REST
    [ "$i" -eq "$h" ] && want=$W_HOVER
    [ "$h" -ge 0 ] && [ $((i - h)) -eq 1 -o $((h - i)) -eq 1 ] && want=$W_NEIGHBOUR
    near_width "${WIDTHS[i]}" "$want" || ok=1
  done
  seen="picture widths ${WIDTHS[*]} for buttons 0..5"
  return $ok
}
near_width() { [[ $1 =~ ^[0-9]+$ ]] && [ $(($1 - $2)) -le $W_TOLERANCE ] && [ $(($2 - $1)) -le $W_TOLERANCE ]; }

# BUBBLE[i]: "shown", "none", or what stands in bubble i's place otherwise.
BUBBLE=()
look_at_bubble() {
  local i=$1 top y
  top=${BUBBLE_TOP[i]}
  # Above the text the bubble's own picture fills the row, save its ends.
  extent $((top + 3)) $((BUBBLE_LEFT + 10)) 0
  if [ "$EXTENT" -ge $((BUBBLE_RIGHT - 10)) ]; then
    # Its text: dark, centred in the 209 columns from BUBBLE_LEFT.
    DARK_COUNT=0 DARK_LEFT=9999 DARK_RIGHT=-1
    analyse_rows $((top + 8)) $((top + 24))
    for y in $(seq $((top + 8)) $((top + 24))); do dark_in "$y" "$BUBBLE_LEFT" $((BUBBLE_LEFT + 208)); done
    local centre2=$((DARK_LEFT + DARK_RIGHT)) want2=$((2 * BUBBLE_LEFT + 208))
    if [ "$DARK_COUNT" -ge 20 ] && [ $((centre2 - want2)) -le 16 ] && [ $((want2 - centre2)) -le 16 ]; then
      BUBBLE[i]=shown
    else
      BUBBLE[i]="a bubble whose text is $DARK_COUNT dark pixels in columns $DARK_LEFT..$DARK_RIGHT"
    fi
    return
  fi
  for y in $((top + 3)) $((top + 19)) $((top + 34)); do
    extent "$y" "$BUBBLE_LEFT" "$BUBBLE_LEFT"
    if [ "$STRAY" -ge 0 ]; then
      BUBBLE[i]=$(describe "$y" "$BUBBLE_LEFT" $((WIN_W - 1)))
      return
    fi
  done
  BUBBLE[i]=none
}
bubbles_seen() {
  local i
  for i in 0 1 2 3 4 5; do look_at_bubble "$i"; done
}
# Zoomed around `h` with the bubble beside it (or, with "no-bubble", beside no button).
zoomed_with_bubble() {
  local h=$1 i
  zoom_is "$h" || return 1
  bubbles_seen
  for i in 0 1 2 3 4 5; do
    if [ "$i" -eq "$h" ] && [ "${2:-}" != no-bubble ]; then
      [ "${BUBBLE[i]}" = shown ] || { seen="$seen; beside button $i: ${BUBBLE[i]}"; return 1; }
    else
      [ "${BUBBLE[i]}" = none ] || { seen="$seen; beside button $i: ${BUBBLE[i]}"; return 1; }
    fi
  done
  seen="$seen; bubble only beside button $h"
}
# No button and no bubble shown.
hidden() {
  local i
  measure_widths
  bubbles_seen
  for i in 0 1 2 3 4 5; do
    [ "${WIDTHS[i]}" = 0 ] || { seen="picture widths ${WIDTHS[*]} for buttons 0..5"; return 1; }
    [ "${BUBBLE[i]}" = none ] || { seen="beside button $i: ${BUBBLE[i]}"; return 1; }
  done
}
# Buttons shown at all: each picture's colour somewhere on its row.
buttons_shown() {
  measure_widths
  seen="picture widths ${WIDTHS[*]} for buttons 0..5"
  local i
  for i in 0 1 2 3 4 5; do [[ ${WIDTHS[i]} =~ ^[1-9] ]] || return 1; done
}

# poll TIMEOUT_MS LABEL CHECK [args]: shoots until CHECK holds; 1 when the time ran out.
poll() {
  local bound=$1 label=$2 started
  shift 2
  started=$(xs_now_ms)
  while :; do
    shoot "$label"
    "$@" && return 0
    [ $(( $(xs_now_ms) - started )) -lt "$bound" ] || return 1
  done
}

# settle SINCE BOUND_MS LIMIT_MS LABEL GONE CHECK [args]: shoots until CHECK holds, for shots
# begun up to LIMIT_MS after SINCE (1 when none held). A shot begun later than BOUND_MS after
# it where GONE does not hold fails: what GONE looks for had to go by then, and the shot saw
# the screen after that moment however long it took.
settle() {
  local since=$1 bound=$2 limit=$3 label=$4 gone=$5 begun
  shift 5
  while :; do
    begun=$(( $(xs_now_ms) - since ))
    shoot "$label"
    "$@" && return 0
    if [ "$begun" -gt "$bound" ]; then
      "$gone" || xs_fail "$label: a shot begun $begun ms after the move still shows $seen"
    fi
    [ "$begun" -le "$limit" ] || return 1
  done
}

# --- staging ------------------------------------------------------------------------------
make_pictures() {
  local i
  for i in 0 1 2 3 4 5; do
    read -r r g b <<<"${COLOURS[$i]}"
    convert -size "${PICTURE}x${PICTURE}" "xc:rgb($r,$g,$b)" "$xs_folder/picture/button$i.png"
  done
}
# write_config STEPS2 HINT0..HINT5 -- COMMAND0..COMMAND5: the settings file as the dock
# writes it, pictures button<i>.png; button 2 zooms in STEPS2 steps.
write_config() {
  local steps2=$1 i steps
  shift
  local hints=("${@:1:6}") commands=("${@:8:6}")
  for i in 0 1 2 3 4 5; do
    steps=20
    [ "$i" -eq 2 ] && steps=$steps2
    printf '[button%d]\nNormal_state=0.699999988079071\nElevated_state=0.800000011920929\nRaised_state=1\n' "$i"
    printf 'Effect_count_step=%d\nInterpolation_Style=8\nPicture=button%d.png\nCommand=%s\nHint=%s\n' \
      "$steps" "$i" "${commands[$i]}" "${hints[$i]}"
    if [ "$i" -lt 5 ]; then echo; fi
  done >"$xs_folder/config.ini"
  printf '\n[dock]\nReserve_space=1\nKeys=1\n' >>"$xs_folder/config.ini"
  cp "$xs_folder/config.ini" "$xs_work/config.written"
}
HINTS=("Hint 0" "Hint 1" "Hint 2" "Hint 3" "Hint 4" "")
NO_COMMANDS=("" "" "" "" "" "")

start() {
  xs_begin "$case"
  xs_stage "$exe"
}
# start_in_session KEEP_VAR: start, with the screenshots in the session's temporary folder;
# a failure keeps them in the folder the environment variable KEEP_VAR names, if any.
start_in_session() {
  start
  out="$xs_work/shots"
  mkdir -p "$out"
  shots_keep_var=$1
}
run_dock() {
  xs_start_x
  xs_start_compositor
  xs_start_dock
}
move() { xdotool mousemove "$1" "$2"; }
# Onto the strip, then (once the buttons show) onto button `h`, until its zoom ended.
hover_button() {
  local h=$1
  move $((STRIP_LAST / 2)) "${BUTTON_ROW[h]}"
  poll "$WAIT_MS" expanded buttons_shown || xs_fail "the mouse on the strip did not show the buttons: $seen"
  move "$BUTTON_X" "${BUTTON_ROW[h]}"
  poll "$WAIT_MS" "zoom-$h" zoom_is "$h" || xs_fail "hovering button $h did not magnify it: $seen"
}


# --- the settings editor ------------------------------------------------------------------
# Its client area (481 x 563, no frame without a window manager) and its controls there.
ED_W=481
ED_H=563
ED_LIST_X=$((312 + 40)) ED_LIST_Y0=$((56 + 2 + 6)) ED_ITEM_H=13
ED_NORMAL=(40 362) ED_ELEVATED=(120 362) ED_RAISED=(208 362) ED_STEPS=(40 410)
ED_COMMAND=(150 460)
ED_STYLE=(104 400 201 21)
ED_SCROLL=(9 57 296 264)
ED_LOAD=(356 334)
ED_OK=(357 543)
ED_CANCEL=(437 543)
EDITOR=""
ED_X=0
ED_Y=0
# The dock's visible window titled $1, if any.
dock_window_named() { xdotool search --all --onlyvisible --pid "$xs_dock_pid" --name "^$1\$" 2>/dev/null | head -n1 || true; }
# wait_for MESSAGE CHECK [args]: runs CHECK every 0.1 s until it holds; fails with MESSAGE
# after WAIT_MS.
wait_for() {
  local message=$1 started
  shift
  started=$(xs_now_ms)
  until "$@"; do
    [ $(( $(xs_now_ms) - started )) -lt "$WAIT_MS" ] || xs_fail "$message"
    sleep 0.1
  done
}
# Waits for it: its id in FOUND.
FOUND=""
found_window_named() { FOUND=$(dock_window_named "$1"); [ -n "$FOUND" ]; }
no_window_named() { [ -z "$(dock_window_named "$1")" ]; }
wait_window_named() { wait_for "$2 opened no window titled $1" found_window_named "$1"; }
# Right click on the strip, "Option..." (the first item): waits for the window "Viewer".
open_editor() {
  move $((STRIP_LAST / 2)) "${BUTTON_ROW[0]}"
  xdotool click 3
  sleep 0.5
  xdotool key Down Return
  wait_window_named Viewer '"Option..."'
  EDITOR=$FOUND
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$EDITOR")"
  [ "$WIDTH" -eq "$ED_W" ] && [ "$HEIGHT" -eq "$ED_H" ] || xs_fail "the dialog is $WIDTH x $HEIGHT, not $ED_W x $ED_H"
  ED_X=$X
  ED_Y=$Y
  # Centred on the screen.
  [ $((2 * X + WIDTH - 1920)) -le 2 ] && [ $((1920 - 2 * X - WIDTH)) -le 2 ] || xs_fail "the dialog is not centred: left $X"
  xdotool windowfocus --sync "$EDITOR" 2>/dev/null || true
  sleep 0.3
}
ed_click() { xdotool mousemove $((ED_X + $1)) $((ED_Y + $2)) click 1; sleep 0.2; }
# The text of the edit box at client (x, y), through the clipboard.
ed_read() {
  ed_click "$1" "$2"
  xdotool key ctrl+a ctrl+c
  sleep 0.3
  xclip -selection clipboard -o 2>/dev/null || true
}
ed_type() {
  ed_click "$1" "$2"
  xdotool key ctrl+a
  xdotool type --delay 30 "$3"
  sleep 0.3
}
ed_select_item() { ed_click "$ED_LIST_X" $((ED_LIST_Y0 + $1 * ED_ITEM_H)); }
ed_wait_closed() { wait_for "the dialog did not close after $1" no_window_named Viewer; }
# A part of the screen as raw RGB in file $1: grab FILE X Y W H.
grab() { import -window root -crop "${4}x${5}+$(($2))+$(($3))" -depth 8 "rgb:$1"; }
# The colour of pixel (x, y) of a raw RGB file $1 that is w wide: "r g b".
pixel_of() { od -An -tu1 -j $(( ($3 * $4 + $2) * 3 )) -N 3 "$1" | xargs; }
end_dock() {
  kill -TERM "$xs_dock_pid"
  xs_wait_dock_end 5000
  [ "$xs_dock_status" -eq 0 ] || xs_fail "SIGTERM ended the dock with status $xs_dock_status"
}
unchanged_config() {
  diff -u "$xs_work/config.written" "$xs_folder/config.ini" || xs_fail "config.ini changed after $1"
}
