#!/usr/bin/env bash
# One dock per settings folder, as real processes on a private Xvfb: a second start on the
# same folder tells the first one's process and ends with status 0, its settings untouched;
# a dock on another folder runs beside it; a killed dock leaves no lock that blocks the next
# start; a read-only folder is locked in the runtime folder.
#   single_instance.sh <dock executable>
set -euo pipefail
exe=$1
. "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
xs_begin single-instance
xs_stage "$exe"
printf '[button0]\nHint=kept\n' >"$xs_folder/config.ini"

# stage FOLDER: a copy of the dock with its own settings in FOLDER.
stage() {
  mkdir -p "$1/picture"
  cp "$exe" "$1/dock"
  printf '[button0]\nHint=kept\n' >"$1/config.ini"
}
# start_in FOLDER: starts the dock there and waits for its window: $started.
start_in() {
  LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$1/dock" >>"$xs_work/dock.log" 2>>"$xs_work/dock.err" </dev/null &
  started=$!
  xs_track "$started"
  timeout 20 xdotool search --sync --onlyvisible --pid "$started" >/dev/null 2>&1 ||
    xs_fail "the dock in $1 showed no window"
}
# second_start FOLDER HOLDER: a start on that folder while process HOLDER runs the dock there.
second_start() {
  local before status=0 out err
  before=$(stat -c '%Y %s' "$1/config.ini"; md5sum <"$1/config.ini"; ls -A "$1")
  LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb timeout 20 "$1/dock" >"$xs_work/second.out" 2>"$xs_work/second.err" </dev/null ||
    status=$?
  out=$(cat "$xs_work/second.out") err=$(cat "$xs_work/second.err")
  [ "$status" -eq 0 ] || xs_fail "a second start in $1 ended with status $status (err: $err)"
  [ "$out" = "dock: already running (process $2)" ] || xs_fail "a second start in $1 said '$out' (err: $err)"
  [ -z "$err" ] || xs_fail "a second start in $1 wrote to standard error: $err"
  [ "$(stat -c '%Y %s' "$1/config.ini"; md5sum <"$1/config.ini"; ls -A "$1")" = "$before" ] ||
    xs_fail "a second start in $1 touched its settings"
  kill -0 "$2" 2>/dev/null || xs_fail "the first dock in $1 ended with the second start"
}

xs_start_x
xs_start_dock
first=$xs_dock_pid
second_start "$xs_folder" "$first"
[ -f "$xs_folder/dock.lock" ] || xs_fail "a writable settings folder holds no dock.lock"

# Another settings folder: a dock of its own beside the first.
stage "$xs_work/other"
start_in "$xs_work/other"
other=$started
kill -0 "$first" 2>/dev/null || xs_fail "the first dock ended when a dock on another folder started"
second_start "$xs_work/other" "$other"

# A dock that dies leaves its lock file but no lock.
kill -KILL "$first"
wait "$first" 2>/dev/null || true
xs_dock_pid=""
start_in "$xs_folder"
second_start "$xs_folder" "$started"

# A read-only folder (it holds config.ini, so it is the settings folder): the runtime folder
# holds the lock.
stage "$xs_work/read-only"
chmod a-w "$xs_work/read-only"
start_in "$xs_work/read-only"
second_start "$xs_work/read-only" "$started"
[ ! -e "$xs_work/read-only/dock.lock" ] || xs_fail "a lock file was made in the read-only folder"
ls "$XDG_RUNTIME_DIR"/dock-*.lock >/dev/null 2>&1 || xs_fail "no lock file in the runtime folder $XDG_RUNTIME_DIR"
echo "single instance: passed"
