#!/bin/sh
# Installs every Debian package the engine needs to build, run and test.
# Only missing packages are installed; uses sudo when not run as root.
set -e
PKGS="build-essential cmake pkg-config liblua5.1-0-dev libsdl1.2-dev libsdl-image1.2-dev
libsdl-mixer1.2-dev uthash-dev libgl-dev libstb-dev libgtest-dev googletest xvfb xauth
xdotool imagemagick sox libgl1-mesa-dri"
missing=""
for p in $PKGS; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "Installing:$missing"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
