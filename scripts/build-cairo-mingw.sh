#!/usr/bin/env bash
# Builds static pixman and cairo for 64-bit Windows (MinGW-w64) from Debian's source packages
# and prints the install prefix. The prefix is cached outside the checkout, keyed by the
# versions of the Linux packages on this machine, so the sources match the Linux build and a
# second run on the same machine only prints the path.
set -euo pipefail
source "$(dirname "$0")/lib/debian-sources.sh"
source "$(dirname "$0")/lib/cached-build.sh"

cache_root=${MORVANE_CACHE_DIR:-/var/cache/morvane}
pixman_version=$(upstream_version libpixman-1-dev)
cairo_version=$(upstream_version libcairo2-dev)

fetch_sources() {
    local work=$1
    enable_source_packages
    (cd "$work" && apt-get source --download-only -qq \
        "pixman=$(source_version libpixman-1-dev)" "cairo=$(source_version libcairo2-dev)" \
        >/dev/null 2>&1) || true  # a missing Debian diff does not matter: only the upstream tarballs are used
    ls "$work"/pixman_"$pixman_version".orig.tar.* "$work"/cairo_"$cairo_version".orig.tar.* >/dev/null
}

build_pixman() {
    local work=$1 prefix=$2
    tar -C "$work" -xf "$work"/pixman_"$pixman_version".orig.tar.*
    cd "$work/pixman-$pixman_version"
    ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" --enable-static --disable-shared \
        --disable-gtk --disable-libpng --disable-openmp
    make -C pixman -j2
    make -C pixman install
    make install-pkgconfigDATA
}

build_cairo() {
    local work=$1 prefix=$2
    tar -C "$work" -xf "$work"/cairo_"$cairo_version".orig.tar.*
    cd "$work/cairo-$cairo_version"
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" CFLAGS="-O2 -DCAIRO_WIN32_STATIC_BUILD" \
        ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" --enable-static --disable-shared \
        --enable-win32=yes --enable-win32-font=yes --disable-png --disable-ft --disable-fc \
        --disable-xlib --disable-xcb --disable-script --disable-ps --disable-pdf --disable-svg \
        --disable-interpreter --disable-trace --disable-gobject
    make -C src -j2
    make -C src install
}

build_pixman_and_cairo() {
    fetch_sources "$1"
    (build_pixman "$@")
    (build_cairo "$@")
}

build_once_into_cache build-cairo-mingw "$cache_root/cairo-mingw-$pixman_version-$cairo_version" \
    "building pixman $pixman_version and cairo $cairo_version for MinGW-w64 (about 80 s)" \
    build_pixman_and_cairo
