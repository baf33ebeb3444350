#!/usr/bin/env bash
# The real dock's first start (no config.ini) on a desktop of the script's own: applications,
# their icons and defaults in folders of its own, under Xvfb with a compositor.
#   first_start_end_to_end.sh <dock executable> <output folder> [case...]
# Cases (every one when none is named), each on a display of its own:
#   applications  --help, --print-config-folder and --autostart write nothing; then, with
#                 LANG=de_DE.UTF-8: a default browser, a file manager without a default, a
#                 mail default that names a hidden entry, a terminal only by its category, an
#                 editor that is the default of two types, a player, a viewer, the desktop's
#                 settings (a seventh) and a broken mimeapps.list: config.ini is written at
#                 once with the six in their order and their German names, the broken file is
#                 told on standard error, and the panel shows the six icons.
#   preset        a preset that cannot be read (a folder) before one that can: one line on
#                 standard error, config.ini the second preset byte for byte, its pictures
#                 copied and shown.
#   existing      an empty config.ini beside the same applications: left as it was.
# A failing case keeps its screenshots (PNG) in <output folder>/<case>; a passing one keeps
# only its last screenshot, first-start.png, when DOCK_KEEP_SHOTS=1.
set -euo pipefail
exe=$1
out_root=$2
shift 2
all_cases=(applications preset existing)
if [ $# -ne 1 ]; then
  [ $# -eq 0 ] && set -- "${all_cases[@]}"
  status=0
  for c in "$@"; do "$0" "$exe" "$out_root" "$c" || status=1; done
  exit $status
fi
case=$1

. "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
. "$(dirname "${BASH_SOURCE[0]}")/launcher_screen.sh"
out="$out_root/$case"
rm -rf "$out"
mkdir -p "$out"

start
data="$xs_work/data"
export XDG_DATA_DIRS="$data" XDG_DATA_HOME="$xs_work/home/share" XDG_CONFIG_HOME="$xs_work/home/config"
export XDG_CONFIG_DIRS="$xs_work/etc" XDG_CURRENT_DESKTOP=GNOME
mkdir -p "$data/applications" "$data/icons" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS"

# entry FILE ICON-COLOUR-INDEX KEYS...: an application with a solid icon of that colour.
entry() {
  local file=$1 colour=$2 r g b
  shift 2
  read -r r g b <<<"${COLOURS[$colour]}"
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48"><rect width="48" height="48" fill="rgb(%d,%d,%d)"/></svg>\n' \
    "$r" "$g" "$b" >"$data/icons/dock-test-${file%.desktop}.svg"
  { printf '[Desktop Entry]\nType=Application\nExec=true\nIcon=dock-test-%s\n' "${file%.desktop}"; printf '%s\n' "$@"; } \
    >"$data/applications/$file"
}
entry web.desktop 0 'Name=Web Browser' 'Name[de]=Netzbrowser' 'MimeType=x-scheme-handler/https;'
entry files.desktop 1 'Name=Files' 'Name[de]=Dateien' 'MimeType=inode/directory;'
entry hidden-mail.desktop 1 'Name=Hidden Mail' 'NoDisplay=true' 'MimeType=x-scheme-handler/mailto;'
entry term.desktop 2 'Name=Terminal' 'Categories=System;TerminalEmulator;'
entry edit.desktop 3 'Name=Text Editor' 'Name[de]=Texteditor' 'MimeType=text/plain;audio/mpeg;'
entry player.desktop 4 'Name=Player' 'Name[de]=Spieler' 'MimeType=audio/mpeg;video/mp4;'
entry viewer.desktop 5 'Name=Viewer' 'Name[de]=Bildbetrachter' 'MimeType=image/png;'
entry settings.desktop 5 'Name=Settings' 'Categories=Settings;DesktopSettings;'
# The index of the types each entry opens, as the system's trigger writes it.
cat >"$data/applications/mimeinfo.cache" <<'CACHE'
[MIME Cache]
x-scheme-handler/https=web.desktop;
inode/directory=files.desktop;
x-scheme-handler/mailto=hidden-mail.desktop;
text/plain=edit.desktop;
audio/mpeg=edit.desktop;player.desktop;
video/mp4=player.desktop;
image/png=viewer.desktop;
CACHE
printf '[Default Applications]\nx-scheme-handler/https=web.desktop\nx-scheme-handler/mailto=hidden-mail.desktop\ntext/plain=edit.desktop\naudio/mpeg=edit.desktop\n' \
  >"$XDG_CONFIG_HOME/mimeapps.list"
printf 'this is [no key file\n' >"$data/applications/mimeapps.list"

# The dock started as a user of that language would (the variable the messages follow).
start_dock() {
  if [ -z "$xs_xvfb_pid" ]; then
    xs_start_x
    xs_start_compositor
  fi
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=de_DE.UTF-8 QT_QPA_PLATFORM=xcb "$xs_folder/dock" \
    >"$xs_work/dock.log" 2>"$xs_work/dock.err" </dev/null &
  xs_dock_pid=$!
  xs_dock_window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$xs_dock_pid" 2>/dev/null | head -n1) || true
  [ -n "$xs_dock_window" ] || xs_fail "the dock's window did not appear"
}
# Command|Hint|Picture of every section of config.ini, one line each.
buttons_of() {
  awk -F= '/^\[button/ { if (s) print c "|" h "|" p; s = 1; c = h = p = "" }
           /^Command=/ { c = substr($0, 9) } /^Hint=/ { h = substr($0, 6) } /^Picture=/ { p = substr($0, 9) }
           END { if (s) print c "|" h "|" p }' "$1"
}
# The mouse on the strip: every button's picture shows in its colour on its row.
six_pictures() {
  move $((STRIP_LAST / 2)) "${BUTTON_ROW[0]}"
  poll "$WAIT_MS" expanded buttons_shown || xs_fail "the panel does not show six pictures: $seen"
  [ "${DOCK_KEEP_SHOTS:-0}" = 1 ] && import -window root -crop 360x1080+0+0 "$out/first-start.png"
  return 0
}
stderr_holds() { grep -qxF "$1" "$xs_work/dock.err" || xs_fail "standard error does not say: $1"; }

case $case in
  applications)
    xs_start_x
    xs_start_compositor
    for option in --help --print-config-folder --autostart; do
      "$xs_folder/dock" $option >/dev/null 2>&1 || xs_fail "dock $option failed"
      [ ! -e "$xs_folder/config.ini" ] || xs_fail "dock $option wrote config.ini"
    done
    start_dock
    [ -f "$xs_folder/config.ini" ] || xs_fail "no config.ini was written at the start"
    expected="web.desktop|Netzbrowser|
files.desktop|Dateien|
term.desktop|Terminal|
edit.desktop|Texteditor|
player.desktop|Spieler|
viewer.desktop|Bildbetrachter|"
    [ "$(buttons_of "$xs_folder/config.ini")" = "$expected" ] ||
      xs_fail "config.ini holds $(buttons_of "$xs_folder/config.ini"), expected $expected"
    grep -q "^dock: cannot read $data/applications/mimeapps.list (.*); its default applications are left out$" \
      "$xs_work/dock.err" || xs_fail "the broken mimeapps.list was not told on standard error"
    six_pictures
    ;;
  preset)
    mkdir -p "$xs_work/unreadable/dock/config.ini" "$XDG_CONFIG_DIRS/dock/picture"
    export XDG_CONFIG_DIRS="$xs_work/unreadable:$XDG_CONFIG_DIRS"
    preset="$xs_work/etc/dock"
    for i in 0 1 2 3 4 5; do
      read -r r g b <<<"${COLOURS[$i]}"
      convert -size "${PICTURE}x${PICTURE}" "xc:rgb($r,$g,$b)" "$preset/picture/shipped$i.png"
      printf '[button%d]\nPicture=shipped%d.png\nCommand=\nHint=Shipped %d\n\n' "$i" "$i" "$i"
    done >"$preset/config.ini"
    echo '[vendor]' >>"$preset/config.ini"
    start_dock
    cmp "$preset/config.ini" "$xs_folder/config.ini" || xs_fail "config.ini is not the preset"
    for i in 0 1 2 3 4 5; do
      cmp "$preset/picture/shipped$i.png" "$xs_folder/picture/shipped$i.png" || xs_fail "picture $i was not copied"
    done
    stderr_holds "dock: cannot read the preset $xs_work/unreadable/dock/config.ini (not a file)"
    six_pictures
    ;;
  existing)
    : >"$xs_folder/config.ini"
    start_dock
    move $((STRIP_LAST / 2)) "${BUTTON_ROW[0]}"
    poll "$WAIT_MS" wide wide_look || xs_fail "the mouse on the strip: $seen"
    [ ! -s "$xs_folder/config.ini" ] || xs_fail "the empty config.ini changed: $(cat "$xs_folder/config.ini")"
    ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac
kill -TERM "$xs_dock_pid"
xs_wait_dock_end 5000
[ "$xs_dock_status" -eq 0 ] || xs_fail "the dock ended with status $xs_dock_status"
finish
