# Sourced by the scripts that build a library for Windows once per machine.
#   build_once_into_cache NAME PREFIX MESSAGE BUILD_FUNCTION
# prints PREFIX when a complete build is already there; otherwise runs
# `BUILD_FUNCTION WORK PREFIX` in a subshell with its output in a log, marks PREFIX complete
# and prints it. WORK is a scratch folder beside the cache, removed at the end; on failure the
# end of the log goes to stderr. The caller keys PREFIX by the versions it builds, so a new
# version builds anew and an interrupted build is started over.

build_once_into_cache() {
    local name=$1 prefix=$2 message=$3 build_function=$4
    local complete_mark="$prefix/.complete" work status
    if [[ -f "$complete_mark" ]]; then
        echo "$prefix"
        return 0
    fi
    mkdir -p "$(dirname "$prefix")"
    work=$(mktemp -d "$(dirname "$prefix")/work.XXXXXX")
    echo "$name: $message" >&2
    rm -rf "$prefix"  # what an interrupted build left behind
    set +e  # the build runs with -e of its own; its failure is reported here
    (set -e; "$build_function" "$work" "$prefix") >>"$work/build.log" 2>&1
    status=$?
    set -e
    if ((status != 0)); then
        echo "$name: failed; the end of the build log:" >&2
        tail -n 40 "$work/build.log" >&2 || true
    else
        touch "$complete_mark"
        echo "$prefix"
    fi
    rm -rf "$work"
    return "$status"
}
