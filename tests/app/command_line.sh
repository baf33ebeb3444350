#!/usr/bin/env bash
# The real executable answers --help and --print-config-folder with no display to connect to.
#   command_line.sh <dock executable>
set -euo pipefail
exe=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "command line: $*"; exit 1; }
mkdir "$work/bin" "$work/home"
cp "$exe" "$work/bin/dock"
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME HOME="$work/home" QT_QPA_PLATFORM=xcb "$work/bin/dock" "$@"; }

help=$(run --help) || fail "--help ended with status $?"
grep -qF -- "--print-config-folder" <<<"$help" || fail "--help does not tell --print-config-folder"
[ "$(run --print-config-folder)" = "$work/bin/" ] || fail "a writable folder is not the settings folder"
chmod a-w "$work/bin"
[ "$(run --print-config-folder)" = "$work/home/.config/dock/" ] || fail "the user's folder is not the settings folder"
[ ! -e "$work/home/.config" ] || fail "printing the folder made it"
echo "1 passed, 0 failed"
