#!/usr/bin/env bash
# Loads the Linux module in three hosts that others wrote (Ardour 7, qtractor, MusE): each
# host's VST scanner must report what the module is, and Ardour's headless Lua session must
# pass the MIDI fed into the module through it unchanged.
#
#   tests/real-hosts/run.sh [--installed] [path/to/MorvaneController.so]
#
# --installed: the module is installed in a folder the hosts search by themselves, so Ardour's
# session gets no plugin path and must find it there.
#
# The scanners exit 0 even when they cannot load a module, so every check reads what they
# print. Everything a host writes (caches, configuration, the session) goes to a throwaway
# home folder, so no run depends on the machine's user settings.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
plugin_path_given=1
if [[ "${1:-}" == --installed ]]; then
    plugin_path_given=0
    shift
fi
module="$(realpath -m "${1:-$repo/dist/MorvaneController.so}")"

# The effect name is longer than the interface's 32-byte name field; the module cuts it there,
# so hosts show its first 31 characters.
readonly name_shown="Morvane Controller v1.0.0"
readonly vendor="Brackenmoor"
readonly unique_id=1232102758  # 'Ipef'

readonly ardour_lib=/usr/lib/ardour7
readonly qtractor_scan=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
readonly scan_timeout=30
readonly session_timeout=120

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"

passed=0
failed=0
problems=()

now() { date +%s.%N; }
seconds_since() { awk -v start="$1" -v end="$(now)" 'BEGIN { printf "%.2f", end - start }'; }

# expect LABEL CONDITION-TEXT COMMAND...: runs a test command and notes what failed.
expect() {
    local label="$1" what="$2"
    shift 2
    if ! "$@"; then problems+=("$label: $what"); fi
}
contains() { grep -qF -- "$2" <<<"$1"; }
has_bits() { (( ($1 & $2) == $2 )); }

# finish LABEL START: counts the check as passed when it noted no problem since it began.
finish() {
    local label="$1" start="$2" before="$3"
    if ((${#problems[@]} == before)); then
        passed=$((passed + 1))
        echo "real-hosts: PASS $label ($(seconds_since "$start") s)"
    else
        failed=$((failed + 1))
        echo "real-hosts: FAIL $label ($(seconds_since "$start") s)"
        for problem in "${problems[@]:before}"; do echo "real-hosts:   $problem"; done
    fi
}

check_ardour_scanner() {
    local start before output info
    start="$(now)" before=${#problems[@]}
    output="$(LD_LIBRARY_PATH="$ardour_lib" timeout "$scan_timeout" \
        "$ardour_lib/ardour-vst-scanner" -f -v "$module" 2>&1)"
    info="$(grep -o '<VST2Info [^>]*>' <<<"$output")"
    echo "real-hosts: ardour-vst-scanner: $(grep -o 'Found Plugin: .*' <<<"$output") $info"
    expect ardour "found the plugin" contains "$output" "Found Plugin: 'fepI' $name_shown"
    expect ardour "id" contains "$info" "id=\"$unique_id\""
    expect ardour "name" contains "$info" "name=\"$name_shown\""
    expect ardour "vendor" contains "$info" "creator=\"$vendor\""
    expect ardour "category" contains "$info" 'category="Effect"'
    expect ardour "2 audio inputs and 2 outputs" contains "$info" 'n_inputs="2" n_outputs="2"'
    expect ardour "MIDI output" contains "$info" 'n_midi_outputs="1"'
    expect ardour "editor" contains "$info" 'has_editor="1"'
    finish "ardour-vst-scanner" "$start" "$before"
}

check_qtractor_scanner() {
    local start before output line
    start="$(now)" before=${#problems[@]}
    output="$(echo "VST:$module" | timeout "$scan_timeout" "$qtractor_scan" 2>&1)"
    line="$(grep '^VST|' <<<"$output" | head -n 1)"
    echo "real-hosts: qtractor_plugin_scan: ${line:-$output}"
    # VST|name|audio in:out|MIDI in:out|parameters in:out|flags|file|index|id
    local fields
    IFS='|' read -r -a fields <<<"$line"
    expect qtractor "name" test "${fields[1]:-}" = "$name_shown"
    expect qtractor "2 audio inputs and 2 outputs" test "${fields[2]:-}" = "2:2"
    expect qtractor "MIDI output" test "${fields[3]#*:}" = "1"
    expect qtractor "editor" contains ",${fields[5]:-}," ",GUI,"
    expect qtractor "file" test "${fields[6]:-}" = "$module"
    expect qtractor "id" test "${fields[8]:-}" = "$(printf '0x%x' "$unique_id")"
    finish "qtractor_plugin_scan" "$start" "$before"
}

# The value of a one-line XML element, or empty; the apostrophe is the only entity it decodes.
element() { sed -n "s:.*<$2>\(.*\)</$2>.*:\1:p" <<<"$1" | head -n 1 | sed "s/&apos;/'/g"; }

check_muse_scanner() {
    local start before output xml="$work/muse-scan.xml"
    start="$(now)" before=${#problems[@]}
    : >"$xml"  # the scanner writes only into a file that exists
    output="$(timeout "$scan_timeout" muse_plugin_scan -t 16 -f "$module" -o "$xml" -p 2>&1)"
    output="$(cat "$xml")"
    local name maker inports outports flags vst_flags
    name="$(element "$output" name)" maker="$(element "$output" maker)"
    inports="$(element "$output" inports)" outports="$(element "$output" outports)"
    flags="$(element "$output" pluginFlags)" vst_flags="$(element "$output" vstPluginFlags)"
    echo "real-hosts: muse_plugin_scan: type=$(element "$output" type) name=$name" \
        "maker=$maker uniqueID=$(element "$output" uniqueID) inports=$inports" \
        "outports=$outports pluginFlags=${flags:-none} vstPluginFlags=${vst_flags:-none}"
    expect muse "loaded as a VST plugin" contains "$output" "<type>16</type>"
    expect muse "id" test "$(element "$output" uniqueID)" = "$unique_id"
    expect muse "name" test "$name" = "$name_shown"
    expect muse "vendor" test "$maker" = "$vendor"
    expect muse "2 audio inputs and 2 outputs" test "$inports:$outports" = "2:2"
    # vstPluginFlags bits 1 and 2: the module sends events and MIDI events.
    expect muse "MIDI output" has_bits "${vst_flags:-0}" 3
    # pluginFlags bit 1: the plugin has its own editor.
    expect muse "editor" has_bits "${flags:-0}" 1
    finish "muse_plugin_scan" "$start" "$before"
}

check_ardour_session() {
    local start before output
    start="$(now)" before=${#problems[@]}
    # The session finds only plugins in the scanner's cache, so scan first.
    LD_LIBRARY_PATH="$ardour_lib" timeout "$scan_timeout" \
        "$ardour_lib/ardour-vst-scanner" -f "$module" >/dev/null 2>&1
    local plugin_path=()
    ((plugin_path_given)) && plugin_path=(LXVST_PATH="$(dirname "$module")")
    # The environment of Debian's ardour7-lua wrapper, with the test processors' folder first.
    output="$(env -u LXVST_PATH -u VST_PATH "${plugin_path[@]}" LD_LIBRARY_PATH="$ardour_lib" ARDOUR_DLL_PATH="$ardour_lib" \
        ARDOUR_CONFIG_PATH=/etc/ardour7 VAMP_PATH="$ardour_lib/vamp" \
        ARDOUR_DATA_PATH="$here/ardour-data:/usr/share/ardour7" \
        MORVANE_SESSION_DIR="$work/session" MORVANE_PLUGIN_NAME="$name_shown" \
        timeout "$session_timeout" "$ardour_lib/luasession" "$here/ardour_midi_through.lua" 2>&1)"
    local status=$?
    grep '^ardour-midi:' <<<"$output" | sed 's/^/real-hosts: /'
    expect ardour-session "the session ran (exit $status)" test "$status" -eq 0
    expect ardour-session "MIDI through the module" contains "$output" "ardour-midi: PASS"
    finish "ardour-session-midi-through" "$start" "$before"
}

stage_start="$(now)"
if [[ ! -f "$module" ]]; then
    echo "real-hosts: no module at $module (build it first)"
    echo "real-hosts: 0 passed, 1 failed"
    exit 1
fi
echo "real-hosts: module $module"
check_ardour_scanner
check_qtractor_scanner
check_muse_scanner
check_ardour_session
echo "real-hosts: stage took $(seconds_since "$stage_start") s"
echo "real-hosts: $passed passed, $failed failed"
((failed == 0))
