# Sourced by the tests that start a JACK server of their own.
#   clear_stale_jack_servers   when no JACK server runs on the machine, removes what servers
#                              that ended without cleaning up left in /dev/shm
# JACK keeps a machine-wide table of eight server names there; a server that was killed keeps
# its entry, and once the table is full no new server starts.
clear_stale_jack_servers() {
    pgrep -x jackd >/dev/null 2>&1 && return 0
    # jack_db-N is a folder (the metadata store of the last server of user N).
    rm -rf /dev/shm/jack-shm-registry /dev/shm/jack-[0-9]* /dev/shm/jack_sem.* /dev/shm/jack_db-* 2>/dev/null
    return 0
}
