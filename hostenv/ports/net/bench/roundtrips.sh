#!/bin/sh
# Counts the wineserver requests one 64 KiB Print costs NETPORT.DLL (and the copies of other
# builds named), from Wine's own request trace (WINEDEBUG=+server): a run with 0 Prints and one
# with 200, the Prints one after the other (the queue full, the connection's buffer full) or
# each waited for until it is out (the writer idle in between); the difference of the counts
# over 200 is the cost of one chunk, the print thread's requests and the writer's, the waits
# included.
# Usage (after a build): roundtrips.sh [OTHER_NETPORT.dll...]
set -eu
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=$root/build
tests=$build/win32/tests
prefix=$build/win32/wineprefix
# A wineserver of the run's own (none may be serving the prefix already), so that its trace
# comes to this script; only the bench's own process is counted.
"$root/tools/wine-prefix.sh" ensure "$prefix"
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
WINEPREFIX="$prefix" wineserver -w
chunks=200
count() {
    # Each request is one line "TID: name( ... )" of the trace.
    python3 "$root/hostenv/ports/net/tests/farend.py" -- \
        env WINEPREFIX="$prefix" WINEDEBUG=+server WINEDLLOVERRIDES="mscoree,mshtml=" \
        wine ./netport_figures.exe "$1" "$2" "$3" 2>&1 >/dev/null |
        python3 "$root/hostenv/ports/net/bench/countrequests.py"
}
cd "$tests"
for dll in "$@" NETPORT.DLL; do
    [ "$dll" = NETPORT.DLL ] || cp "$dll" .
    name=$(basename "$dll")
    for mode in --count --count-each; do
        none=$(count $mode 0 "$name")
        some=$(count $mode $chunks "$name")
        case $mode in --count) how="one after the other" ;; *) how="each waited for" ;; esac
        echo "$name, Prints $how: $(( (some - none) * 10 / chunks )) tenths of a wineserver request per 64 KiB Print ($none without, $some with $chunks)"
    done
done
