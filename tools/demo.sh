#!/bin/sh
# The main job: builds everything (installing what is missing), then loads the built driver
# under Wine as a host does: shows its version, exports and what opening a printer without a
# port answers, then prints a sample receipt through it into the capture port and shows the
# bytes the printer would have received, chunk by chunk and with their commands named.
# The build's own output goes to BUILD_DIR/demo/build.log; on a terminal its progress shows
# in one line, and when it fails the end of the log is shown.
#
# Usage: tools/demo.sh [BUILD_DIR]   (default: build/; the demo's files go to BUILD_DIR/demo)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
demo=$build/demo
mkdir -p "$demo"
log=$demo/build.log

# Installing what is missing may ask for a password: in the open, before the quiet build.
"$root/tools/bootstrap.sh"
echo "== Building (its output: $log)"
started=$(date +%s)
built=0
if [ -t 1 ]; then
    "$root/tools/build.sh" "$build" >"$log" 2>&1 &
    builder=$!
    while kill -0 "$builder" 2>/dev/null; do
        step=$(grep -o '\[[0-9]*/[0-9]*\].*' "$log" 2>/dev/null | tail -n 1 | cut -c 1-72 || true)
        printf '\r\033[K  %s' "$step"
        sleep 1
    done
    printf '\r\033[K'
    wait "$builder" && built=1
else
    "$root/tools/build.sh" "$build" >"$log" 2>&1 && built=1
fi
if [ "$built" != 1 ]; then
    echo "The build failed; the end of $log:"
    tail -n 40 "$log"
    exit 1
fi
echo "   built in $(( $(date +%s) - started )) s"
echo

bin=$build/win32/bin        # the shipped binaries
tests=$build/win32/tests    # the test programs, beside copies of the shipped binaries
prefix=$build/win32/wineprefix

# A Linux path as Wine's drive Z: sees it.
windows_path() {
    printf 'Z:%s' "$1" | tr / '\\'
}

cd "$bin"
echo "== The driver library"
"$root/tools/wine-run.sh" "$prefix" ./driverinfo.exe sp298.dll 0

# Device number 0 of sp298.dll bound to port 0 of the capture port driver.  The parameter file
# and the capture files live in the demo folder, away from the tests' files beside the
# binaries.  The sample host is a test program: it runs in the tests' folder, on the copies of
# the shipped binaries there.
rm -f "$demo"/capture-port0.bin "$demo"/capture-port0.log
cat >"$demo/cfgstore.ini" <<'EOF'
# Parameters of the demonstration: the printer of device number 0 writes to the capture port.
[sp298.dll 0]
port = capture.dll 0
EOF
CFGSTORE_FILE=$(windows_path "$demo/cfgstore.ini")
CAPTURE_FOLDER=$(windows_path "$demo")
export CFGSTORE_FILE CAPTURE_FOLDER

echo
echo "== A sample receipt through sp298.dll into the capture port"
cd "$tests"
"$root/tools/wine-run.sh" "$prefix" ./sample_receipt.exe sp298.dll 0

echo
echo "== The port driver's calls ($demo/capture-port0.log)"
cat "$demo/capture-port0.log"

echo
echo "== The bytes the printer receives ($demo/capture-port0.bin)"
slipview=$build/tools/slipview/slipview
if [ -x "$slipview" ]; then
    "$slipview" --transcript --png "$demo/slip.png" "$demo/capture-port0.bin"
    echo
    echo "== The slip as the printer would print it: $demo/slip.png"
else
    od -A x -t x1z -v "$demo/capture-port0.bin"
fi
