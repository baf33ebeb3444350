#!/usr/bin/env bash
# Checks a built Debian package of the dock:
# - it holds the program, its desktop entry and its icon, and nothing else (no test, benchmark
#   or development files);
# - the desktop entry is valid and starts the installed program;
# - its dependencies name the Qt and X libraries the program links, the entry launcher, and
#   none of the test or benchmark libraries.
#   check_package.sh <package.deb>
set -euo pipefail
deb=$1
fail() { echo "package: $*"; exit 1; }

files=$(dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '/$' | sort)
expected=$(printf '%s\n' ./usr/bin/dock ./usr/share/applications/dock.desktop \
  ./usr/share/icons/hicolor/scalable/apps/dock.svg | sort)
[ "$files" = "$expected" ] || fail "unexpected contents:"$'\n'"$files"$'\n'"expected:"$'\n'"$expected"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
file -b "$work/usr/bin/dock" | grep -q 'ELF 64-bit.*executable' || fail "usr/bin/dock is no executable"
file -b "$work/usr/bin/dock" | grep -q 'not stripped' && fail "usr/bin/dock is not stripped"
entry="$work/usr/share/applications/dock.desktop"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
fi
for line in 'Type=Application' 'Exec=dock' 'Icon=dock' 'Categories=Utility;'; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
done
grep -q '^Name=' "$entry" && grep -q '^Comment=' "$entry" || fail "the desktop entry lacks a name or comment"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for need in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libqt6dbus6 libx11-6 libc6 libglib2.0-bin; do
  grep -Eq "(^|, )$need( |,|$)" <<<"$depends" || fail "Depends lacks $need"
done
for unwanted in gtest gmock benchmark pixman stb xvfb xdotool; do
  grep -q "$unwanted" <<<"$depends" && fail "Depends names $unwanted, which only tests or benchmarks need"
done
[ "$(dpkg-deb -f "$deb" Package)" = dock ] || fail "the package is not named dock"
echo "package: $(basename "$deb") checked"
