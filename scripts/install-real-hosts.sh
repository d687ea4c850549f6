#!/usr/bin/env bash
# Installs the three Linux hosts the real-host tests load the module in: Ardour 7 (its VST
# scanner and headless Lua session), qtractor and MusE (their VST scanners). Idempotent: a
# machine that has them gets through without touching apt.
set -euo pipefail
source "$(dirname "$0")/lib/install-packages.sh"

packages=(ardour qtractor muse)

install_missing_packages install-real-hosts "${packages[@]}"
