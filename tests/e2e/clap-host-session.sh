#!/usr/bin/env bash
# Runs the project's CLAP host on its test plugin with the session of clap-host-session.txt and
# checks that the host prints exactly that transcript (through module-session.sh). The session
# saves a state file, so it runs in a folder of its own.
#   tests/e2e/clap-host-session.sh [--wine] HOST PLUGIN.clap
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
options=(--label "clap, native")
[[ "${1:-}" == --wine ]] && { options=(--wine --label "clap, wine"); shift; }
(($# == 2)) || { echo "usage: $0 [--wine] HOST PLUGIN.clap" >&2; exit 2; }
host=$(realpath "$1")

# The plugin is copied in and named relatively, which Wine's LoadLibrary takes as it is.
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$2" "$folder/"
# On Windows the test plugin's editor needs no descriptor support.
transcript=$folder/session.txt
if [[ "${options[0]}" == --wine ]]; then
    sed 's/^\(extensions: .*\) clap\.posix-fd-support$/\1/' "$here/clap-host-session.txt" > "$transcript"
else
    cp "$here/clap-host-session.txt" "$transcript"
fi
cd "$folder"
"$here/module-session.sh" "${options[@]}" "$host" "$(basename "$2")" "$transcript"
