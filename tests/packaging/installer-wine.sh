#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own that is thrown away at the end:
# a silent install puts every file in place with its shortcut, version resources and uninstall
# key, the CLAP plugin in Common Files\CLAP; the project's hosts load the installed plugins; a
# second silent install over an older version into another plugin folder (/D=) updates in place
# and moves the VST plugin; a newer installed version is never replaced; the silent uninstall
# leaves no file, folder (Common Files\CLAP, which the install made, included) or key behind and
# removes nothing else: the user's settings files and folders stay.
#   tests/packaging/installer-wine.sh MorvaneController-VERSION-Setup.exe morvane-host.exe
# Prints PASS or FAIL per check, then "installer: N passed, N failed"; exits 1 on any failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
(($# == 2)) || { echo "usage: $0 SETUP.exe morvane-host.exe" >&2; exit 2; }
setup=$(realpath "$1")
host=$(realpath "$2")
clap_host="$(dirname "$host")/morvane-clap-host.exe"
version=$(sed -n 's/.*MorvaneController-\(.*\)-Setup\.exe$/\1/p' <<<"$setup")

work=$(mktemp -d)
export MORVANE_WINEPREFIX="$work/prefix"
source "$here/../../scripts/lib/wine-session.sh"
cleanup() {
    stop_wine_session
    rm -rf "$work"
}
trap cleanup EXIT
start_wine_session >/dev/null

readonly uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\MorvaneController'
readonly product_key='HKLM\Software\Brackenmoor\Morvane Controller'
readonly default_plugin_folder='C:\Program Files\VSTPlugins'
readonly other_plugin_folder='C:\Audio\VST2'
readonly app_folder='C:\Program Files\Morvane Controller'
readonly clap_folder='C:\Program Files\Common Files\CLAP'
drive="$WINEPREFIX/drive_c"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Morvane Controller.lnk"
unix_path() { winepath -u "$1" 2>/dev/null; }

verdict_label="installer"
source "$here/../lib/verdict.sh"
contains() { grep -qF -- "$2" <<<"$1"; }
registry() { wine reg query "$@" 2>/dev/null | tr -d '\r'; }
no_key() { ! wine reg query "$1" >/dev/null 2>&1; }
same_file() { cmp -s "$1" "$2"; }
# What a program's properties show: its VERSIONINFO strings, read back by windres.
version_info() { x86_64-w64-mingw32-windres --input-format=coff -i "$1" -O rc 2>&1; }
has_version_info() {
    local info=$1 description=$2
    contains "$info" '"ProductName", "Morvane Controller' && contains "$info" "\"ProductVersion\", \"$version" &&
        contains "$info" '"CompanyName", "Brackenmoor' && contains "$info" "\"FileDescription\", \"$description" &&
        contains "$info" 'RT_GROUP_ICON'
}
# Every file and folder of the prefix's drive but the temporary ones Wine and NSIS use.
drive_listing() { (cd "$drive" && find . ! -path '*/Temp*' ! -path './windows/*' | sort); }

installed_app="$(unix_path "$app_folder")/MorvaneController.exe"
uninstaller="$(unix_path "$app_folder")/Uninstall.exe"

for file in "$setup" "$(dirname "$setup")/MorvaneController.dll" "$(dirname "$setup")/MorvaneController.exe"; do
    info=$(version_info "$file")
    description=$(sed -n 's/.*"FileDescription", "\([^"]*\)".*/\1/p' <<<"$info")
    verdict "$(basename "$file"): version $version, product, company, description and icon ($description)" \
        "$info" has_version_info "$info" "Morvane Controller"
done

# The user ran the plugin before: settings that every step must leave alone.
settings_root=$(find "$drive/users" -maxdepth 1 -mindepth 1 -type d ! -name Public | head -n 1)
settings="$settings_root/AppData/Local/Brackenmoor/Brackenmoor's Morvane Controller v1.0.0"
mkdir -p "$settings"
printf '[GuiScale]\r\nScale=1.5\r\n' >"$settings/GuiScale.ini"
printf '[Ports]\r\nOutput=USB MIDI Interface\r\n' >"$settings/Application.ini"
# An empty folder of the user's, in which the update makes the new plugin folder.
mkdir -p "$(unix_path 'C:\Audio')"
listing_before=$(drive_listing)

started=$(date +%s.%N)
wine "$setup" /S
status=$?
wineserver --wait
seconds=$(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')
echo "installer: silent install took $seconds s ($(stat -c %s "$setup") bytes)"
default_plugin="$(unix_path "$default_plugin_folder")/MorvaneController.dll"
verdict "silent install exits 0" "exit $status" test "$status" -eq 0
verdict "the plugin in $default_plugin_folder" "" same_file "$default_plugin" "$(dirname "$setup")/MorvaneController.dll"
clap_plugin="$(unix_path "$clap_folder")/MorvaneController.clap"
verdict "the CLAP plugin in $clap_folder" "" same_file "$clap_plugin" "$(dirname "$setup")/windows/MorvaneController.clap"
verdict "the application in $app_folder" "" same_file "$installed_app" "$(dirname "$setup")/MorvaneController.exe"
verdict "the uninstaller in $app_folder" "" test -f "$uninstaller"
verdict "the Start-menu shortcut" "" test -f "$shortcut"
entry=$(registry "$uninstall_key")
expected_entry=("DisplayName    REG_SZ    Morvane Controller" "DisplayVersion    REG_SZ    $version"
    "Publisher    REG_SZ    Brackenmoor" "DisplayIcon    REG_SZ    $app_folder\\Uninstall.exe,0"
    "UninstallString    REG_SZ    \"$app_folder\\Uninstall.exe\"" "EstimatedSize    REG_DWORD    0x")
for line in "${expected_entry[@]}"; do
    verdict "Add/Remove Programs entry: ${line%%  *}" "$entry" contains "$entry" "$line"
done
size_kib=$(sed -n 's/.*EstimatedSize *REG_DWORD *0x\([0-9a-f]*\).*/\1/p' <<<"$entry")
installed_kib=$(( ($(stat -c %s "$default_plugin") + $(stat -c %s "$clap_plugin") + $(stat -c %s "$installed_app")) / 1024 ))
verdict "its size is the installed files' ($((16#${size_kib:-0})) KiB for $installed_kib KiB)" "" \
    test "$(( 16#${size_kib:-0} - installed_kib ))" -ge -8 -a "$(( 16#${size_kib:-0} - installed_kib ))" -le 8
remembered=$(registry "$product_key" /v VstPluginFolder)
verdict "the plugin folder is remembered" "$remembered" contains "$remembered" "$default_plugin_folder"

host_output=$(wine "$host" "$default_plugin_folder\\MorvaneController.dll" 2>&1 | tr -d '\r')
verdict "the project's host loads the installed plugin" "$host_output" contains "$host_output" "Brackenmoor"
clap_output=$(wine "$clap_host" "$clap_folder\\MorvaneController.clap" 2>&1 | tr -d '\r')
verdict "the project's CLAP host loads the installed CLAP plugin" "$clap_output" \
    contains "$clap_output" "com.brackenmoor.morvane-controller"

# An update over an older version, silently into another plugin folder.
wine reg add "$uninstall_key" /v DisplayVersion /t REG_SZ /d 0.9.0 /f >/dev/null 2>&1
wine "$setup" /S "/D=$other_plugin_folder"
status=$?
wineserver --wait
other_plugin="$(unix_path "$other_plugin_folder")/MorvaneController.dll"
verdict "update over 0.9.0 into $other_plugin_folder exits 0" "exit $status" test "$status" -eq 0
verdict "the plugin is in the new folder" "" same_file "$other_plugin" "$(dirname "$setup")/MorvaneController.dll"
verdict "and no longer in the old one" "" test ! -e "$default_plugin"
verdict "the CLAP plugin stays in $clap_folder" "" same_file "$clap_plugin" "$(dirname "$setup")/windows/MorvaneController.clap"
entry=$(registry "$uninstall_key")
verdict "the entry shows $version again" "$entry" contains "$entry" "DisplayVersion    REG_SZ    $version"
remembered=$(registry "$product_key" /v VstPluginFolder)
verdict "the new folder is remembered" "$remembered" contains "$remembered" "$other_plugin_folder"
host_output=$(wine "$host" "$other_plugin_folder\\MorvaneController.dll" 2>&1 | tr -d '\r')
verdict "the project's host loads the plugin from the new folder" "$host_output" contains "$host_output" "Brackenmoor"

# A newer installed version stays.
wine reg add "$uninstall_key" /v DisplayVersion /t REG_SZ /d 9.0.0 /f >/dev/null 2>&1
rm "$installed_app"
wine "$setup" /S
status=$?
wineserver --wait
verdict "over a newer version: refused with exit 2" "exit $status" test "$status" -eq 2
verdict "and nothing installed" "" test ! -e "$installed_app"
wine reg add "$uninstall_key" /v DisplayVersion /t REG_SZ /d "$version" /f >/dev/null 2>&1
cp "$(dirname "$setup")/MorvaneController.exe" "$installed_app"

# The plugin, loaded by the host above, keeps its own settings file up to date: compare from here.
cp "$settings/GuiScale.ini" "$settings/Application.ini" "$work/"
wine "$uninstaller" /S
status=$?
wineserver --wait  # the uninstaller runs on from a copy of itself in the temporary folder
verdict "silent uninstall exits 0" "exit $status" test "$status" -eq 0
left=$(diff <(echo "$listing_before") <(drive_listing))
verdict "no installed file or folder is left" "$left" test -z "$left"
verdict "the uninstall key is gone" "" no_key "$uninstall_key"
verdict "the product key is gone" "" no_key "$product_key"
verdict "GuiScale.ini stays as it was" "" same_file "$settings/GuiScale.ini" "$work/GuiScale.ini"
verdict "Application.ini stays as it was" "" same_file "$settings/Application.ini" "$work/Application.ini"

echo "installer: $passed passed, $failed failed"
((failed == 0))
