#!/bin/sh
# The main job: builds everything (installing what is missing), then loads the built driver
# under Wine as a host does: shows its version, exports and what opening a printer without a
# port answers, then prints a sample receipt through it into the capture port and shows the
# bytes the printer would have received, chunk by chunk and with their commands named.
#
# Usage: tools/demo.sh [BUILD_DIR]   (default: build/; the demo's files go to BUILD_DIR/demo)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/tools/build.sh" "$build"
bin=$build/win32/bin        # the shipped binaries
tests=$build/win32/tests    # the test programs, beside copies of the shipped binaries
prefix=$build/win32/wineprefix
demo=$build/demo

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
mkdir -p "$demo"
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
