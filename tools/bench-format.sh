#!/bin/sh
# Builds both trees and runs the formatter benchmarks: Print throughput of receipts and of
# dense input with the base and the SP-298 translation, on both output paths, through the
# scalar text path (forced) and the one chosen for this processor, each against a memcpy of the
# same size measured in the same run, with the heap allocations of one Print and the heap a
# printer's second print of 16 MB of dense input holds (format_bench); then the cost per byte
# from 4 KB to 16 MB against the cost at 4 KB, and the process's peak memory while a fresh
# printer prints 16 MB of dense input (format_growth_bench); then every text path side by side
# at 4 KB and 1 MB against memcpy, natively and under Wine in the 32-bit build (with the
# stand-in host libraries, and with the lean ones of bench/lean, whose protocol-stack bracket
# costs least).  Extra arguments go to format_bench (for example --benchmark_repetitions=3).
# Usage: tools/bench-format.sh [BUILD_DIR] [ARGS...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
case "${1:-}" in
    ""|-*) ;;
    *) build=$(realpath -m "$1"); shift ;;  # absolute: the Wine runs change folder
esac
"$root/tools/build.sh" "$build"
grep -m1 "model name" /proc/cpuinfo || true
"$build/bench/format/format_bench" "$@"
"$build/bench/format/format_growth_bench"
"$build/bench/format/format_growth_bench" --peak memory
"$build/bench/format/format_growth_bench" --peak escape
echo "== Text paths, native"
"$build/bench/format/format_growth_bench" --text-paths
tests=$build/win32/tests
echo "== Text paths, under Wine (32-bit build, stand-in host libraries)"
(cd "$tests" && "$root/tools/wine-run.sh" "$build/win32/wineprefix" ./format_growth_bench.exe --text-paths)
echo "== Text paths, under Wine (32-bit build, lean host libraries)"
cp "$tests/format_growth_bench.exe" "$tests/lean/format_growth_bench.exe"
(cd "$tests/lean" && "$root/tools/wine-run.sh" "$build/win32/wineprefix" ./format_growth_bench.exe --text-paths)
