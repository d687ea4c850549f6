#!/usr/bin/env bash
# Builds dist/morvane-controller_VERSION_amd64.deb from the Linux build's files in dist/: the
# VST 2.4 plugin in /usr/lib/vst, the CLAP plugin in /usr/lib/clap, the application in /usr/bin, its desktop entry, icons and manual.
# The dependencies come from the binaries themselves (dpkg-shlibdeps).
#   scripts/package-deb.sh VERSION
set -euo pipefail
cd "$(dirname "$0")/.."

version=$1
package=morvane-controller
deb="dist/${package}_${version}_amd64.deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/debian/$package"
share="$root/usr/share"

install -D -m 0644 dist/MorvaneController.so "$root/usr/lib/vst/MorvaneController.so"
install -D -m 0644 dist/MorvaneController.clap "$root/usr/lib/clap/MorvaneController.clap"
install -D -m 0755 dist/morvane-controller "$root/usr/bin/morvane-controller"
strip --strip-unneeded --remove-section=.comment --remove-section=.note \
    "$root/usr/lib/vst/MorvaneController.so" "$root/usr/lib/clap/MorvaneController.clap" \
    "$root/usr/bin/morvane-controller"
install -D -m 0644 packaging/debian/morvane-controller.desktop "$share/applications/$package.desktop"
install -D -m 0644 packaging/icons/morvane-controller.svg "$share/icons/hicolor/scalable/apps/$package.svg"
install -D -m 0644 packaging/icons/morvane-controller-48.png "$share/icons/hicolor/48x48/apps/$package.png"
install -D -m 0644 packaging/debian/morvane-controller.1 "$share/man/man1/$package.1"
install -D -m 0644 packaging/debian/copyright "$share/doc/$package/copyright"
install -D -m 0644 packaging/debian/changelog "$share/doc/$package/changelog"
gzip -9n "$share/man/man1/$package.1" "$share/doc/$package/changelog"

# dpkg-shlibdeps reads debian/control of the folder it runs in, and finds the package's root
# by its DEBIAN folder.
mkdir -p "$root/DEBIAN"
printf 'Source: %s\n\nPackage: %s\nArchitecture: amd64\n' "$package" "$package" >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O --warnings=0 \
    "debian/$package/usr/lib/vst/MorvaneController.so" "debian/$package/usr/lib/clap/MorvaneController.clap" \
    "debian/$package/usr/bin/morvane-controller" |
    sed -n 's/^shlibs:Depends=//p')
[[ -n "$depends" ]] || { echo "package-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

installed_size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@INSTALLED_SIZE@/$installed_size/" -e "s/@DEPENDS@/$depends/" \
    packaging/debian/control.in >"$root/DEBIAN/control"
(cd "$root" && find usr -type f | sort | xargs md5sum) >"$root/DEBIAN/md5sums"
find "$root" -type d -exec chmod 0755 {} +

dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
