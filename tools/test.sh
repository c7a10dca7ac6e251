#!/bin/sh
# The whole test suite: installs what is missing, builds both trees, runs every native and
# Windows (Wine) test with one ctest.  Extra arguments go to ctest (for example -R Name).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
"$root/tools/build.sh" "$build"
jobs=$(nproc 2>/dev/null || echo 2)
cd "$build"
exec ctest --output-on-failure -j "$jobs" "$@"
