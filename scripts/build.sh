#!/usr/bin/env bash
# Builds the project and puts the finished modules and host programs into dist/.
#   scripts/build.sh [linux] [win] [asan]     (default: linux win)
#   linux  native Release build in build/linux: MorvaneController.so, morvane-host,
#          morvane-controller, tests, benchmarks; and the Debian package of the plugin and
#          the application, morvane-controller_VERSION_amd64.deb
#   win    MinGW-w64 cross build in build/win:  MorvaneController.dll, morvane-host.exe,
#          MorvaneController.exe; and their installer, MorvaneController-VERSION-Setup.exe
#          (each module also in its test build, dist/test/, with the entries the host's editor
#          commands and the end-to-end tests use)
#   asan   native build with AddressSanitizer and UndefinedBehaviorSanitizer in build/asan;
#          its modules land in build/asan/dist so that dist/ keeps the Release ones
#   tsan   the native tests with ThreadSanitizer in build/tsan
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=2
version=$(sed -n 's/^project(MorvaneController VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
configurations=("$@")
((${#configurations[@]} > 0)) || configurations=(linux win)

configure_and_build() {
    local folder=$1
    shift
    cmake -S . -B "$folder" --log-level=WARNING "$@"
    cmake --build "$folder" -j "$jobs"
}

require_in_dist() {
    local file
    for file in "$@"; do
        [[ -f "dist/$file" ]] || { echo "build: dist/$file is missing" >&2; exit 1; }
    done
}

# The Windows programs must run without any MinGW runtime DLL beside them.
require_no_mingw_runtime() {
    local file runtime
    for file in "$@"; do
        runtime=$(x86_64-w64-mingw32-objdump -p "dist/$file" | grep -Eio 'DLL Name: (libstdc\+\+|libgcc|libwinpthread)[^ ]*' || true)
        [[ -z "$runtime" ]] || { echo "build: dist/$file needs $runtime" >&2; exit 1; }
    done
}

# The modules users install export the entry points only; the test entries are in dist/test/.
require_no_test_entries() {
    local file entries
    for file in "$@"; do
        if [[ "$file" == *.dll ]]; then
            entries=$(x86_64-w64-mingw32-objdump -p "dist/$file" | grep -Eo 'MorvaneEditor[A-Za-z]*' || true)
        else
            entries=$(nm -D --defined-only "dist/$file" | grep -Eo 'MorvaneEditor[A-Za-z]*' || true)
        fi
        [[ -z "$entries" ]] || { echo "build: dist/$file exports the test entries" $entries >&2; exit 1; }
    done
}

for configuration in "${configurations[@]}"; do
    case "$configuration" in
        linux)
            configure_and_build build/linux -DCMAKE_BUILD_TYPE=Release
            require_in_dist MorvaneController.so morvane-host morvane-controller test/MorvaneController.so \
                morvane-clap-host test/MinimalClapPlugin.clap MorvaneController.clap
            require_no_test_entries MorvaneController.so
            scripts/package-deb.sh "$version" >/dev/null
            ;;
        win)
            cairo_prefix=$(scripts/build-cairo-mingw.sh)
            rtmidi_prefix=$(scripts/build-rtmidi-mingw.sh)
            toolchain=()  # CMake takes the toolchain at the first configure only
            [[ -f build/win/CMakeCache.txt ]] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake)
            configure_and_build build/win -DCMAKE_BUILD_TYPE=Release "${toolchain[@]}" \
                -DMORVANE_CAIRO_MINGW_PREFIX="$cairo_prefix" -DMORVANE_RTMIDI_MINGW_PREFIX="$rtmidi_prefix"
            require_in_dist MorvaneController.dll morvane-host.exe MorvaneController.exe test/MorvaneController.dll \
                morvane-clap-host.exe test/windows/MinimalClapPlugin.clap windows/MorvaneController.clap
            require_no_mingw_runtime MorvaneController.dll morvane-host.exe MorvaneController.exe test/MorvaneController.dll \
                morvane-clap-host.exe test/windows/MinimalClapPlugin.clap windows/MorvaneController.clap
            require_no_test_entries MorvaneController.dll
            scripts/package-win.sh "$version" >/dev/null
            ;;
        asan)
            configure_and_build build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON \
                -DMORVANE_DIST_DIR="$PWD/build/asan/dist"
            ;;
        tsan)
            cmake -S . -B build/tsan --log-level=WARNING -DCMAKE_BUILD_TYPE=RelWithDebInfo \
                -DMORVANE_SANITIZE_THREAD=ON -DMORVANE_DIST_DIR="$PWD/build/tsan/dist"
            cmake --build build/tsan -j "$jobs" --target morvane_tests
            ;;
        *)
            echo "build: unknown configuration $configuration (linux, win, asan or tsan)" >&2
            exit 2
            ;;
    esac
done
