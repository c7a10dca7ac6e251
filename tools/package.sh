#!/bin/sh
# Builds what is needed (tools/build.sh) and makes the release package for integrators,
# BUILD_DIR/sp298-<version>-win32.zip: the shipped binaries, the sample parameter file, README.txt,
# the licence and the third-party notices (cmake/Sp298Package.cmake).  Prints its contents and,
# on the last line, its path.  Usage: tools/package.sh [BUILD_DIR]   (default: build/)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/tools/build.sh" "$build"
# The package of the version the build was configured with.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip=$build/sp298-$version-win32.zip
if [ -z "$version" ] || [ ! -f "$zip" ]; then
    echo "package: the build made no $zip" >&2
    exit 1
fi
cmake -E tar tvf "$zip"
echo "$zip"
