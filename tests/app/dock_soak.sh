#!/usr/bin/env bash
# The real dock kept busy for a long while on a private Xvfb with a compositor: hover and
# leave cycles over random buttons driven by xdotool, and now and then the settings editor
# ("Option...", a command retyped, "Ok" and "Cancel" in turn). The cycles do not wait for
# every zoom to end; every 100th one does, and a screenshot shows the button at its largest
# zoom and then the collapsed strip. The memory of the process (VmRSS, and the private
# Anonymous of smaps_rollup) is read after BASELINE cycles and at the end: they may differ
# by at most 1 MB.
#   dock_soak.sh <dock executable> [CYCLES [OPENINGS [BASELINE]]]    (2000 100 200)
# Prints one line of figures: "soak: ...".
set -euo pipefail
exe=$1
cycles=${2:-2000}
openings=${3:-100}
baseline_at=${4:-200}
case=soak
# Some growth is allowed for noise in what the kernel counts, no more.
bound_kb=1024

. "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
. "$(dirname "${BASH_SOURCE[0]}")/launcher_screen.sh"
start_in_session DOCK_SOAK_SHOTS
make_pictures
write_config 20 "${HINTS[@]}" -- "${NO_COMMANDS[@]}"
run_dock
poll "$WAIT_MS" start collapsed_look || xs_fail "before the mouse came: $seen"

RSS_KB=0
ANON_KB=0
read_memory() {
  RSS_KB=$(awk '/^VmRSS:/ { print $2 }' "/proc/$xs_dock_pid/status")
  ANON_KB=$(awk '/^Anonymous:/ { print $2 }' "/proc/$xs_dock_pid/smaps_rollup")
}

RANDOM=7
every=0
[ "$openings" -gt 0 ] && every=$((cycles / openings))
opened=0
last_ok=""
sampled=0
started=$(xs_now_ms)
rss_before=0 anon_before=0
# One xdotool for a run of quick cycles: onto the strip, onto the button for 0 to 190 ms,
# away for long enough that the hover check (every 100 ms) notices.
quick_cycles=()
quick_cycle() {
  local y=${BUTTON_ROW[$1]}
  quick_cycles+=(mousemove $((STRIP_LAST / 2)) "$y" sleep 0.03 mousemove "$BUTTON_X" "$y"
                 sleep "0.$(printf '%02d' $((RANDOM % 20 * 10)))" mousemove "$AWAY_X" "$AWAY_Y" sleep 0.13)
}
flush_cycles() {
  [ ${#quick_cycles[@]} -eq 0 ] || xdotool "${quick_cycles[@]}"
  quick_cycles=()
  kill -0 "$xs_dock_pid" 2>/dev/null || xs_fail "the dock ended during the cycles before $n"
}
for n in $(seq 1 "$cycles"); do
  b=$((RANDOM % 6))
  if [ $((n % 100)) -ne 0 ]; then
    quick_cycle "$b"
    [ $((n % 10)) -eq 0 ] || [ "$n" -eq "$baseline_at" ] || [ "$n" -eq "$cycles" ] && flush_cycles
  else
    flush_cycles
    # A full cycle, judged from the screen.
    hover_button "$b"
    move "$AWAY_X" "$AWAY_Y"
    poll "$WAIT_MS" away collapsed_look || xs_fail "cycle $n: the mouse left, the dock did not collapse: $seen"
    hidden || xs_fail "cycle $n: collapsed, yet $seen"
    rm -f "$out"/*.rgb
    sampled=$((sampled + 1))
  fi
  if [ "$every" -gt 0 ] && [ $((n % every)) -eq 0 ] && [ "$opened" -lt "$openings" ]; then
    flush_cycles
    opened=$((opened + 1))
    open_editor
    ed_type "${ED_COMMAND[@]}" "soak $opened"
    if [ $((opened % 2)) -eq 1 ]; then
      ed_click "${ED_OK[@]}"
      ed_wait_closed Ok
      last_ok="soak $opened"
    else
      ed_click "${ED_CANCEL[@]}"
      ed_wait_closed Cancel
    fi
    move "$AWAY_X" "$AWAY_Y"
    sleep 0.2
  fi
  if [ "$n" -eq "$baseline_at" ]; then
    flush_cycles
    sleep 1
    read_memory
    rss_before=$RSS_KB anon_before=$ANON_KB
  fi
done
flush_cycles
sleep 1
read_memory
elapsed=$(( $(xs_now_ms) - started ))
echo "soak: $cycles hover cycles ($sampled judged from screenshots), $opened editor openings in $((elapsed / 1000)) s;" \
  "VmRSS ${rss_before} kB after $baseline_at cycles, ${RSS_KB} kB at the end ($((RSS_KB - rss_before)) kB);" \
  "Anonymous ${anon_before} kB -> ${ANON_KB} kB ($((ANON_KB - anon_before)) kB)"
[ $((RSS_KB - rss_before)) -le "$bound_kb" ] || xs_fail "VmRSS grew by $((RSS_KB - rss_before)) kB"
[ $((ANON_KB - anon_before)) -le "$bound_kb" ] || xs_fail "private memory grew by $((ANON_KB - anon_before)) kB"

end_dock
if [ -n "$last_ok" ]; then
  awk '/^\[button0\]/{s=1;next} /^\[/{s=0} s' "$xs_folder/config.ini" | grep -qxF "Command=$last_ok" ||
    xs_fail "config.ini does not hold the command of the last \"Ok\" ($last_ok): $(cat "$xs_folder/config.ini")"
fi
echo "$case: passed"
