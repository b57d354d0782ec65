#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Morvex needs.
# Idempotent: runs apt-get only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-multimedia-dev libqt6opengl6-dev libgl-dev libxcb1-dev
  libssh-dev libtelnet-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-fonttools python3-pyftpdlib fontconfig fonts-terminus xfonts-base
  xvfb xauth x11-utils xdotool xclip ncurses-term ncurses-bin
  desktop-file-utils xdg-utils shared-mime-info libfile-mimeinfo-perl file
  imagemagick
  # The soak run's window manager and the tool its user moves windows with (tools/soak).
  openbox wmctrl
  # The X requests between the program and the server, for the paint test.
  xtrace
  openssh-server
  fonts-liberation2 cups printer-driver-cups-pdf poppler-utils
  socat inetutils-telnetd
  # A session bus of the user's own for the accessibility start-up test.
  dbus-daemon dbus-bin
  # Only the side-by-side benchmark (benchmarks/measure_session.py): the peer
  # terminals and the telnet client they run (alacritty draws with Mesa's
  # software renderer under Xvfb).
  xterm rxvt-unicode stterm alacritty libegl1 libglx-mesa0 libgl1-mesa-dri inetutils-telnet
  # Only the benchmark beside libvterm (benchmarks/vterm_side_by_side.cpp).
  libvterm-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Printing asks for "Courier New": it must resolve to its metric-compatible
# face (Liberation Mono). fontconfig's metric aliases do that; where they are
# missing, a local alias does.
if command -v fc-match >/dev/null && ! fc-match "Courier New" | grep -q "Liberation Mono"; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO tee /etc/fonts/conf.d/31-morvex-courier-new.conf >/dev/null <<'XML'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same">
    <family>Courier New</family>
    <accept><family>Liberation Mono</family></accept>
  </alias>
</fontconfig>
XML
  $SUDO fc-cache -f >/dev/null || true
fi
