#!/bin/sh
# Builds the native tree and runs the formatter benchmark: Print throughput of a 4 KB receipt
# and a 1 MB buffer on both output paths, each against a memcpy of the same size measured in
# the same run, and the heap allocations of one Print.  Extra arguments go to the benchmark
# (for example --benchmark_min_time=2).  Usage: tools/bench-format.sh [BUILD_DIR] [ARGS...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
case "${1:-}" in
    ""|-*) ;;
    *) build=$1; shift ;;
esac
"$root/tools/build.sh" "$build"
exec "$build/bench/format/format_bench" "$@"
