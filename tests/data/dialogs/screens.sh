#!/usr/bin/env bash
# Starts the program on a private X server, opens the connection dialog and
# the terminal preferences dialog from the menus, and takes a picture of the
# screen with each one open. Usage: screens.sh PROGRAM OUTPUT_FOLDER
# Exit 0: both pictures taken; 77: the X tools are missing; else failed.
set -u
program=$1
out=$2
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool"; exit 77; }
done
mkdir -p "$out"
work=$(mktemp -d)
cleanup() {
  [ -n "${mvpid:-}" ] && kill "$mvpid" 2>/dev/null
  [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
for _ in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

mkdir -p "$work/home"
env -u QT_QPA_PLATFORM MORVEX_HOME="$work/home" HOME="$work" XDG_DATA_HOME="$work/data" "$program" >"$work/run.log" 2>&1 &
mvpid=$!

main=$(timeout 20 xdotool search --sync --onlyvisible --name 'Morvex$' | tail -n1)
[ -n "$main" ] || { echo "the main window did not appear"; cat "$work/run.log"; exit 1; }
sleep 1.5

# Opens a menu command with the keyboard and waits for its dialog.
open_dialog() {
  local menu_key=$1 item_key=$2 title=$3
  local i
  for i in 1 2 3 4 5; do
    # The splash window bears the same name: take the visible one.
    main=$(xdotool search --onlyvisible --name 'Morvex$' | tail -n1)
    # Without a window manager a click gives the main window the keyboard.
    xdotool windowfocus --sync "$main" 2>/dev/null
    xdotool mousemove --window "$main" 200 150 click 1
    sleep 0.3
    xdotool key --clearmodifiers "$menu_key"
    sleep 0.4
    xdotool key "$item_key"
    if timeout 3 xdotool search --sync --name "^$title\$" >/dev/null 2>&1; then return 0; fi
    xdotool key Escape
    sleep 0.5
  done
  return 1
}

# Whether the window of that name has gone within 5 s (a loaded machine
# may take a while to close it).
gone() {
  local i
  for i in $(seq 50); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

open_dialog alt+c s "Connection Settings" || { echo "no connection dialog"; exit 1; }
sleep 0.5
import -window root "$out/connection-settings.png"
xdotool key Escape
gone "Connection Settings" || { echo "Esc did not close the connection dialog"; exit 1; }

open_dialog alt+t p "Terminal Preferences" || { import -window root "$out/failed.png"; echo "no preferences dialog"; exit 1; }
sleep 0.5
import -window root "$out/terminal-preferences.png"
xdotool key Escape
gone "Terminal Preferences" || { echo "Esc did not close the preferences dialog"; exit 1; }
exit 0
