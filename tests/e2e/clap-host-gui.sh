#!/usr/bin/env bash
# Runs the project's CLAP host with its test plugin's editor, with real input, and checks that
# the host prints exactly clap-host-gui.txt (through module-session.sh): natively on a virtual
# X display, or with --wine the Windows host and plugin under Wine.
#   tests/e2e/clap-host-gui.sh [--wine] HOST PLUGIN.clap
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
use_wine=false
[[ "${1:-}" == --wine ]] && { use_wine=true; shift; }
(($# == 2)) || { echo "usage: $0 [--wine] HOST PLUGIN.clap" >&2; exit 2; }
host=$(realpath "$1")

# The plugin is copied in and named relatively, which Wine's LoadLibrary takes as it is.
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$2" "$folder/"
if $use_wine; then
    sed 's/^gui-open: x11,/gui-open: win32,/' "$here/clap-host-gui.txt" > "$folder/session.txt"
    cd "$folder"
    "$here/module-session.sh" --wine --label "clap editor, wine" "$host" "$(basename "$2")" session.txt
else
    source "$here/../../scripts/lib/x11-session.sh"
    start_x11_session
    trap 'stop_x11_session; rm -rf "$folder"' EXIT
    cd "$folder"
    "$here/module-session.sh" --label "clap editor, X11" "$host" "$(basename "$2")" "$here/clap-host-gui.txt"
fi
