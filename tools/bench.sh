#!/bin/sh
# Builds everything and runs the benchmarks under Wine; figures are ratios to a baseline
# measured in the same run.  Usage: tools/bench.sh [DRIVER.dll...]
# Each DRIVER given (a renamed copy of another build of sp298.dll, say sp298-before.dll) is
# copied beside the benchmarks and measured in the same runs as sp298.dll, first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
"$root/tools/build.sh" "$build"
tests=$build/win32/tests
lean=$tests/lean
drivers=""
for dll in "$@"; do
    name=$(basename "$dll")
    cp "$dll" "$tests/$name"
    cp "$dll" "$lean/$name"
    drivers="$drivers $name"
done
drivers="$drivers sp298.dll"
run() { "$root/tools/wine-run.sh" "$build/win32/wineprefix" "$@"; }

echo "== GetStatus, with the stand-in host libraries"
(cd "$tests" && run ./status_call_bench.exe $drivers)
echo "== GetStatus, with the lean host libraries (the driver's own cost)"
(cd "$lean" && run ./status_call_bench.exe $drivers)
for port in capture.dll capturenoesc.dll benchempty.dll benchemptynoesc.dll; do
    echo "== PrintingWithRes into $port, with the stand-in host libraries"
    (cd "$tests" && run ./slip_print_bench.exe $port $drivers)
done
for port in benchempty.dll benchemptynoesc.dll; do
    echo "== PrintingWithRes into $port, with the lean host libraries (the driver's own cost)"
    (cd "$lean" && run ./slip_print_bench.exe $port $drivers)
done
echo "== The formatter's cost per byte as buffers grow, under Wine"
(cd "$tests" && run ./format_growth_bench.exe)
# Wine does not tell a program its own memory: the whole process's peak, measured from outside,
# with the print against without it.
echo "== Peak memory of a fresh printer printing 16 MB of dense input once, under Wine"
peak() { (cd "$tests" && /usr/bin/time -f %M -o "$build/peak-$1.txt" "$root/tools/wine-run.sh" \
    "$build/win32/wineprefix" ./format_growth_bench.exe --peak "$1" > /dev/null) && cat "$build/peak-$1.txt"; }
none=$(peak none)
for path in memory escape; do
    kb=$(peak $path)
    echo "$path path: $(( (kb - none) / 1024 )) MB above the process without the print ($(( kb / 1024 )) MB against $(( none / 1024 )) MB)"
done
for port in benchempty.dll capture.dll; do
    echo "== The printer lock in mutex mode: an independent thread's print and GetStatus, 1 to 32 threads on one printer, into $port"
    (cd "$tests" && run ./lock_threads_bench.exe $port $drivers)
done
echo "== Lock fairness"
for driver in $drivers; do
    (cd "$tests" && run ./lock_fairness.exe --driver "$driver")
done
