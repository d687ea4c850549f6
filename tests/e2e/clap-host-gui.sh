#!/usr/bin/env bash
# Runs the project's CLAP host with its test plugin's editor on a virtual X display, with real
# input, and checks that the host prints exactly clap-host-gui.txt (through module-session.sh).
#   tests/e2e/clap-host-gui.sh HOST PLUGIN.clap
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
(($# == 2)) || { echo "usage: $0 HOST PLUGIN.clap" >&2; exit 2; }
source "$here/../../scripts/lib/x11-session.sh"
start_x11_session
trap stop_x11_session EXIT
"$here/module-session.sh" --label "clap editor, X11" "$1" "$2" "$here/clap-host-gui.txt"
