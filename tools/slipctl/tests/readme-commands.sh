#!/bin/sh
# Runs the README's commands exactly as written, from the root of a tree laid out as a fresh
# clone after tools/build.sh: every ```sh block whose first line is "cd build/...".  The tree
# holds the scripts and samples of the sources, copies of the shipped binaries and links to
# the test programs, the Wine prefix and slipview of the build, and nothing a run left behind.
# Usage: readme-commands.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

clone=$work/clone
mkdir -p "$clone/build/win32/bin" "$clone/build/tools/slipview"
ln -s "$src/tools" "$clone/tools"
ln -s "$src/samples" "$clone/samples"
for f in "$build"/win32/bin/*; do
    case "$f" in
        *.dll|*.DLL|*.exe) cp "$f" "$clone/build/win32/bin/" ;;
    esac
done
cp -rs "$build/win32/tests" "$clone/build/win32/tests"
ln -s "$build/win32/wineprefix" "$clone/build/win32/wineprefix"
ln -s "$build/tools/slipview/slipview" "$clone/build/tools/slipview/slipview"
export FAULTLIB32_LOG=

# The blocks, one file each.
awk -v dir="$work" '
    /^```sh$/ { inside = 1; n++; file = dir "/block" n ".sh"; first = 1; next }
    /^```$/ && inside { inside = 0; close(file); next }
    inside { if (first && $0 !~ /^cd build\//) { inside = 0; next } first = 0; print > file }
' "$src/README.md"

fail=0
count=0
for block in "$work"/block*.sh; do
    [ -f "$block" ] || continue
    count=$((count + 1))
    if ! (cd "$clone" && sh -eu "$block") >"$work/out" 2>&1; then
        echo "FAIL: this README block does not work as written:"
        cat "$block"
        echo "--- its output:"
        cat "$work/out"
        fail=1
    fi
done
[ "$count" -gt 0 ] || { echo "FAIL: no README block starting with 'cd build/' found"; exit 1; }
# The slipctl example leaves the capture file and the picture of its slip.
for made in build/win32/bin/capture-port0.bin build/win32/bin/slip.png; do
    [ -s "$clone/$made" ] || { echo "FAIL: the README's slipctl example made no $made"; fail=1; }
done
[ "$fail" = 0 ] && echo "README: $count blocks work as written"
exit $fail
