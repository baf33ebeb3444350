#!/usr/bin/env bash
# The real program on its own X display, started with no settings file beside it on a desktop
# without applications (the default settings are written at the start) and ended as a
# session ends it.
#   end_to_end.sh <dock executable> <expected config.ini> [case]
# Cases:
#   sigterm       SIGTERM: the program ends with status 0 and leaves the default settings file.
#   read-only     the program's folder is read-only: SIGTERM ends it promptly with status 0,
#                 the error "Unable to write to <path>" on standard error, no box waiting.
#   display-lost  the X server goes away: the program still leaves the default settings file
#                 (the process ends with status 1, as Qt decides, not by a crash).
#   display-lost-read-only  both: status 1 and the error on standard error.
set -euo pipefail
exe=$1
expected=$2
case=${3:-sigterm}
# Far above the second an ending takes, far below "waits for a person forever".
end_bound_ms=5000

. "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
xs_begin "$case"
xs_stage "$exe"
xs_no_applications
case $case in *read-only) chmod a-w "$xs_folder" ;; esac
xs_start_x
xs_start_dock

started=$(date +%s%N)
if [[ $case == display-lost* ]]; then
  xs_stop_x
else
  kill -TERM "$xs_dock_pid"
fi
xs_wait_dock_end "$end_bound_ms"
status=$xs_dock_status
echo "$case: the dock ended with status $status after $(( ($(date +%s%N) - started) / 1000000 )) ms"

case $case in
  sigterm | display-lost)
    want_status=0
    [ "$case" = display-lost ] && want_status=1
    [ "$status" -eq "$want_status" ] || xs_fail "the dock ended with status $status, expected $want_status"
    [ -f "$xs_folder/config.ini" ] || xs_fail "no config.ini was written"
    diff -u "$expected" "$xs_folder/config.ini" || xs_fail "config.ini differs from the default settings"
    ;;
  read-only | display-lost-read-only)
    want_status=0
    [ "$case" = display-lost-read-only ] && want_status=1
    [ "$status" -eq "$want_status" ] || xs_fail "the dock ended with status $status, expected $want_status"
    grep -qxF "dock: Unable to write to $xs_folder/config.ini" "$xs_work/dock.err" ||
      xs_fail "the error did not reach standard error"
    [ ! -e "$xs_folder/config.ini" ] || xs_fail "config.ini was written into a read-only folder"
    ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac
echo "1 passed, 0 failed"
