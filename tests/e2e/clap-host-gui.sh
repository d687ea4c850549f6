#!/usr/bin/env bash
# Runs the project's CLAP host with a plugin's editor (its test plugin's by default), with real
# input, and checks that the host prints exactly the transcript (clap-host-gui.txt by default,
# through module-session.sh): natively on a virtual X display, or with --wine the Windows host
# and plugin under Wine.
#   tests/e2e/clap-host-gui.sh [--wine] HOST PLUGIN.clap [TRANSCRIPT]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
use_wine=false
[[ "${1:-}" == --wine ]] && { use_wine=true; shift; }
(($# == 2 || $# == 3)) || { echo "usage: $0 [--wine] HOST PLUGIN.clap [TRANSCRIPT]" >&2; exit 2; }
host=$(realpath "$1")
transcript=$(realpath "${3:-$here/clap-host-gui.txt}")

# The plugin is copied in and named relatively, which Wine's LoadLibrary takes as it is.
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$2" "$folder/"
# A settings folder of its own: the editor's stored scale is 1.
export XDG_CONFIG_HOME=$folder/config
if $use_wine; then
    # Windows looks for a named library beside the program first, where dist/ may hold the
    # Linux plugin of the same name: the host runs from the folder too.
    cp "$host" "$folder/"
    host=$folder/$(basename "$host")
    # No stored scale in the project's Wine prefix: the editor opens at scale 1.
    prefix=${MORVANE_WINEPREFIX:-$(cd "$here/../.." && pwd)/build/wine-prefix}
    rm -rf "$prefix"/drive_c/users/*/AppData/Local/Brackenmoor
    sed 's/^gui-open: x11,/gui-open: win32,/' "$transcript" > "$folder/session.txt"
    cd "$folder"
    "$here/module-session.sh" --wine --label "clap editor, wine" "$host" "$(basename "$2")" session.txt
else
    source "$here/../../scripts/lib/x11-session.sh"
    start_x11_session
    trap 'stop_x11_session; rm -rf "$folder"' EXIT
    cd "$folder"
    "$here/module-session.sh" --label "clap editor, X11" "$host" "$(basename "$2")" "$transcript"
fi
