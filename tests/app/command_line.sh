#!/usr/bin/env bash
# The real executable's command line with no display to connect to: --help and
# --print-config-folder, the start errors (no display, a display that refuses, an unknown
# option) and --autostart on, off and alone, from a folder whose path holds a blank; an entry
# that is a pipe; a path with '%'.
#   command_line.sh <dock executable>
set -euo pipefail
exe=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "command line: $*"; exit 1; }
mkdir "$work/bin" "$work/home"
cp "$exe" "$work/bin/dock"
base_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME HOME="$work/home" QT_QPA_PLATFORM=xcb)
run() { "${base_env[@]}" "$work/bin/dock" "$@"; }

help=$(run --help) || fail "--help ended with status $?"
grep -qF -- "--print-config-folder" <<<"$help" || fail "--help does not tell --print-config-folder"
grep -qF -- "--autostart on|off" <<<"$help" || fail "--help does not tell --autostart"
[ "$(run --print-config-folder)" = "$work/bin/" ] || fail "a writable folder is not the settings folder"
chmod a-w "$work/bin"
[ "$(run --print-config-folder)" = "$work/home/.config/dock/" ] || fail "the user's folder is not the settings folder"
[ ! -e "$work/home/.config" ] || fail "printing the folder made it"

# expect STATUS STDOUT STDERR [VAR=VALUE...] -- ARG...: one run of the dock with those extra
# variables; its status and whole outputs (glob patterns) are as given.
expect() {
  local want_status=$1 want_out=$2 want_err=$3 vars=() status=0
  shift 3
  while [ "$1" != -- ]; do vars+=("$1"); shift; done
  shift
  "${base_env[@]}" "${vars[@]}" "$dock" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  local out err
  out=$(cat "$work/out") err=$(cat "$work/err")
  [ "$status" = "$want_status" ] || fail "dock $*: status $status, not $want_status (out: $out; err: $err)"
  # shellcheck disable=SC2053
  [[ $out == $want_out ]] || fail "dock $*: standard output is \"$out\", not \"$want_out\""
  # shellcheck disable=SC2053
  [[ $err == $want_err ]] || fail "dock $*: standard error is \"$err\", not \"$want_err\""
}
dock="$work/bin/dock"

# --- the start errors, decided before any window code runs ---
# A display number with no server behind it.
free=99
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
expect 1 "" "dock: no display: DISPLAY is not set" --
expect 1 "" "dock: no display: DISPLAY is not set" DISPLAY= --
expect 1 "" "dock: cannot open display ':$free'" DISPLAY=":$free" --
expect 2 "" "dock: unknown option '--bogus'"$'\n'"Usage: dock *" DISPLAY=":$free" -- --bogus
for args in "-platform offscreen" "--helpful" "print-config-folder" "--autostart maybe" "--help --bogus"; do
  # shellcheck disable=SC2086
  expect 2 "" "dock: *"$'\n'"Usage: dock *" DISPLAY=":$free" -- $args
done
[ ! -e "$work/home/.config" ] || fail "a start that ended with an error made the settings folder"

# --- --autostart, from a folder with a blank in its path ---
mkdir "$work/my apps"
cp "$exe" "$work/my apps/dock"
dock="$work/my apps/dock"
conf="$work/conf"
entry="$conf/autostart/dock.desktop"
expect 0 "autostart: off" "" XDG_CONFIG_HOME="$conf" -- --autostart
expect 0 "autostart: off" "" XDG_CONFIG_HOME="$conf" -- --autostart off
expect 0 "autostart: on ($entry starts $dock)" "" XDG_CONFIG_HOME="$conf" -- --autostart on
grep -qxF "Exec=\"$dock\"" "$entry" || fail "the entry's Exec is not the quoted path: $(grep Exec "$entry")"
grep -qxF "X-GNOME-Autostart-enabled=true" "$entry" || fail "the entry does not say it is enabled"
desktop-file-validate "$entry" || fail "the entry is no valid desktop entry"
[ -z "$(find "$conf/autostart" -mindepth 1 ! -name dock.desktop)" ] || fail "writing the entry left other files"
expect 0 "autostart: on ($entry starts $dock)" "" XDG_CONFIG_HOME="$conf" -- --autostart
expect 0 "autostart: on ($entry starts $dock)" "" XDG_CONFIG_HOME="$conf" -- --autostart on
# The desktop's own launcher starts the entry's program: the dock, which finds no display.
if command -v gio >/dev/null; then
  "${base_env[@]}" gio launch "$entry" 2>"$work/launched" || fail "gio could not launch the entry: $(cat "$work/launched")"
  for _ in $(seq 100); do grep -q "dock: no display" "$work/launched" && break; sleep 0.1; done
  grep -q "dock: no display" "$work/launched" || fail "the entry did not start the dock: $(cat "$work/launched")"
fi
expect 0 "autostart: off (removed $entry)" "" XDG_CONFIG_HOME="$conf" -- --autostart off
[ ! -e "$entry" ] || fail "--autostart off left the entry"
home_entry="$work/home/.config/autostart/dock.desktop"  # without XDG_CONFIG_HOME
expect 0 "autostart: on ($home_entry starts $dock)" "" -- --autostart on
expect 0 "autostart: off (removed $home_entry)" "" -- --autostart off
# Another program's entry of the same name: only "on" replaces it.
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other-program\n' >"$entry"
foreign=$(cat "$entry")
expect 0 "autostart: off ($entry belongs to another program)" "" XDG_CONFIG_HOME="$conf" -- --autostart
expect 0 "autostart: off ($entry belongs to another program and stays)" "" XDG_CONFIG_HOME="$conf" -- --autostart off
[ "$(cat "$entry")" = "$foreign" ] || fail "--autostart off changed another program's entry"
expect 0 "autostart: on ($entry starts $dock)" "" XDG_CONFIG_HOME="$conf" -- --autostart on
# An entry the desktop's settings turned off.
sed -i 's/^X-GNOME-Autostart-enabled=true$/X-GNOME-Autostart-enabled=false/' "$entry"
expect 0 "autostart: off ($entry is turned off in the desktop's settings)" "" XDG_CONFIG_HOME="$conf" -- --autostart
# An entry that is a pipe: read at once (not waited on), and someone else's.
rm -f "$entry"
mkfifo "$entry"
status=0
timeout 20 "${base_env[@]}" XDG_CONFIG_HOME="$conf" "$dock" --autostart >"$work/out" 2>&1 </dev/null || status=$?
[ "$status" = 0 ] || fail "--autostart with a pipe as the entry: status $status ($(cat "$work/out"))"
[ "$(cat "$work/out")" = "autostart: off ($entry belongs to another program)" ] || fail "--autostart with a pipe: $(cat "$work/out")"
rm -f "$entry"
# A path the desktop cannot start from an entry ('%'): refused, nothing written.
mkdir "$work/100%"
cp "$exe" "$work/100%/dock"
dock="$work/100%/dock"
expect 1 "" "dock: the desktop cannot start a program whose path holds '%' from an entry: $dock" \
  XDG_CONFIG_HOME="$conf" -- --autostart on
[ ! -e "$entry" ] || fail "--autostart on wrote an entry for a path with '%'"
dock="$work/my apps/dock"
# A configuration home that cannot be made.
: >"$work/not-a-folder"
expect 1 "" "dock: cannot make $work/not-a-folder/autostart*" XDG_CONFIG_HOME="$work/not-a-folder" -- --autostart on
echo "1 passed, 0 failed"
