#!/usr/bin/env bash
# The demo: installs what is missing, builds both modules into dist/, then loads
# MorvaneController.dll (its test build, dist/test/) in the project's Windows host under Wine
# (on a virtual display started here) and shows what the module reports and the MIDI that a
# few editor changes send.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh linux win >/dev/null

source scripts/lib/wine-session.sh
trap stop_wine_session EXIT
start_wine_session

echo
# The editor changes come through the test entry MorvaneEditorChange, which only the test build
# of the module (dist/test/) has; the module users install is the same without it.
echo "=== MorvaneController.dll (its test build) in morvane-host.exe under Wine"
wine dist/morvane-host.exe dist/test/MorvaneController.dll \
    "open" "report" \
    "editor-change 12 0.5" "param 12" "editor-change 12 1" \
    "editor-change 0 0.6" "param 0" "editor-change 5 1" "param 5" \
    "midi 17 90 3C 64" \
    "close" | tr -d '\r'
