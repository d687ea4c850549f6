# Sourced by the install scripts.
# install_missing_packages NAME PACKAGE...: installs, without recommended packages, those of
# the Debian packages that are not installed yet; touches apt only when one is missing.
install_missing_packages() {
    local name=$1 package
    shift
    local missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    ((${#missing[@]} > 0)) || return 0
    echo "$name: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # Another apt run on the machine holds the lock for a while: wait for it.
    apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}" >/dev/null
}
