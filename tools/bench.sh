#!/bin/sh
# Builds everything and runs the benchmarks under Wine; figures are ratios to a baseline
# measured in the same run.
# Usage: [FAULTLIB_BEFORE=faultlib32.dll] [TASKLIB_BEFORE=TASKLIB32.DLL] tools/bench.sh [DRIVER.dll...]
# Each DRIVER given (a renamed copy of another build of sp298.dll, say sp298-before.dll) is
# copied beside the benchmarks and measured in the same runs as sp298.dll, first.
# FAULTLIB_BEFORE names another build of the stand-in error library: GetStatus and a print on
# the escape path are then also measured with it, in runs that take turns with the current one.
# TASKLIB_BEFORE does the same for the stand-in task library (TASKLIB32.DLL), for GetStatus.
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
# A process loads one build of a host library: another build of it (FAULTLIB_BEFORE,
# TASKLIB_BEFORE) gets a folder of its own with the same drivers and libraries, and the runs take
# turns so that a busy moment of the machine falls on both.
# beside_other LIBRARY FILE FOLDER: FOLDER holds this build's files with FILE as LIBRARY.
beside_other() {
    mkdir -p "$3"
    for file in faultlib32.dll TASKLIB32.DLL CFGSTORE.DLL MODREG.DLL benchempty.dll capture.dll \
        status_call_bench.exe slip_print_bench.exe $drivers; do
        cp "$tests/$file" "$3/$file"
    done
    cp "$2" "$3/$1"
}
# in_turns FOLDER PATTERN PROGRAM [ARGS...]: three rounds of the lines matching PATTERN (each
# driver's x-empty figure), the other build's first.
in_turns() {
    folder=$1
    pattern=$2
    shift 2
    pick() { grep "$pattern" | awk '{printf " %s %s", $1, $(NF-1)}'; }
    for round in 1 2 3; do
        echo "round $round: before$( (cd "$folder" && run "$@") | pick);" "now$( (cd "$tests" && run "$@") | pick)"
    done
}
if [ -n "${FAULTLIB_BEFORE:-}" ]; then
    beside_other faultlib32.dll "$FAULTLIB_BEFORE" "$tests/faultlib-before"
    echo "== GetStatus of a task, x an empty call, with the stand-in error library before (FAULTLIB_BEFORE) and now"
    in_turns "$tests/faultlib-before" "queue mode" ./status_call_bench.exe $drivers
    echo "== PrintingWithRes of the 2.5 KB receipt into capture.dll by a task, x an empty call, error library before and now"
    in_turns "$tests/faultlib-before" "receipt.*queue mode" ./slip_print_bench.exe capture.dll $drivers
fi
if [ -n "${TASKLIB_BEFORE:-}" ]; then
    beside_other TASKLIB32.DLL "$TASKLIB_BEFORE" "$tests/tasklib-before"
    echo "== GetStatus of a task, x an empty call, with the stand-in task library before (TASKLIB_BEFORE) and now"
    in_turns "$tests/tasklib-before" "queue mode" ./status_call_bench.exe $drivers
fi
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
echo "== The formatter's text paths (scalar forced, SSE2, AVX2) against memcpy, under Wine"
(cd "$tests" && run ./format_growth_bench.exe --text-paths)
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
# The port drivers' output: NETPORT.DLL on the loopback interface, SERIAL.DLL through a
# pseudo-terminal.  PORTS_BEFORE, a folder with NETPORT.DLL, netportnoesc.dll and SERIAL.DLL of
# another build (tests tree), puts those beside this build's in the same runs.
before_net=""
before_serial=""
if [ -n "${PORTS_BEFORE:-}" ]; then
    cp "$PORTS_BEFORE/NETPORT.DLL" "$build/netportbefore.dll"
    cp "$PORTS_BEFORE/netportnoesc.dll" "$build/netportnoescbefore.dll"
    cp "$PORTS_BEFORE/SERIAL.DLL" "$build/serialbefore.dll"
    before_net="$build/netportbefore.dll $build/netportnoescbefore.dll"
    before_serial="$build/serialbefore.dll"
fi
echo "== NETPORT.DLL: the sample slip, and bytes per second against a Winsock send loop"
# shellcheck disable=SC2086  # paths without spaces
"$root/hostenv/ports/net/bench/figures.sh" $before_net
echo "== SERIAL.DLL: bytes per second through a pseudo-terminal against WriteFile loops"
# shellcheck disable=SC2086
"$root/hostenv/ports/serial/bench/figures.sh" $before_serial
