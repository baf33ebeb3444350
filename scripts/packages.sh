# Sourced by scripts/run, scripts/test and scripts/bench: installs what the build needs.
# Packages are looked up once; apt-get runs only when something is missing.
DOCK_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-image-formats-plugins libgl-dev
  libx11-dev libxext-dev
  libgtest-dev libbenchmark-dev
  libpixman-1-dev libstb-dev libwmf-dev libemf2svg-dev
  xvfb xcompmgr xdotool x11-utils imagemagick fonts-dejavu-core trayer
  xdg-utils
  clang libclang-rt-14-dev valgrind
)

dock_install_packages() {
  local missing=()
  local p
  for p in "${DOCK_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}
