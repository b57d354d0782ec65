#!/usr/bin/env bash
# Makes the README's pictures with the program itself, under a private Xvfb
# display: the terminal window connected over Telnet to a shell on this
# machine (images/terminal.png), and the forms window on the sample form
# scripts/sample-form.txt, downloaded by that shell (images/forms.png).
#
#   scripts/screenshots.sh [DISPLAY_NUMBER]     (default: the first free from 90)
#
# Needs a build (scripts/build.sh; MORVEX_BUILD_DIR as there), and Xvfb,
# socat, inetutils-telnetd, xdotool and ImageMagick (scripts/setup.sh installs
# them). The Telnet server listens on 127.0.0.1 only and runs a shell of the
# user who runs this script, without a login, while the pictures are taken;
# the program runs with a program folder and a home folder of its own in a
# temporary folder, so nothing of the user's own settings is read or changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${MORVEX_BUILD_DIR:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
morvex="$build/morvex"
out="$root/images"
telnetd=/usr/sbin/telnetd

for tool in Xvfb socat xdotool import convert python3; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -x "$telnetd" ] || { echo "screenshots: $telnetd is missing (inetutils-telnetd)" >&2; exit 1; }
[ -x "$morvex" ] || { echo "screenshots: $morvex is missing: run scripts/build.sh first" >&2; exit 1; }

if [ $# -ge 1 ]; then
  display=$1
else
  display=90
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
fi
if [ -e "/tmp/.X11-unix/X$display" ]; then
  echo "screenshots: display :$display is in use" >&2
  exit 1
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null || true
    wait "${pids[$i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    if [ "$SECONDS" -ge "$end" ]; then
      echo "screenshots: gave up waiting for: $*" >&2
      return 1
    fi
    sleep 0.1
  done
}

export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
wait_for 10 test -e "/tmp/.X11-unix/X$display"

# The shell behind telnetd: a fixed prompt, the clone as its folder, and a
# command that sends the sample form as a host application does (the
# download ESC %kF ... ESC %kC, then host command lines with the values).
# Every prompt adds a line to a file, so that the script knows when a
# command's output is complete.
mkdir -p "$work/home"
cat >"$work/bashrc" <<EOF
PS1='user@unixhost:~/morvex\$ '
bind 'set enable-bracketed-paste off'
PROMPT_COMMAND='echo >>"$work/prompts"'
order_form() {
  printf '\033%%kF'
  tr -d '\r' <"$root/scripts/sample-form.txt"
  printf '\033%%kC\n'
  tr -d '\r' <"$root/scripts/sample-form-values.txt"
}
EOF
cat >"$work/shell" <<EOF
#!/bin/bash
export HOME="$work/home" LANG=C LC_ALL=C
cd "$root"
exec bash --noprofile --rcfile "$work/bashrc" -i
EOF
chmod +x "$work/shell"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" "EXEC:$telnetd -h -E $work/shell,nofork" >/dev/null 2>&1 &
pids+=($!)
listening() { python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2).close()" 2>/dev/null; }
wait_for 10 listening

# A settings file that connects to that server with the terminal type a
# Unix host knows (the program fills in every other setting).
home="$work/mvhome"
mkdir -p "$home/config"
{
  printf '%0.s*' $(seq 498)
  printf '\r\n'
  printf '%s\r\n' "Connect Type = 1" "Network Type = 1" "TelnetAddr1 = 127.0.0.1:$port" \
    "Telnet Terminal Type = hp70092" "Font Index = 2"
} >"$home/config/default.mvd"

HOME="$work/home" MORVEX_HOME="$home" QT_QPA_PLATFORM=xcb "$morvex" >"$work/morvex.log" 2>&1 &
pids+=($!)

# The terminal window is the large window whose name ends in "Morvex" (the
# start-up window is small).
terminal_window() {
  local w geometry
  for w in $(xdotool search --onlyvisible --name 'Morvex$' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
    if [ "${geometry:-0}" -ge 600 ]; then
      echo "$w"
      return 0
    fi
  done
  return 1
}
wait_for 30 terminal_window >/dev/null
win=$(terminal_window)
prompts() { [ -f "$work/prompts" ] && wc -l <"$work/prompts" || echo 0; }
at_least() { [ "$(prompts)" -ge "$1" ]; }
wait_for 30 at_least 1

# Typed as a person types; each command is complete when the next prompt
# has come.
xdotool mousemove 1279 1023
type_line() {
  local before
  before=$(prompts)
  xdotool windowfocus --sync "$win"
  xdotool type --delay 40 "$1"
  xdotool key Return
  wait_for 30 at_least $((before + 1))
}
type_line "echo \$TERM"
type_line "date"
type_line "ls -l"
sleep 1  # the last lines' repaint and the cursor
mkdir -p "$out"
import -window "$win" "$work/terminal.png"
convert "$work/terminal.png" -strip "$out/terminal.png"

# The form: the forms window takes over from the terminal window.
xdotool windowfocus --sync "$win"
xdotool type --delay 40 "order_form"
xdotool key Return
forms_window() { xdotool search --onlyvisible --name '^Order Entry$' 2>/dev/null | head -1 | grep -q .; }
wait_for 30 forms_window
fwin=$(xdotool search --onlyvisible --name '^Order Entry$' | head -1)
sleep 2  # the host's values and the focus on the first field
import -window "$fwin" "$work/forms.png"
convert "$work/forms.png" -strip "$out/forms.png"

echo "screenshots: wrote $out/terminal.png and $out/forms.png"
