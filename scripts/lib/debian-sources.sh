# Sourced by the scripts that build Windows libraries from Debian's source packages.

# apt-get source needs source entries; they are made from the machine's own binary entries.
enable_source_packages() {
    local list=/etc/apt/sources.list.d/morvane-deb-src.sources
    [[ -f "$list" ]] && return 0
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$list"
    apt-get update -qq
}

upstream_version() {  # the upstream part of an installed package's source version
    dpkg-query -W -f='${source:Upstream-Version}' "$1"
}

source_version() {    # the full source version, for asking apt for exactly that source
    dpkg-query -W -f='${source:Version}' "$1"
}
