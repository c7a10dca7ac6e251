#!/bin/sh
# The reliability run: builds everything, then runs soak.exe under Wine (build/win32/tests, in
# the tree's prefix with one wineserver for the run).  Arguments go to soak.exe:
#   tools/soak.sh [--seconds N] [--short] [--seed N] [--parts LETTERS]
# The output is also kept in build/soak.log.  Exit code: soak.exe's (0 only when every check
# held); 1 also when the run ended without its verdict.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
prefix=$build/win32/wineprefix
"$root/tools/build.sh" "$build"
"$root/tools/wine-prefix.sh" start "$prefix"
trap '"$root/tools/wine-prefix.sh" stop "$prefix"' EXIT
log=$build/soak.log
rc=$build/soak.rc
cd "$build/win32/tests"
{ "$root/tools/wine-run.sh" "$prefix" ./soak.exe "$@" 2>&1 && echo 0 >"$rc" || echo $? >"$rc"; } | tee "$log"
status=$(cat "$rc")
rm -f "$rc"
# Under Wine a program killed by an unhandled exception can still end with 0.
if [ "$status" -eq 0 ] && ! tail -n 1 "$log" | grep -q '^soak passed'; then
    echo "soak.sh: the run ended without its verdict (see $log)" >&2
    status=1
fi
exit "$status"
