#!/bin/sh
# Builds everything and measures SERIAL.DLL's bytes per second under Wine through a
# pseudo-terminal (the tests' farend.py behind COM17), beside a plain WriteFile loop of the same
# run.  Usage: figures.sh [OTHER_SERIAL.dll...]: each DLL named (SERIAL.DLL of another build,
# renamed, say serialbefore.dll) is copied beside the program and measured in the same runs.
set -eu
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=$root/build
"$root/tools/build.sh" "$build"
cd "$build/win32/tests"
names=""
for dll in "$@"; do
    cp "$dll" .
    names="$names $(basename "$dll")"
done
"$root/tools/wine-prefix.sh" start "$build/win32/wineprefix"
trap '"$root/tools/wine-prefix.sh" stop "$build/win32/wineprefix"' EXIT
# shellcheck disable=SC2086  # the names are words without spaces
python3 "$root/hostenv/ports/serial/tests/farend.py" --prefix "$build/win32/wineprefix" --com 18 -- \
    "$root/tools/wine-run.sh" "$build/win32/wineprefix" ./serial_figures.exe $names
