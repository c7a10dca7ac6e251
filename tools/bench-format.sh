#!/bin/sh
# Builds the native tree and runs the formatter benchmarks: Print throughput of receipts and of
# dense input with the base and the SP-298 translation, on both output paths, each against a
# memcpy of the same size measured in the same run, with the heap allocations of one Print and
# the heap a printer's second print of 16 MB of dense input holds (format_bench); then the cost
# per byte from 4 KB to 16 MB against the cost at 4 KB, and the process's peak memory while a
# fresh printer prints 16 MB of dense input (format_growth_bench).  Extra arguments go to format_bench (for example
# --benchmark_repetitions=3).  Usage: tools/bench-format.sh [BUILD_DIR] [ARGS...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
case "${1:-}" in
    ""|-*) ;;
    *) build=$1; shift ;;
esac
"$root/tools/build.sh" "$build"
"$build/bench/format/format_bench" "$@"
"$build/bench/format/format_growth_bench"
"$build/bench/format/format_growth_bench" --peak memory
"$build/bench/format/format_growth_bench" --peak escape
