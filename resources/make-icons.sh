#!/usr/bin/env bash
# Draws morvane-controller-48.png and morvane-controller.ico (48, 32 and 16 px) with the same
# shapes as morvane-controller.svg (ImageMagick here has no SVG renderer). Run after changing
# the SVG, and commit the results.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 48x48 xc:none \
    -fill '#20343c' -draw 'roundrectangle 2,2 45,45 7,7' \
    -stroke '#f2f2f2' -strokewidth 2 -fill none \
    -draw 'line 9,14 39,14' -draw 'line 9,24 39,24' -draw 'line 9,34 39,34' \
    -stroke none -fill '#3fc1b0' \
    -draw 'roundrectangle 26,9 31,18 1.5,1.5' \
    -draw 'roundrectangle 13,19 18,28 1.5,1.5' \
    -draw 'roundrectangle 30,29 35,38 1.5,1.5' \
    png32:morvane-controller-48.png
convert morvane-controller-48.png -define icon:auto-resize=48,32,16 morvane-controller.ico
