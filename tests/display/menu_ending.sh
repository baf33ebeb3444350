#!/usr/bin/env bash
# Runs the menu probe on the current display, waits until its menu is open, asks it to end
# with SIGTERM and records its exit status in $DIR/status ("timeout" when it had to be
# killed). Usage: menu_ending.sh PROBE DIR
set -u
PROBE=$1
DIR=$2
"$PROBE" "$DIR/log" </dev/null >"$DIR/probe.out" 2>&1 &
PROBE_PID=$!
for _ in $(seq 100); do grep -q open "$DIR/log" 2>/dev/null && break; sleep 0.1; done
kill -TERM "$PROBE_PID"
# Ending must not wait for anyone: allow two seconds.
for _ in $(seq 20); do kill -0 "$PROBE_PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$PROBE_PID" 2>/dev/null; then
  kill -9 "$PROBE_PID"
  wait "$PROBE_PID"
  echo timeout >"$DIR/status"
  exit 0
fi
wait "$PROBE_PID"
echo $? >"$DIR/status"
