#!/bin/sh
# Builds everything and measures NETPORT.DLL's figures under Wine against a printer on the
# loopback interface (farend.py), each beside a baseline of the same run.  Extra arguments go to
# the program (--short: a quick run).
set -eu
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=$root/build
"$root/tools/build.sh" "$build"
cd "$build/win32/tests"
"$root/tools/wine-prefix.sh" start "$build/win32/wineprefix"
trap '"$root/tools/wine-prefix.sh" stop "$build/win32/wineprefix"' EXIT
python3 "$root/hostenv/ports/net/tests/farend.py" -- \
    "$root/tools/wine-run.sh" "$build/win32/wineprefix" ./netport_figures.exe "$@"
