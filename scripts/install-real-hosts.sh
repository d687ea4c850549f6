#!/usr/bin/env bash
# Installs the three Linux hosts the real-host tests load the module in: Ardour 7 (its VST
# scanner and headless Lua session), qtractor and MusE (their VST scanners). Idempotent: a
# machine that has them gets through without touching apt.
set -euo pipefail

packages=(ardour qtractor muse)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    echo "install-real-hosts: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
