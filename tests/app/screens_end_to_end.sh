#!/usr/bin/env bash
# The real dock while the screens change under it, on an Xvfb with RandR and no window
# manager (the script sets the root's work area itself, as a window manager would).
#   screens_end_to_end.sh <dock executable>
# In order, each on the dock's 353 x 652 window, re-placed within a second of the change:
#   1. its monitor becomes 960 x 800 (this Xvfb cannot change its framebuffer's size, so the
#      monitor is redefined with `xrandr --setmonitor`) beside a second, primary monitor:
#      the left edge of its own monitor, centred in its height;
#   2. a panel 48 pixels wide appears on the left (a window with a strut, the root's
#      _NET_WORKAREA): the dock moves to the right of it;
#   3. a storm of ten work-area changes in under a second: one move, at the end;
#   4. its monitor is unplugged: the left edge of the primary monitor.
set -euo pipefail
exe=$1
bound_ms=1000
WIN_W=353
WIN_H=652

. "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
for tool in xrandr xprop xev xmessage; do
  command -v $tool >/dev/null || { echo "screens: missing $tool (scripts/packages.sh installs it)"; exit 1; }
done
xs_begin screens
xs_stage "$exe"
xs_no_applications
xs_start_x +extension RANDR
xrandr --listmonitors >/dev/null 2>&1 || xs_fail "the X server has no RandR"
xs_start_dock
xdotool mousemove 1900 1070  # away from the dock, which stays collapsed

position() {
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$xs_dock_window")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# Waits until the dock's window is at X Y (at its size), at most bound_ms from now.
expect_at() {
  local x=$1 y=$2 what=$3 started now pos
  started=$(xs_now_ms)
  while :; do
    pos=$(position)
    now=$(xs_now_ms)
    if [ "$pos" = "$x $y $WIN_W $WIN_H" ]; then
      echo "$what: at $x,$y after $(( now - started )) ms"
      return 0
    fi
    [ $(( now - started )) -gt "$bound_ms" ] && xs_fail "$what: the dock is at $pos, expected $x $y $WIN_W $WIN_H"
    sleep 0.02
  done
}

expect_at 0 $(( (1080 - WIN_H) / 2 )) "start"

# 1. A monitor of its own, 960 x 800, and a primary one beside it that owns the output.
xrandr --setmonitor left 960/254x800/212+0+0 none
xrandr --setmonitor '*right' 960/254x1080/286+960+0 screen
expect_at 0 $(( (800 - WIN_H) / 2 )) "its monitor 960 x 800"

# 2. A panel on the left: a dock-type window with a strut, and the work area it leaves.
xmessage -geometry 48x1080+0+0 -title test-panel panel >/dev/null 2>&1 &
panel_pid=$!
xs_track $panel_pid
panel=$(timeout 10 xdotool search --sync --name '^test-panel$' 2>/dev/null | head -n1) || true
[ -n "$panel" ] || xs_fail "the panel window did not appear"
xprop -id "$panel" -f _NET_WM_WINDOW_TYPE 32a -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DOCK
xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL 48,0,0,0,0,1079,0,0,0,0,0,0
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA 48,0,1872,1080
expect_at 48 $(( (800 - WIN_H) / 2 )) "a panel on the left"

# 3. The panel changes its width ten times in under a second; the dock's moves are counted
#    from the X server's ConfigureNotify events for its window.
xev -id "$xs_dock_window" -event structure >"$xs_work/xev.log" 2>&1 &
xev_pid=$!
xs_track $xev_pid
sleep 0.3
# The burst is one only while no gap between its changes reaches the dock's settle time.
last=$(xs_now_ms)
widest=0
for width in 60 72 84 96 108 120 132 144 156 100; do
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA $width,0,$(( 1920 - width )),1080
  now=$(xs_now_ms)
  [ $(( now - last )) -gt $widest ] && widest=$(( now - last ))
  last=$now
  sleep 0.03
done
expect_at 100 $(( (800 - WIN_H) / 2 )) "a storm of work-area changes"
sleep 0.5
moves=$(grep -c '^ConfigureNotify' "$xs_work/xev.log" || true)
echo "a storm of work-area changes (at most $widest ms apart): $moves move(s) of the dock"
if [ "$widest" -ge 250 ]; then
  # Changes that far apart are bursts of their own; the count says nothing then.
  echo "a storm of work-area changes: not judged, the machine set them up to $widest ms apart"
else
  [ "$moves" -eq 1 ] || { cat "$xs_work/xev.log"; xs_fail "the dock moved $moves times during the storm, expected once"; }
fi

# 4. Its monitor unplugged: to the primary one, right of the panel's strip there (none).
xrandr --delmonitor left
expect_at 960 $(( (1080 - WIN_H) / 2 )) "its monitor unplugged"

kill -0 "$xs_dock_pid" 2>/dev/null || xs_fail "the dock ended"
echo "1 passed, 0 failed"
