# Sourced by the Wayland session tests: a Wayland compositor with XWayland, private to the
# script (its own runtime folder and socket), nested in the script's Xvfb as a window at its
# top-left corner (or headless), and how to reach both of its sides.
#
#   nc_start NAME      NAME: weston-headless, weston, mutter, sway or kwin. Sets and exports
#                      DISPLAY (and XAUTHORITY) for XWayland; sets $nc_outer (the Xvfb's
#                      display, empty when headless), $nc_wayland (the socket's path, for
#                      native clients) and $nc_version. A compositor or XWayland that cannot
#                      run fails the script (1) with the reason and the compositor's log.
#   nc_native ARG...   runs ARG... as a native Wayland client of the compositor
#   nc_stop            ends the compositor, its XWayland and its helpers
#
# Every compositor's processes live in one process group (setsid), which ends with it.
# Needs x_session.sh (xs_begin, xs_start_x) sourced first.

nc_pid=""
nc_outer=""
nc_wayland=""
nc_version=""
nc_name=""
nc_session=""
nc_session_pid=""

nc_cannot_run() {
  echo "$xs_label: $*"
  echo "--- $nc_name's log:"
  cat "$xs_work/compositor.log" 2>/dev/null | tail -40
  exit 1
}

nc_need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$xs_label: missing $tool (scripts/packages.sh installs it)"; exit 1; }
  done
}

# A program the compositor starts with its session, DIR/session.sh: it writes XWayland's
# DISPLAY and XAUTHORITY (which only the compositor knows) and its own id to
# DIR/session.env, runs EXTRA and stays (mutter ends with it) until nc_stop ends it.
nc_session_program() {
  nc_session=$1
  cat >"$nc_session/session.sh" <<EOF
#!/bin/sh
printf 'DISPLAY=%s\nXAUTHORITY=%s\nWAYLAND_DISPLAY=%s\nPID=%s\n' "\$DISPLAY" "\$XAUTHORITY" "\$WAYLAND_DISPLAY" "\$\$" >"$nc_session/session.tmp"
$2
mv "$nc_session/session.tmp" "$nc_session/session.env"
exec sleep 1000000
EOF
  chmod 755 "$nc_session/session.sh"
}

# Waits for the session program's file (bounded), and takes XWayland's display from it.
nc_wait_session() {
  local _ value
  for _ in $(seq 300); do
    [ -s "$nc_session/session.env" ] && break
    kill -0 "$nc_pid" 2>/dev/null || nc_cannot_run "$nc_name ended as it started"
    sleep 0.1
  done
  [ -s "$nc_session/session.env" ] || nc_cannot_run "$nc_name started no session within 30 s"
  value=$(sed -n 's/^DISPLAY=//p' "$nc_session/session.env")
  [ -n "$value" ] || nc_cannot_run "$nc_name started no XWayland"
  export DISPLAY=$value
  value=$(sed -n 's/^XAUTHORITY=//p' "$nc_session/session.env")
  if [ -n "$value" ]; then export XAUTHORITY=$value; else unset XAUTHORITY; fi
  value=$(sed -n 's/^WAYLAND_DISPLAY=//p' "$nc_session/session.env")
  [ -n "$value" ] && nc_wayland="$nc_runtime/$value"
  # The compositor starts it in a session of its own: it is ended by its id.
  nc_session_pid=$(sed -n 's/^PID=//p' "$nc_session/session.env")
}

nc_start_weston() {
  nc_need weston
  local backend=(--backend=headless-backend.so) display="" _
  # The X11 backend draws the output into a window of the Xvfb; the Xvfb's pointer is the seat's.
  [ -n "$nc_outer" ] && backend=(--backend=x11-backend.so --use-pixman)
  DISPLAY=$nc_outer setsid weston "${backend[@]}" --xwayland --socket=dock-wayland --width=1920 --height=1080 \
    --no-config --idle-time=0 --log="$xs_work/compositor.log" </dev/null >"$xs_work/compositor.out" 2>&1 &
  nc_pid=$!
  # weston names XWayland's display in its log as soon as it listens for X clients.
  for _ in $(seq 100); do
    display=$(grep -o 'xserver listening on display :[0-9]*' "$xs_work/compositor.log" 2>/dev/null | grep -o ':[0-9]*$')
    [ -n "$display" ] && break
    kill -0 "$nc_pid" 2>/dev/null || nc_cannot_run "weston ended as it started: $(tail -5 "$xs_work/compositor.out")"
    sleep 0.1
  done
  [ -n "$display" ] || nc_cannot_run "weston started no XWayland within 10 s"
  [ -S "$nc_runtime/dock-wayland" ] || nc_cannot_run "weston made no Wayland socket"
  nc_wayland="$nc_runtime/dock-wayland"
  export DISPLAY=$display
  nc_version="weston $(weston --version | grep -o '[0-9.]*$')"
}

# mutter wants a session bus of its own (a fresh session each run) and gives XWayland an
# authority file named only to the programs it starts.
nc_start_mutter() {
  nc_need mutter dbus-run-session
  nc_session_program "$xs_work" ""
  DISPLAY=$nc_outer MUTTER_DEBUG_DUMMY_MODE_SPECS=1920x1080 MUTTER_DEBUG_DUMMY_MONITOR_SCALES=1 \
    setsid dbus-run-session -- mutter --wayland --nested --wayland-display=dock-wayland -- "$xs_work/session.sh" \
    </dev/null >"$xs_work/compositor.log" 2>&1 &
  nc_pid=$!
  nc_wait_session
  nc_version="mutter $(mutter --version | grep -o '[0-9.]*$' | head -n1)"
}

# sway refuses to run as root: run by root, it runs as nobody, in a folder of nobody's, and
# lets root's X clients (the dock, the tools) into its XWayland, which admits only its own
# user.
nc_start_sway() {
  nc_need sway setpriv xhost
  local as=()
  local home="$xs_work/sway"
  chmod 711 "$xs_work"
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  nc_runtime="$home/runtime"
  nc_session_program "$home" "xhost +SI:localuser:$(id -un) >'$home/xhost.log' 2>&1"
  cat >"$home/config" <<EOF
xwayland force
output X11-1 mode 1920x1080 position 0 0 scale 1
default_border none
exec $home/session.sh
EOF
  if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody "$home"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  setsid "${as[@]}" env -i PATH="$PATH" HOME="$home" \
    XDG_RUNTIME_DIR="$home/runtime" WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 DISPLAY="$nc_outer" \
    sway -c "$home/config" </dev/null >"$xs_work/compositor.log" 2>&1 &
  nc_pid=$!
  nc_wait_session
  nc_version="sway $(sway --version | grep -o '[0-9.]*$' | head -n1)"
}

# /usr/bin/kwin_wayland carries a file capability that a container's bounding set may lack
# (its exec is then refused); a copy without it, under the same name (its platform plugin
# checks the name), runs.
nc_start_kwin() {
  nc_need kwin_wayland dbus-run-session
  mkdir -p "$xs_work/kwin-bin"
  cp "$(command -v kwin_wayland)" "$xs_work/kwin-bin/kwin_wayland"
  nc_session_program "$xs_work" ""
  # A window rule of kwin's own settings: weston's event demo (the native window the tests
  # put below the dock) covers the output, as a maximised window would.
  mkdir -p "$xs_work/kwin-config"
  cat >"$xs_work/kwin-config/kwinrulesrc" <<EOF
[General]
count=1
rules=1

[1]
Description=below the dock
wmclass=weston-eventdemo
wmclassmatch=2
position=0,0
positionrule=2
size=1920,1080
sizerule=2
EOF
  DISPLAY=$nc_outer XDG_CONFIG_HOME="$xs_work/kwin-config" setsid dbus-run-session -- "$xs_work/kwin-bin/kwin_wayland" --x11-display "$nc_outer" \
    --socket dock-wayland --xwayland --no-lockscreen --no-global-shortcuts --no-kactivities \
    --width 1920 --height 1080 "$xs_work/session.sh" </dev/null >"$xs_work/compositor.log" 2>&1 &
  nc_pid=$!
  nc_wait_session
  nc_version="kwin_wayland $("$xs_work/kwin-bin/kwin_wayland" --version 2>/dev/null | grep -o '[0-9.]*$' | head -n1)"
}

nc_start() {
  nc_name=$1
  nc_need Xwayland xdpyinfo
  nc_runtime="$xs_work/runtime"
  export XDG_RUNTIME_DIR="$nc_runtime"
  unset WAYLAND_DISPLAY
  if [ "$nc_name" = weston-headless ]; then
    nc_outer=""
  else
    xs_start_x
    nc_outer=$DISPLAY
  fi
  case $nc_name in
    weston|weston-headless) nc_start_weston ;;
    mutter) nc_start_mutter ;;
    sway) nc_start_sway ;;
    kwin) nc_start_kwin ;;
    *) echo "$xs_label: no compositor named $nc_name"; exit 2 ;;
  esac
  # The first X client may start XWayland: it answers when it is up.
  timeout 20 xdpyinfo >"$xs_work/xdpyinfo.log" 2>&1 ||
    nc_cannot_run "XWayland on $DISPLAY did not answer: $(cat "$xs_work/xdpyinfo.log")"
}

nc_native() {
  env -u DISPLAY XDG_RUNTIME_DIR="$(dirname "$nc_wayland")" WAYLAND_DISPLAY="$(basename "$nc_wayland")" "$@"
}

nc_stop() {
  [ -z "$nc_session_pid" ] || kill "$nc_session_pid" 2>/dev/null
  nc_session_pid=""
  [ -n "$nc_pid" ] || return 0
  kill -- -"$nc_pid" 2>/dev/null
  wait "$nc_pid" 2>/dev/null
  # XWayland may take a moment after the compositor.
  local _
  for _ in $(seq 50); do pgrep -g "$nc_pid" >/dev/null || break; sleep 0.1; done
  pkill -9 -g "$nc_pid" 2>/dev/null
  nc_pid=""
}
