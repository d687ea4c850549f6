#!/usr/bin/env bash
# Builds a static RtMidi with its WinMM back end for 64-bit Windows (MinGW-w64) from Debian's
# source package and prints the install prefix (include/rtmidi/RtMidi.h, lib/librtmidi.a).
# The prefix is cached outside the checkout, keyed by the version of the Linux package on this
# machine, so both builds use the same RtMidi and a second run only prints the path.
set -euo pipefail
source "$(dirname "$0")/lib/debian-sources.sh"
source "$(dirname "$0")/lib/cached-build.sh"

cache_root=${MORVANE_CACHE_DIR:-/var/cache/morvane}
rtmidi_version=$(upstream_version librtmidi-dev)

fetch_sources() {
    local work=$1
    enable_source_packages
    (cd "$work" && apt-get source --download-only -qq "rtmidi=$(source_version librtmidi-dev)" \
        >/dev/null 2>&1) || true  # only the upstream tarball is used
    ls "$work"/rtmidi_"$rtmidi_version".orig.tar.* >/dev/null
}

# One source file: compiled with the WinMM back end alone and archived.
build_rtmidi() {
    local work=$1 prefix=$2 source
    fetch_sources "$work"
    tar -C "$work" -xf "$work"/rtmidi_"$rtmidi_version".orig.tar.*
    source=$(find "$work" -maxdepth 2 -name RtMidi.cpp | head -n 1)
    mkdir -p "$prefix/include/rtmidi" "$prefix/lib"
    x86_64-w64-mingw32-g++ -std=c++17 -O2 -D__WINDOWS_MM__ -c "$source" -o "$work/RtMidi.o"
    x86_64-w64-mingw32-ar rcs "$prefix/lib/librtmidi.a" "$work/RtMidi.o"
    cp "$(dirname "$source")/RtMidi.h" "$prefix/include/rtmidi/"
}

build_once_into_cache build-rtmidi-mingw "$cache_root/rtmidi-mingw-$rtmidi_version" \
    "building RtMidi $rtmidi_version with WinMM for MinGW-w64" build_rtmidi
