# Sourced by the scripts that run the real program on an X display of their own: a temporary
# folder with the program staged in it, a private Xvfb (and a compositor when asked for),
# reporting a failure with the program's output, and cleaning all of it up on exit.
#
#   xs_begin LABEL          the temporary folder $xs_work, the program's folder $xs_folder
#                           (with an empty picture/); everything ends when the script exits
#   xs_stage EXE            copies the executable into $xs_folder as "dock"
#   xs_no_applications      the desktop's applications, their defaults and the presets are
#                           read from empty folders of the script's own: a start without
#                           config.ini finds nothing to put in the buttons
#   xs_start_x [ARG...]     Xvfb 1920x1080x24 (XS_SCREEN, when set, instead; with the extra
#                           Xvfb arguments) on a free display number; exports DISPLAY
#   xs_track PID            ends PID (another X client of the script) with the rest
#   xs_start_compositor     xcompmgr, waited for until it composites
#   xs_start_dock           starts $xs_folder/dock (output in $xs_work/dock.log and dock.err),
#                           waits until its window is mapped: $xs_dock_pid, $xs_dock_window
#   xs_now_ms               the time in milliseconds
#   xs_dock_switches        context switches of all the dock's threads so far
#   xs_wait_idle [MS]       waits (up to MS ms, 60000 by default) until the dock has not been
#                           woken for a whole second: it has settled; fails the script if it
#                           never does. The time it took in $xs_waited_ms.
#   xs_wait_still WxH+X+Y [MS]
#                           waits (up to MS ms, 60000 by default) until that part of the
#                           screen looks the same in two screenshots 250 ms apart (an
#                           animation there is over, even with the mouse on the dock)
#   xs_pixel X Y            "r g b" of the screen at (X, Y)
#   xs_wait_dock_end MS     waits up to MS ms for the program to end: $xs_dock_status
#   xs_stop_x               ends the X server under the running program
#   xs_fail MESSAGE...      prints "LABEL: MESSAGE" and the program's output, exits 1
#
# A script may define xs_on_fail (run first by xs_fail) to keep what a failure leaves.

xs_label=""
xs_work=""
xs_folder=""
xs_xvfb_pid=""
xs_compositor_pid=""
xs_dock_pid=""
xs_dock_window=""
xs_dock_status=""
xs_other_pids=""

xs_cleanup() {
  # A process may have ended already (a compositor ends with its X server): that is no
  # failure, and the rest of the cleanup must still run under `set -e`.
  [ -z "$xs_dock_pid" ] || kill -9 "$xs_dock_pid" 2>/dev/null || true
  local other
  for other in $xs_other_pids; do kill "$other" 2>/dev/null || true; done
  [ -z "$xs_compositor_pid" ] || kill "$xs_compositor_pid" 2>/dev/null || true
  [ -z "$xs_xvfb_pid" ] || kill "$xs_xvfb_pid" 2>/dev/null || true
  # Reaped here so that nothing this script started outlives it.
  local pid
  for pid in $xs_dock_pid $xs_other_pids $xs_compositor_pid $xs_xvfb_pid; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$xs_work" ]; then
    chmod -R u+w "$xs_work" 2>/dev/null
    rm -rf "$xs_work"
  fi
  return 0
}

xs_begin() {
  xs_label=$1
  for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$xs_label: missing $tool (scripts/packages.sh installs it)"; exit 1; }
  done
  xs_work=$(mktemp -d /tmp/dock-e2e-XXXXXX)
  xs_folder="$xs_work/dock"
  mkdir -p "$xs_folder/picture"
  # Qt wants a private runtime folder; without one it warns on every start.
  mkdir -m 700 "$xs_work/runtime"
  trap xs_cleanup EXIT
}

xs_track() {
  xs_other_pids="$xs_other_pids $1"
}

xs_stage() {
  cp "$1" "$xs_folder/dock"
}

xs_no_applications() {
  local d
  for d in data data-home config config-dirs; do mkdir -p "$xs_work/no-applications/$d"; done
  export XDG_DATA_DIRS="$xs_work/no-applications/data" XDG_DATA_HOME="$xs_work/no-applications/data-home"
  export XDG_CONFIG_HOME="$xs_work/no-applications/config" XDG_CONFIG_DIRS="$xs_work/no-applications/config-dirs"
}

xs_fail() {
  if declare -F xs_on_fail >/dev/null; then xs_on_fail; fi
  echo "$xs_label: $*"
  echo "--- dock's output:"
  cat "$xs_work/dock.log" "$xs_work/dock.err" 2>/dev/null
  exit 1
}

xs_start_x() {
  # Xvfb picks a free display number and tells it through a file descriptor. Without
  # -noreset the server resets whenever its last client leaves (the check below, a tool run
  # before the program): a client that connects meanwhile may be refused, and the root's
  # resources (Xft.dpi) are wiped.
  Xvfb -displayfd 3 -screen 0 "${XS_SCREEN:-1920x1080x24}" -nolisten tcp -noreset "$@" 3>"$xs_work/display" </dev/null >"$xs_work/xvfb.log" 2>&1 &
  xs_xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$xs_work/display" ] && break; sleep 0.1; done
  if [ ! -s "$xs_work/display" ]; then
    echo "$xs_label: Xvfb did not start"
    cat "$xs_work/xvfb.log"
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$xs_work/display")"
  export XDG_RUNTIME_DIR="$xs_work/runtime"
  unset WAYLAND_DISPLAY
  # The number is told once the server listens; under load a first client has still been
  # seen refused, so the display is tried before anything else depends on it.
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    kill -0 "$xs_xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "$xs_label: Xvfb on $DISPLAY took no clients"
  cat "$xs_work/xvfb.log"
  exit 1
}

xs_start_compositor() {
  command -v xcompmgr >/dev/null || { echo "$xs_label: missing xcompmgr (scripts/packages.sh installs it)"; exit 1; }
  local attempt
  # A compositor that ended at once (it could not open the display) is started again.
  for attempt in 1 2 3; do
    xcompmgr </dev/null >"$xs_work/xcompmgr.log" 2>&1 &
    xs_compositor_pid=$!
    # It composites once it has taken the compositor's selection, for which it makes a
    # window of its own name.
    for _ in $(seq 100); do
      xdotool search --name '^xcompmgr$' >/dev/null 2>&1 && return 0
      kill -0 "$xs_compositor_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$xs_compositor_pid" 2>/dev/null && break
    wait "$xs_compositor_pid" 2>/dev/null || true
    sleep 0.2
  done
  echo "$xs_label: xcompmgr did not start"
  cat "$xs_work/xcompmgr.log" "$xs_work/xvfb.log"
  exit 1
}

# Starts a window manager on the display and waits until it names its check window; its
# output goes to $xs_work/manager.log, its home is $xs_work/home.
#   xs_start_manager NAME [composite]
# NAME: openbox, metacity, i3, kwin_x11, awesome, icewm, xfwm4 or mutter; "composite" makes
# metacity and xfwm4 composite (kwin and mutter always do; the others take xcompmgr from
# xs_start_compositor). XS_KWIN_DESKTOPS: kwin's number of virtual desktops (4).
xs_start_manager() {
  local manager=$1 composite=${2:-} cmd
  mkdir -p "$xs_work/home/.config"
  case "$manager" in
    openbox) cmd=(openbox --sm-disable) ;;
    metacity) cmd=(metacity --replace ${composite:+--composite}) ;;
    i3)
      # A config of its own: the defaults ask questions on a first start.
      printf '# i3 config file (v4)\nfont pango:monospace 8\nfocus_follows_mouse yes\n' >"$xs_work/i3.conf"
      cmd=(i3 -c "$xs_work/i3.conf")
      ;;
    kwin_x11)
      # Its virtual desktops, no welcome.
      printf '[Desktops]\nNumber=%d\nRows=1\n' "${XS_KWIN_DESKTOPS:-4}" >"$xs_work/home/.config/kwinrc"
      cmd=(kwin_x11 --replace)
      ;;
    awesome) cmd=(awesome) ;;
    icewm) cmd=(icewm) ;;
    # A session bus of their own; no file-system daemon mounting itself in the runtime folder.
    xfwm4) cmd=(env GVFS_DISABLE_FUSE=1 dbus-run-session -- xfwm4 --replace ${composite:+--compositor=on}) ;;
    mutter) cmd=(env GVFS_DISABLE_FUSE=1 dbus-run-session -- mutter --x11 --replace) ;;
    *) xs_fail "unknown window manager $manager" ;;
  esac
  command -v "${cmd[0]}" >/dev/null || xs_fail "missing $manager (scripts/packages.sh installs it)"
  HOME="$xs_work/home" XDG_CONFIG_HOME="$xs_work/home/.config" "${cmd[@]}" >"$xs_work/manager.log" 2>&1 </dev/null &
  xs_track $!
  local _
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  xs_fail "$manager did not start under Xvfb"
}

xs_start_dock() {
  LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$xs_folder/dock" >"$xs_work/dock.log" 2>"$xs_work/dock.err" </dev/null &
  xs_dock_pid=$!
  # The window is up once it is mapped.
  xs_dock_window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$xs_dock_pid" 2>/dev/null | head -n1) || true
  [ -n "$xs_dock_window" ] || xs_fail "the dock's window did not appear"
}

xs_now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

xs_dock_switches() {
  cat /proc/"$xs_dock_pid"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { print n + 0 }'
}

xs_pixel() {
  import -window root -crop "1x1+$1+$2" +repage txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\)).*/\1 \2 \3/p' | awk '{ printf "%d %d %d\n", $1, $2, $3 }'
}

xs_wait_still() {
  local area=$1 bound_ms=${2:-60000} started a b
  started=$(xs_now_ms)
  a=$(import -window root -crop "$area" +repage rgb:- 2>/dev/null | md5sum)
  while :; do
    sleep 0.25
    b=$(import -window root -crop "$area" +repage rgb:- 2>/dev/null | md5sum)
    [ "$a" = "$b" ] && return 0
    a=$b
    [ $(($(xs_now_ms) - started)) -lt "$bound_ms" ] || xs_fail "the screen at $area was still changing after ${bound_ms} ms"
  done
}

# Settled is a state, not a time: on a loaded machine a collapse may take seconds. The dock
# is woken by nothing once its animations are over, so a second without a switch means it.
xs_wait_idle() {
  local bound_ms=${1:-60000} started quiet_since now last count
  started=$(xs_now_ms)
  last=$(xs_dock_switches)
  quiet_since=$started
  while :; do
    sleep 0.1
    now=$(xs_now_ms)
    count=$(xs_dock_switches)
    if [ "$count" != "$last" ]; then
      last=$count
      quiet_since=$now
    elif [ $((now - quiet_since)) -ge 1000 ]; then
      xs_waited_ms=$((now - started))
      return 0
    fi
    [ $((now - started)) -lt "$bound_ms" ] || xs_fail "the dock did not settle within ${bound_ms} ms: it was still woken up"
  done
}

xs_wait_dock_end() {
  local bound_ms=$1 started
  started=$(xs_now_ms)
  while kill -0 "$xs_dock_pid" 2>/dev/null && [ $(( $(xs_now_ms) - started )) -lt "$bound_ms" ]; do sleep 0.02; done
  kill -0 "$xs_dock_pid" 2>/dev/null && xs_fail "the dock was still running ${bound_ms} ms after the ending began"
  xs_dock_status=0
  wait "$xs_dock_pid" || xs_dock_status=$?
  xs_dock_pid=""
}

xs_stop_x() {
  kill "$xs_xvfb_pid"
  wait "$xs_xvfb_pid" 2>/dev/null || true
  xs_xvfb_pid=""
}
