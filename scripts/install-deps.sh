#!/bin/bash
# Installs, from Debian's packages, whatever the build and the tests need and
# this machine lacks. Safe to run again: it installs only what is missing.
set -euo pipefail
packages=(
  cmake ninja-build gcc g++ clang libclang-rt-14-dev pkg-config python3
  libgtest-dev libgmock-dev
  libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev fonts-dejavu-core
  libx11-dev libxtst-dev libx11-xcb-dev libxkbcommon-x11-dev xvfb xterm xclip x11-utils x11-xserver-utils openbox xdotool
  desktop-file-utils
  lintian
  tinycdb sqlite3
  manpages-dev  # the C library's pages: libc.adb and the importer's tests (gcc compiles its records)
  python3 groff-base man-db
  mousepad dbus
  nlohmann-json3-dev neovim
  sway foot wtype wl-clipboard grim xwayland libwayland-dev libxkbcommon-dev wayland-protocols
  # A desktop portal as a Wayland desktop has it: the road test keeps it out
  # of mousepad's session bus and lets go of its documents' mount.
  xdg-desktop-portal fuse3
  libglib2.0-dev libglib2.0-bin xdg-desktop-portal-dev  # GDBus and GSettings for the desktop's portals and GNOME's shortcuts (tests compile schemas); the portals' interface files
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "install-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
