#!/usr/bin/env bash
# The real dock started on settings files no person would write, on a private Xvfb: it
# comes up, keeps every byte it does not own (all but the keys of its six sections) as it
# was, and a SIGTERM ends it. The times to the mapped window and to the end are printed;
# the bounds here are generous so that a loaded machine stays green (the program's own
# goal, a second each, is a measurement, not a check).
#   hostile_settings.sh <dock executable> <default config.ini> <case>
# Cases: big (50 MB), garbage (random bytes around the dock's sections), garbage-only
# (random bytes and nothing of the dock's), nul (NUL bytes in lines of others and in the
# dock's sections), utf16 (UTF-16 with a byte-order mark, text of many scripts, a lone
# surrogate), line-ends (CR LF, LF and lone CR mixed), sections (10,000 sections).
# The dock's own sections, where a file has them, hold what it writes, so the whole file
# must come back byte for byte; without them the file must come back with them appended.
set -euo pipefail
exe=$1
default=$2
case=$3
start_bound_ms=5000
end_bound_ms=5000

. "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
xs_begin "$case"
xs_stage "$exe"
file="$xs_folder/config.ini"

# Reproducible random bytes: a keyed stream over zeros.
random_bytes() {
  head -c "$1" < <(openssl enc -aes-128-ctr -nosalt -K "$(printf '%032x' "$2")" -iv "$(printf '%032d' 0)" -in /dev/zero 2>/dev/null)
}
# N sections of another program, each with a key of W bytes.
other_sections() {
  awk -v n="$1" -v w="$2" -v from="${3:-0}" 'BEGIN {
    v = sprintf("%" w "s", ""); gsub(/ /, "v", v)
    for (i = from; i < from + n; i++) printf "[other %d]\nkey %d=%s\n; a note\n\n", i, i, v }'
}

appended=0
case $case in
  big)
    { other_sections 120000 190; cat "$default"; echo; other_sections 120000 190 120000; } >"$file"
    ;;
  garbage)
    { random_bytes 1000000 1; printf '\n'; cat "$default"; random_bytes 1000000 2; } >"$file"
    ;;
  garbage-only)
    random_bytes 1000000 3 >"$file"
    appended=1
    ;;
  nul)
    {
      printf '[other]\nna\0me=va\0lue\n\0\0\0\n'
      sed -e '/^Hint=$/a ; a note of the user\x00 with a NUL' -e '/^\[button2\]$/a own\x00key=kept' "$default"
      printf '[\0]\nx=\0\n'
    } >"$file"
    ;;
  utf16)
    {
      printf '; Grüße, Привет, 日本語, 🙂\r\n[другой]\r\nключ=значение\r\n'
      sed 's/$/\r/' "$default"
      printf '[other]\r\nname=Ελληνικά\r\n'
    } | iconv -f UTF-8 -t UTF-16LE >"$xs_work/body"
    # A lone high surrogate in a comment of the last section.
    { printf '\xff\xfe'; cat "$xs_work/body"; printf ';\0\x00\xd8\r\0\n\0'; } >"$file"
    ;;
  line-ends)
    {
      printf '[other]\rkey=lone CR\rnext=line\r\n[more]\r\nx=1\n'
      awk 'NR % 3 == 0 { printf "%s\r\n", $0; next } { print }' "$default"
      printf '[tail]\ry=2\r'
    } >"$file"
    ;;
  sections)
    { other_sections 5000 10; cat "$default"; echo; other_sections 5000 10 5000; } >"$file"
    ;;
  *) echo "unknown case $case"; exit 2 ;;
esac
cp "$file" "$xs_work/config.before"
size=$(stat -c %s "$file")

xs_start_x
started=$(xs_now_ms)
LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$xs_folder/dock" >"$xs_work/dock.log" 2>"$xs_work/dock.err" </dev/null &
xs_dock_pid=$!
until xs_dock_window=$(xdotool search --onlyvisible --pid "$xs_dock_pid" 2>/dev/null | head -n1) && [ -n "$xs_dock_window" ]; do
  kill -0 "$xs_dock_pid" 2>/dev/null || xs_fail "the dock ended before its window appeared"
  [ $(( $(xs_now_ms) - started )) -lt $((start_bound_ms * 4)) ] || xs_fail "no window after $((start_bound_ms * 4)) ms"
  sleep 0.01
done
first=$(( $(xs_now_ms) - started ))
sleep 0.5
kill -0 "$xs_dock_pid" 2>/dev/null || xs_fail "the dock ended after its window appeared"
ending=$(xs_now_ms)
kill -TERM "$xs_dock_pid"
xs_wait_dock_end $((end_bound_ms * 4))
ended=$(( $(xs_now_ms) - ending ))
echo "$case: a $size-byte settings file: window mapped after $first ms, ended $ended ms after SIGTERM (status $xs_dock_status)"
[ "$xs_dock_status" -eq 0 ] || xs_fail "the dock ended with status $xs_dock_status"
[ "$first" -le "$start_bound_ms" ] || xs_fail "the window took $first ms to appear"
[ "$ended" -le "$end_bound_ms" ] || xs_fail "the ending took $ended ms"

if [ "$appended" -eq 0 ]; then
  cmp "$xs_work/config.before" "$file" || xs_fail "config.ini changed ($(stat -c %s "$file") bytes, $size before)"
else
  cmp -n "$size" "$xs_work/config.before" "$file" || xs_fail "the bytes that were in config.ini changed"
  tail -c +$((size + 1)) "$file" | sed '/./,$!d' >"$xs_work/added"
  diff -u "$default" "$xs_work/added" || xs_fail "what was added to config.ini is not the dock's six sections"
fi
echo "$case: passed"
