#!/usr/bin/env bash
# Renders the committed pictures of the icon from morvane-controller.svg: the 48-pixel PNG of
# the Linux package and the .ico (16, 24, 32, 48 and 256 pixels) of the Windows resources.
# Run it after changing the SVG.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/install-packages.sh"
install_missing_packages icons librsvg2-bin imagemagick

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pictures=()
for size in 16 24 32 48 256; do
    rsvg-convert -w "$size" -h "$size" "$here/morvane-controller.svg" -o "$work/$size.png"
    pictures+=("$work/$size.png")
done
convert "$work/48.png" -strip "$here/morvane-controller-48.png"
convert "${pictures[@]}" "$here/morvane-controller.ico"
