# Sourced by scripts that run Windows programs under Wine on a virtual display.
#   start_wine_session   starts Xvfb on a free display and prepares the project's Wine prefix;
#                        exports DISPLAY, WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES
#   stop_wine_session    ends the prefix's wineserver and the Xvfb this script started
# The caller runs stop_wine_session from an EXIT trap so that a failure stops them too.

source "$(dirname "${BASH_SOURCE[0]}")/virtual-display.sh"

start_wine_session() {
    local repository
    repository=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    export WINEPREFIX=${MORVANE_WINEPREFIX:-$repository/build/wine-prefix}
    export WINEDEBUG=-all
    # No Mono or Gecko: their installers would wait for a click on the virtual display.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    start_virtual_display 90 189 1280x1024x24 || return 1
    if [[ ! -f "$WINEPREFIX/.morvane-ready" ]]; then
        echo "wine-session: preparing the Wine prefix $WINEPREFIX (about 10 s, first run only)"
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        wine wineboot --init >/dev/null 2>&1
        # A crashing program ends with its exit code instead of opening a crash dialog.
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        wineserver --wait
        touch "$WINEPREFIX/.morvane-ready"
    fi
}

stop_wine_session() {
    if [[ -n "${WINEPREFIX:-}" ]]; then
        wineserver --kill >/dev/null 2>&1 || true
    fi
    stop_virtual_display
}
