#!/usr/bin/env bash
# Draws the editor at scales 1 and 2 into docs/editor-scale1.png and docs/editor-scale2.png:
# the project's host opens the Linux module's editor headless (through the test build of the
# module in DIST_DIR/test, which has the MorvaneEditorScript entry), drags the corner handle to
# scale 2, and saves the back buffer each time. The settings file goes to a scratch folder.
#   scripts/editor-screenshots.sh [DIST_DIR]     (default: dist)
set -euo pipefail
cd "$(dirname "$0")/.."

dist=${1:-dist}
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT

XDG_CONFIG_HOME="$settings" "$dist/morvane-host" "$dist/test/MorvaneController.so" \
    open \
    "editor open" \
    "editor png docs/editor-scale1.png" \
    "editor drag 392 354 762 762" \
    "editor png docs/editor-scale2.png" \
    "editor close" \
    close
