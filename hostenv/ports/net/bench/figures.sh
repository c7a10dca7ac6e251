#!/bin/sh
# Builds everything and measures NETPORT.DLL's figures under Wine against a printer on the
# loopback interface (farend.py), each beside a baseline of the same run.  Usage:
#   figures.sh [--short] [BEFORE_NETPORT.dll BEFORE_NETPORTNOESC.dll]
# --short: a quick run.  The two DLLs (NETPORT.DLL and netportnoesc.dll of another build,
# renamed, say netportbefore.dll and netportnoescbefore.dll) are copied beside the program and
# measured in the same runs.
set -eu
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=$root/build
"$root/tools/build.sh" "$build"
cd "$build/win32/tests"
args=""
for arg in "$@"; do
    case $arg in
    *.dll | *.DLL)
        cp "$arg" .
        args="$args $(basename "$arg")"
        ;;
    *) args="$args $arg" ;;
    esac
done
"$root/tools/wine-prefix.sh" start "$build/win32/wineprefix"
trap '"$root/tools/wine-prefix.sh" stop "$build/win32/wineprefix"' EXIT
# shellcheck disable=SC2086  # the arguments are words without spaces
python3 "$root/hostenv/ports/net/tests/farend.py" -- \
    "$root/tools/wine-run.sh" "$build/win32/wineprefix" ./netport_figures.exe $args
