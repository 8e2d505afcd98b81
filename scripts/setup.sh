#!/bin/sh
# Installs the Debian packages Dotwren needs to build, test and run.
# Quick when everything is already there: apt is only called for what is missing.
set -eu

PACKAGES="
build-essential
cmake
ninja-build
pkg-config
libgtest-dev
libgmock-dev
clang-format
qt6-base-dev
libqt6opengl6-dev
qt6-svg-dev
libqt6svg6
libpoppler-glib-dev
libpoppler-private-dev
libcairo2-dev
librsvg2-dev
librsvg2-bin
libfontconfig-dev
liblzo2-dev
zlib1g-dev
libspeechd-dev
libxcb1-dev
fonts-urw-base35
fonts-dejavu-core
fontconfig
locales
cups
cups-client
cups-filters
dbus
poppler-utils
groff-base
python3-dbus
xvfb
at-spi2-core
xauth
xdotool
trayer
x11-apps
desktop-file-utils
x11-utils
weston
qt6-wayland
"
# The cross compiler for the arm64 compile check of the render core.
if [ "$(dpkg --print-architecture)" = amd64 ]; then
    PACKAGES="$PACKAGES g++-aarch64-linux-gnu"
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages:$missing (run this script as root to install them)" >&2
        exit 1
    fi
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    # shellcheck disable=SC2086
    apt-get install -y -q --no-install-recommends $missing
fi
