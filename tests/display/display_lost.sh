#!/usr/bin/env bash
# Starts a private Xvfb, runs the probe on it, kills the server and reports the probe's
# exit status in $DIR/status. Usage: display_lost.sh PROBE DIR
set -u
PROBE=$1
DIR=$2
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$DIR/display" </dev/null >/dev/null 2>&1 &
XVFB=$!
for _ in $(seq 100); do [ -s "$DIR/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$DIR/display")" QT_QPA_PLATFORM=xcb "$PROBE" "$DIR/log" </dev/null >"$DIR/probe.out" 2>&1 &
PROBE_PID=$!
for _ in $(seq 100); do grep -q ready "$DIR/log" 2>/dev/null && break; sleep 0.1; done
sleep 0.3
kill "$XVFB"
wait "$XVFB" 2>/dev/null
for _ in $(seq 100); do kill -0 "$PROBE_PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$PROBE_PID" 2>/dev/null; then kill -9 "$PROBE_PID"; fi
wait "$PROBE_PID"
echo $? >"$DIR/status"
