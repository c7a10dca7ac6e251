#!/bin/sh
# The main job: builds everything (installing what is missing), then loads the built driver
# under Wine as a host does and shows its version, exports and what opening a printer answers.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
"$root/tools/build.sh" "$build"
bin=$build/win32/bin
prefix=$build/win32/wineprefix
cd "$bin"
"$root/tools/wine-run.sh" "$prefix" ./driverinfo.exe sp298.dll 0
