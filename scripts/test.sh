#!/usr/bin/env bash
# The test command: installs what is missing, builds every configuration and runs every test,
# native and under Wine. Prints one line per stage and exits non-zero if any stage failed.
# Stages marked "needed" stop the run when they fail, since nothing after them can work.
# A test stage that hangs (a window or a MIDI port that never answers) is ended, with every
# process it started, after 20 minutes and counts as failed.
set -uo pipefail
cd "$(dirname "$0")/.."

passed=0
failed_stages=()
stage_time_limit=1200

run_stage() {  # run_stage needed|check NAME COMMAND...
    local kind=$1 name=$2 started=$SECONDS
    shift 2
    echo "=== $name"
    [[ "$kind" == check ]] && set -- timeout --kill-after=20 "$stage_time_limit" "$@"
    if "$@"; then
        echo "=== $name: passed in $((SECONDS - started)) s"
        passed=$((passed + 1))
        return 0
    fi
    echo "=== $name: FAILED after $((SECONDS - started)) s"
    failed_stages+=("$name")
    if [[ "$kind" == needed ]]; then
        echo "test: stopping, later stages need this one"
        echo "test: $passed passed, ${#failed_stages[@]} failed"
        exit 1
    fi
}

run_stage needed "install dependencies" scripts/install-deps.sh
run_stage check "install real hosts (Ardour, qtractor, MusE)" scripts/install-real-hosts.sh
run_stage needed "build Linux and Windows" scripts/build.sh linux win
run_stage needed "build with sanitizers" scripts/build.sh asan

run_stage check "unit tests" ctest --test-dir build/linux --output-on-failure -j2
run_stage check "unit tests with sanitizers" ctest --test-dir build/asan --output-on-failure -j2
# The host sessions drive the editor through the test entries: they run on the test build of
# each module (dist/test/), the shipped module with those entries added.
run_stage check "host session, Linux module" \
    tests/e2e/module-session.sh dist/morvane-host dist/test/MorvaneController.so
run_stage check "host session, Linux module with sanitizers" \
    tests/e2e/module-session.sh --label sanitizers build/asan/dist/morvane-host build/asan/dist/test/MorvaneController.so
run_stage check "host session, Windows module under Wine" \
    tests/e2e/module-session.sh --wine dist/morvane-host.exe dist/test/MorvaneController.dll
run_stage check "CLAP host session, Linux" \
    tests/e2e/clap-host-session.sh dist/morvane-clap-host dist/test/MinimalClapPlugin.clap
run_stage check "CLAP host, the test plugin's editor on X11" \
    tests/e2e/clap-host-gui.sh dist/morvane-clap-host dist/test/MinimalClapPlugin.clap
run_stage check "CLAP plugin session, Linux" \
    tests/e2e/clap-host-session.sh dist/morvane-clap-host dist/MorvaneController.clap tests/e2e/clap-plugin-session.txt
run_stage check "CLAP plugin, its editor on X11" \
    tests/e2e/clap-host-gui.sh dist/morvane-clap-host dist/MorvaneController.clap tests/e2e/clap-plugin-gui.txt
run_stage check "CLAP plugin, its X11 editor on the host's main thread" \
    tests/e2e/clap-host-gui.sh dist/morvane-clap-host dist/MorvaneController.clap tests/e2e/clap-plugin-gui-threads.txt
run_stage check "CLAP host session, Windows under Wine" \
    tests/e2e/clap-host-session.sh --wine dist/morvane-clap-host.exe dist/test/windows/MinimalClapPlugin.clap
run_stage check "CLAP host, the test plugin's editor under Wine" \
    tests/e2e/clap-host-gui.sh --wine dist/morvane-clap-host.exe dist/test/windows/MinimalClapPlugin.clap
run_stage check "CLAP plugin session, Windows under Wine" \
    tests/e2e/clap-host-session.sh --wine dist/morvane-clap-host.exe dist/windows/MorvaneController.clap tests/e2e/clap-plugin-session.txt
run_stage check "CLAP plugin, its editor under Wine" \
    tests/e2e/clap-host-gui.sh --wine dist/morvane-clap-host.exe dist/windows/MorvaneController.clap tests/e2e/clap-plugin-gui.txt
run_stage check "editor window, Windows module under Wine" \
    tests/e2e/editor-window.sh dist/morvane-host.exe dist/MorvaneController.dll build/screenshots
run_stage check "editor window, Linux module on X11" \
    tests/e2e/editor-x11.sh dist/morvane-host dist/MorvaneController.so build/screenshots-x11
run_stage check "application, Linux, with JACK MIDI ports" \
    tests/e2e/app-jack.sh dist/morvane-controller build/linux/tests/morvane-midi-feed build/screenshots
run_stage check "application, Windows, under Wine" \
    tests/e2e/app-wine.sh dist/MorvaneController.exe build/screenshots
run_stage check "real hosts: Ardour, qtractor and MusE on the Linux module" \
    tests/real-hosts/run.sh dist/MorvaneController.so
run_stage check "real hosts: the Linux editor in Ardour's GUI" \
    tests/real-hosts/ardour-editor.sh dist/MorvaneController.so
run_stage check "real hosts: the Linux editor in MusE's GUI" \
    tests/real-hosts/muse-editor.sh dist/MorvaneController.so
run_stage check "real hosts: the Linux editor in qtractor's GUI" \
    tests/real-hosts/qtractor-editor.sh dist/MorvaneController.so
run_stage check "real hosts: the CLAP plugin in qtractor (scan, editor, state, automation, MIDI)" \
    tests/real-hosts/qtractor-clap.sh dist/MorvaneController.clap build/screenshots-qtractor
run_stage check "Windows installer under Wine" \
    tests/packaging/installer-wine.sh dist/MorvaneController-1.0.0-Setup.exe dist/morvane-host.exe
# Installs the package and removes it again, also on failure; later stages load the build's module.
run_stage check "Debian package: installed, found by the real hosts, removed" \
    tests/packaging/deb-package.sh dist/morvane-controller_1.0.0_amd64.deb
# On a virtual display, so that the X11 editor's own thread paints in them too.
run_stage check "concurrency with ThreadSanitizer" \
    bash -c 'scripts/build.sh tsan && source scripts/lib/x11-session.sh && start_x11_session &&
             trap stop_x11_session EXIT && build/tsan/tests/morvane_tests --gtest_filter="Concurrency*"'
run_stage check "fuzzers, a minute each" scripts/fuzz.sh 60

echo "test: $passed passed, ${#failed_stages[@]} failed"
if ((${#failed_stages[@]} > 0)); then
    printf 'test: failed stage: %s\n' "${failed_stages[@]}"
    exit 1
fi
