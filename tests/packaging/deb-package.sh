#!/usr/bin/env bash
# The Debian package on this machine, which it leaves as it found it: lintian finds no error and
# every warning it gives is explained in the README, the desktop entry validates, dpkg -i
# installs the package, the hosts find the plugin where it is installed with no plugin path set
# and the real-host checks run on the installed file, qtractor's scanner finds the CLAP plugin
# in its CLAP folders, the application runs from the PATH, and
# dpkg -r removes every file. The package is removed at the end whatever happened, so later
# stages load the build's module again.
#   tests/packaging/deb-package.sh morvane-controller_VERSION_amd64.deb
# Prints PASS or FAIL per check, then "deb: N passed, N failed"; exits 1 on any failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
(($# == 1)) || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb=$(realpath "$1")
readonly package=morvane-controller
readonly installed_module=/usr/lib/vst/MorvaneController.so
readonly installed_clap=/usr/lib/clap/MorvaneController.clap
readonly qtractor_scan=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan

verdict_label="deb"
source "$here/../lib/verdict.sh"
contains() { grep -qF -- "$2" <<<"$1"; }
package_state() {  # installed, config-files, ...; not-installed also when dpkg forgot it
    local state
    state=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)
    echo "${state:-not-installed}"
}

# dpkg_waiting ARGUMENTS...: dpkg, waiting up to 10 minutes for another apt or dpkg run to let
# go of its lock.
dpkg_waiting() {
    local deadline=$((SECONDS + 600)) output
    until output=$(dpkg "$@" 2>&1); do
        if ! grep -qi 'lock' <<<"$output" || ((SECONDS >= deadline)); then
            printf '%s\n' "$output" >&2
            return 1
        fi
        sleep 5
    done
}
seconds_of() {  # seconds_of COMMAND...: runs it and prints its time in seconds on fd 3
    local started status
    started=$(date +%s.%N)
    "$@"
    status=$?
    awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }' >&3
    return "$status"
}

state=$(package_state)
if [[ "$state" != not-installed ]]; then
    echo "deb: $package is on this machine already ($state); this stage installs and removes it, so remove it first"
    exit 1
fi

work=$(mktemp -d)
cleanup() {
    local state
    trap '' TERM INT  # a time limit's second signal must not stop the removal
    state=$(package_state)
    if [[ "$state" != not-installed ]]; then
        echo "deb: removing $package ($state)"
        dpkg_waiting --purge "$package"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT  # a stage time limit still removes the package

echo "deb: $(basename "$deb"), $(stat -c %s "$deb") bytes"
mapfile -t files < <(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { sub(/^\./, "", $6); print $6 }')
mapfile -t folders < <(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ { sub(/^\./, "", $6); sub(/\/$/, "", $6); if ($6 != "") print $6 }')
folders_before=$(for folder in "${folders[@]}"; do [[ -d "$folder" ]] && echo "$folder"; done)

fields=$(dpkg-deb -f "$deb" Depends)
verdict "dependencies from the binaries: $fields" "" \
    bash -c 'for lib in libcairo2 libx11-6 librtmidi6 libstdc++6 libc6; do grep -q "$lib" <<<"$1" || exit 1; done' _ "$fields"

lintian_output=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1)
status=$?
verdict "lintian reports no errors" "$lintian_output" test "$status" -eq 0
mapfile -t warnings < <(sed -n "s/^W: $package[^:]*: \([^ ]*\).*/\1/p" <<<"$lintian_output" | sort -u)
for warning in "${warnings[@]}"; do
    verdict "lintian warning $warning is explained in the README" "" grep -qF "\`$warning\`" "$repo/README.md"
done

install_output=$(seconds_of dpkg_waiting -i "$deb" 3>"$work/install-seconds" 2>&1)
verdict "dpkg -i installs the package ($(cat "$work/install-seconds") s)" "$install_output" test "$(package_state)" = installed
missing=$(for file in "${files[@]}"; do [[ -f "$file" ]] || echo "$file"; done)
verdict "every file of the package is in place (${#files[@]} files)" "$missing" test -z "$missing"
validation=$(desktop-file-validate /usr/share/applications/$package.desktop 2>&1)
verdict "desktop-file-validate passes" "$validation" test -z "$validation"

found=$(cd / && env -i PATH=/usr/local/bin:/usr/bin:/bin sh -c 'command -v morvane-controller')
verdict "morvane-controller is on the PATH" "$found" test "$found" = /usr/bin/morvane-controller
ports=$(cd "$work" && env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" \
    timeout 30 morvane-controller --list-ports 2>&1)
status=$?
verdict "morvane-controller --list-ports runs from the PATH" "$ports" test "$status" -eq 0

# Each host's own folders, with no plugin path in the environment. MusE names its folders in
# its help; qtractor 0.9.31 has no such list, so its folders are those a trace of its start
# showed it looking at. Ardour's own search is its session below, which gets no path.
unset LXVST_PATH VST_PATH
readonly qtractor_folders=(~/.vst ~/.vst2 ~/.lxvst /usr/lib/vst /usr/lib/vst2 /usr/lib/lxvst
    /usr/lib64/vst /usr/lib64/vst2 /usr/lib64/lxvst /usr/local/lib/vst /usr/local/lib/vst2
    /usr/local/lib/lxvst /usr/local/lib64/vst /usr/local/lib64/vst2 /usr/local/lib64/lxvst)
modules_in() { find "$@" -maxdepth 1 -name '*.so' 2>/dev/null; }

qtractor_found=$(modules_in "${qtractor_folders[@]}" | sed 's/^/VST:/' | timeout 60 "$qtractor_scan" 2>&1 |
    grep '^VST|' | grep -F "|$installed_module|")
verdict "qtractor's scanner finds the plugin in qtractor's folders" "$qtractor_found" test -n "$qtractor_found"

# qtractor's CLAP folders when neither CLAP_PATH nor its own setting names any.
readonly qtractor_clap_folders=(~/.clap /usr/local/lib64/clap /usr/lib64/clap /usr/local/lib/clap /usr/lib/clap)
qtractor_clap_found=$(find "${qtractor_clap_folders[@]}" -name '*.clap' 2>/dev/null | sed 's/^/CLAP:/' |
    env -u CLAP_PATH timeout 60 "$qtractor_scan" 2>&1 | grep '^CLAP|Morvane Controller|' | grep -F "|$installed_clap|")
verdict "qtractor's scanner finds the CLAP plugin in qtractor's CLAP folders" "$qtractor_clap_found" \
    test -n "$qtractor_clap_found"

mapfile -t muse_folders < <(QT_QPA_PLATFORM=offscreen timeout 30 muse -h 2>&1 |
    sed -n 's/^ *also on Linux //p; /LXVST_PATH:/{n; s/^ *//p}' | tr ':' '\n' | sed "s|^~|$HOME|")
muse_found=""
while read -r candidate; do
    : >"$work/muse.xml"
    timeout 30 muse_plugin_scan -t 16 -f "$candidate" -o "$work/muse.xml" -p >/dev/null 2>&1
    grep -q '<name>Morvane Controller' "$work/muse.xml" && muse_found=$candidate
done < <(modules_in "${muse_folders[@]}")
verdict "MusE's scanner finds the plugin in MusE's folders (${muse_folders[*]})" "" \
    test "$muse_found" = "$installed_module"

echo "deb: the real-host checks on the installed module, no plugin path set"
real_hosts=$("$repo/tests/real-hosts/run.sh" --installed "$installed_module" 2>&1)
status=$?
sed 's/^/    /' <<<"$real_hosts"
verdict "Ardour's, qtractor's and MusE's scanners and Ardour's session on $installed_module" "" test "$status" -eq 0

remove_output=$(seconds_of dpkg_waiting -r "$package" 3>"$work/remove-seconds" 2>&1)
verdict "dpkg -r removes the package ($(cat "$work/remove-seconds") s)" "$remove_output" test "$(package_state)" = not-installed
left=$(for file in "${files[@]}"; do [[ -e "$file" ]] && echo "$file"; done
    for folder in "${folders[@]}"; do [[ -d "$folder" ]] && ! grep -qxF "$folder" <<<"$folders_before" && echo "$folder"; done)
verdict "no file or folder of the package is left" "$left" test -z "$left"

echo "deb: $passed passed, $failed failed"
((failed == 0))
