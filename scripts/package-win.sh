#!/usr/bin/env bash
# Builds dist/MorvaneController-VERSION-Setup.exe with NSIS from the Windows build's files in
# dist/ (packaging/windows/installer.nsi).
#   scripts/package-win.sh VERSION
set -euo pipefail
cd "$(dirname "$0")/.."

version=$1
setup="dist/MorvaneController-$version-Setup.exe"
makensis -V2 -NOCD -DVERSION="$version" -DDIST="$PWD/dist" \
    -DICON="$PWD/packaging/icons/morvane-controller.ico" -DOUTFILE="$PWD/$setup" \
    packaging/windows/installer.nsi >/dev/null
echo "$setup"
