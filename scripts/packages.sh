# Sourced by the scripts in this folder: installs what each of them needs. Packages are
# looked up once; apt-get runs only when something is missing.
#   dock_install_packages [extra package...]
# installs what the program needs to build and run, and the extra packages named, e.g.
#   dock_install_packages "${DOCK_TEST_PACKAGES[@]}"

# The program: compiler and build tools, Qt, X11, the EMF decoder, GLib's key-file reader
# (desktop entries, icon themes) and GIO (the default applications of a first start);
# xdg-open for the shell's "open", gio for desktop entries; the media types (a file's icon)
# and the fallback icon theme.
DOCK_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6 libgl-dev
  libx11-dev libxext-dev libxfixes-dev libxcb1-dev libxcb-xinput-dev
  libemf2svg-dev libglib2.0-dev libstartup-notification0-dev
  xdg-utils libglib2.0-bin shared-mime-info hicolor-icon-theme
)
# scripts/test and scripts/soak: GoogleTest; an X server, a compositor and the X tools the
# display tests drive (xrandr changes its monitors, xsetroot colours the root under the dock;
# the Wayland compositors the session tests nest (weston, mutter, sway, kwin_wayland), XWayland,
# a private session bus for mutter and kwin, and a native Wayland terminal (foot)); the font
# the text tests draw with; openssl
# makes the reproducible random bytes of the hostile settings files; the desktop entry's
# checker judges the autostart entry the dock writes; the window managers the dock is tried
# under, the tool that switches their workspaces and the programs its buttons start there;
# a private session bus (dbus-run-session) and gdbus for the bus tests.
DOCK_TEST_PACKAGES=(
  libgtest-dev
  xvfb xcompmgr xdotool x11-utils x11-xserver-utils xclip imagemagick fonts-dejavu-core trayer
  weston mutter sway kwin-wayland dbus-daemon xwayland foot openssl desktop-file-utils
  openbox metacity i3-wm kwin-x11 wmctrl xterm x11-apps
  dbus dbus-daemon libglib2.0-bin
)
# scripts/screenshots: a desktop a new user might have (a browser, a file manager, a terminal,
# a text editor, a picture viewer, the Adwaita icons) for the dock's first start, and the
# indexer of the types they open.
DOCK_SCREENSHOT_PACKAGES=(
  adwaita-icon-theme firefox-esr pcmanfm lxterminal mousepad gpicview desktop-file-utils
)
# scripts/package: the Debian package's tools (dependencies from the linked libraries) and
# the desktop entry's checker.
DOCK_PACKAGE_PACKAGES=(
  dpkg-dev file desktop-file-utils
)
# scripts/bench: Google Benchmark and the baselines measured beside our routines, and
# callgrind, which counts the instructions of a hover cycle.
DOCK_BENCH_PACKAGES=(
  libbenchmark-dev libpixman-1-dev libstb-dev valgrind
)
# scripts/footprint: an X server, a compositor, the mouse driver, the maker of the pictures
# and xrdb (the scale-2 screen).
DOCK_FOOTPRINT_PACKAGES=(
  xvfb xcompmgr xdotool imagemagick x11-xserver-utils
)
# scripts/peer-bench: the footprint's tools, the peer dock measured beside ours, a private
# session bus and the settings tool for its keys, a throwaway GTK 3 program that warms the
# display, the window lister.
DOCK_PEER_BENCH_PACKAGES=(
  "${DOCK_FOOTPRINT_PACKAGES[@]}"
  plank dbus dbus-x11 dconf-cli libglib2.0-bin zenity x11-utils
)
# Profiling the real dock (perf record / report).
DOCK_PROFILE_PACKAGES=(
  linux-perf
)

dock_install_packages() {
  local missing=()
  local p
  for p in "${DOCK_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}
