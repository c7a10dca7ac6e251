#!/bin/sh
# Builds everything and runs the benchmarks under Wine; figures are ratios to a baseline
# measured in the same run.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
"$root/tools/build.sh" "$build"
cd "$build/win32/tests"
"$root/tools/wine-run.sh" "$build/win32/wineprefix" ./status_call_bench.exe
"$root/tools/wine-run.sh" "$build/win32/wineprefix" ./slip_print_bench.exe capture.dll
"$root/tools/wine-run.sh" "$build/win32/wineprefix" ./slip_print_bench.exe capturenoesc.dll
# The driver's own work: a port driver that writes nothing.
"$root/tools/wine-run.sh" "$build/win32/wineprefix" ./slip_print_bench.exe benchempty.dll
"$root/tools/wine-run.sh" "$build/win32/wineprefix" ./lock_fairness.exe
