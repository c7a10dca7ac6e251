#!/bin/sh
# Prints samples/sample-slip.txt with slipctl.exe under Wine through the capture port, as the
# README shows, and compares slipview's transcript of the bytes the printer received with the
# expected one; then draws the slip.  Prints slipctl's wall time.
# Usage: sample-slip.sh SOURCE_DIR WIN32_DIR SLIPVIEW EXPECTED_TRANSCRIPT
set -eu
src=$1
win32=$2
slipview=$3
expected=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The capture files in a folder of this run's own, as Wine's drive Z: sees it; no error file.
CAPTURE_FOLDER=$(printf 'Z:%s' "$work" | tr / '\\')
FAULTLIB32_LOG=
export CAPTURE_FOLDER FAULTLIB32_LOG

cd "$win32/bin"
start=$(date +%s%N)
if ! "$src/tools/wine-run.sh" "$win32/wineprefix" ./slipctl.exe --config "$src/samples/capture.ini" \
        print --text "$src/samples/sample-slip.txt" >"$work/out" 2>"$work/err"; then
    cat "$work/out" "$work/err"
    echo "FAIL: slipctl print of the sample slip"
    exit 1
fi
end=$(date +%s%N)
if [ -s "$work/err" ]; then
    cat "$work/err"
    echo "FAIL: the sample slip gives warnings"
    exit 1
fi
"$slipview" "$work/capture-port0.bin" >"$work/transcript"
if ! diff -u "$expected" "$work/transcript"; then
    echo "FAIL: the printer received other bytes than the sample slip's (diff above: expected, received)"
    exit 1
fi
"$slipview" --png "$work/slip.png" "$work/capture-port0.bin"
[ -s "$work/slip.png" ] || { echo "FAIL: no picture of the sample slip"; exit 1; }
echo "sample slip: $(cat "$work/out" | tr -d '\r'); slipctl print took $(( (end - start) / 1000000 )) ms"
