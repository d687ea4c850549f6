#!/usr/bin/env bash
# Installs every Debian package the builds and tests need, then makes sure the static
# MinGW build of cairo is in its cache. Quiet and idempotent: a machine that has everything
# gets through in a second or two and apt is not touched.
set -euo pipefail
source "$(dirname "$0")/lib/install-packages.sh"

packages=(
    build-essential cmake pkg-config make xz-utils
    g++-mingw-w64-x86-64
    wine wine64
    xvfb xdotool imagemagick x11-utils
    libcairo2-dev fonts-dejavu-core
    librtmidi-dev jackd2
    libx11-dev libxext-dev libxtst-dev openbox zenity
    libdbus-1-dev dbus-daemon python3-dbus python3-gi
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    nsis lintian desktop-file-utils
)

install_missing_packages install-deps "${packages[@]}"

"$(dirname "$0")/build-cairo-mingw.sh" >/dev/null
"$(dirname "$0")/build-rtmidi-mingw.sh" >/dev/null
