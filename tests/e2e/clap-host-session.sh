#!/usr/bin/env bash
# Runs the project's CLAP host on a plugin (its test plugin by default) with the session of a
# transcript (clap-host-session.txt by default) and checks that the host prints exactly that
# transcript (through module-session.sh). The session saves a state file, so it runs in a
# folder of its own.
#   tests/e2e/clap-host-session.sh [--wine] HOST PLUGIN.clap [TRANSCRIPT]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
options=(--label "clap, native")
[[ "${1:-}" == --wine ]] && { options=(--wine --label "clap, wine"); shift; }
(($# == 2 || $# == 3)) || { echo "usage: $0 [--wine] HOST PLUGIN.clap [TRANSCRIPT]" >&2; exit 2; }
host=$(realpath "$1")
source_transcript=$(realpath "${3:-$here/clap-host-session.txt}")

# The plugin is copied in and named relatively, which Wine's LoadLibrary takes as it is.
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$2" "$folder/"
# Windows looks for a named library beside the program first, where dist/ may hold the Linux
# plugin of the same name: the host runs from the folder too.
if [[ "${options[0]}" == --wine ]]; then
    cp "$host" "$folder/"
    host=$folder/$(basename "$host")
fi
# On Windows the editors need no descriptor support.
transcript=$folder/session.txt
if [[ "${options[0]}" == --wine ]]; then
    sed 's/^\(extensions: .*\) clap\.posix-fd-support$/\1/' "$source_transcript" > "$transcript"
else
    cp "$source_transcript" "$transcript"
fi
cd "$folder"
"$here/module-session.sh" "${options[@]}" "$host" "$(basename "$2")" "$transcript"
