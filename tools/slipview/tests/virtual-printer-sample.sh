#!/bin/sh
# Prints samples/sample-slip.txt with slipctl.exe under Wine into slipview as a virtual SP-298,
# through a port driver, and compares the transcript slipview writes as the bytes arrive with
# the expected one; the slip must be drawn once.
#   net: sp298.dll -> NETPORT.DLL -> slipview --listen 127.0.0.1:0 (netport.ini points there)
#   pty: sp298.dll -> SERIAL.DLL COMn -> slipview --pty PREFIX/dosdevices/comN
# Usage: virtual-printer-sample.sh net|pty SOURCE_DIR WIN32_DIR SLIPVIEW EXPECTED_TRANSCRIPT [COM_NUMBER]
set -eu
mode=$1
src=$2
win32=$3
slipview=$4
expected=$5
com=${6:-19}
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A path of this run's folder as Wine's drive Z: sees it; no error file.
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
FAULTLIB32_LOG=
export FAULTLIB32_LOG

# The note of slipview that matches $1, waited for up to 30 s.
await_note() {
    tries=0
    until grep -q -- "$1" "$work/notes"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 300 ] || ! kill -0 "$pid" 2>/dev/null; then
            cat "$work/notes"
            echo "FAIL: slipview never said '$1'"
            exit 1
        fi
        sleep 0.1
    done
}

case "$mode" in
net)
    "$slipview" --listen 127.0.0.1:0 --out "$work/slips" >"$work/transcript" 2>"$work/notes" &
    pid=$!
    await_note "listening on 127.0.0.1:"
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/notes")
    printf '[port 0]\naddress = 127.0.0.1:%s\n' "$port" >"$work/netport.ini"
    printf '[sp298.dll 0]\nport = NETPORT.DLL 0\n' >"$work/cfgstore.ini"
    NETPORT_FILE=$(winpath "$work/netport.ini")
    export NETPORT_FILE
    ended="connection from .* ended after"
    ;;
pty)
    link="$win32/wineprefix/dosdevices/com$com"
    "$slipview" --pty "$link" --out "$work/slips" >"$work/transcript" 2>"$work/notes" &
    pid=$!
    await_note "linked at "
    printf '[sp298.dll 0]\nport = SERIAL.DLL %s\n' "$((com - 1))" >"$work/cfgstore.ini"
    ended="the port was closed after"
    ;;
*)
    echo "FAIL: mode $mode is neither net nor pty"
    exit 1
    ;;
esac

cd "$win32/bin"
if ! "$src/tools/wine-run.sh" "$win32/wineprefix" ./slipctl.exe --config "$(winpath "$work/cfgstore.ini")" \
        print --text "$(winpath "$src/samples/sample-slip.txt")" >"$work/out" 2>"$work/err"; then
    cat "$work/out" "$work/err" "$work/notes"
    echo "FAIL: slipctl print of the sample slip into the virtual printer ($mode)"
    exit 1
fi
await_note "$ended"
kill -INT "$pid"
wait "$pid" || { cat "$work/notes"; echo "FAIL: slipview did not end cleanly"; exit 1; }
pid=
# --listen marks where each connection begins and ends ("# connection from ... begins"); the
# rest is the transcript of the bytes.
grep -v '^# ' "$work/transcript" >"$work/bytes-transcript" || true
if [ "$mode" = net ] && ! grep -q '^# connection from 127\.0\.0\.1:[0-9]* (#1) begins$' "$work/transcript"; then
    echo "FAIL: the transcript marks no beginning of the connection"
    exit 1
fi
if ! diff -u "$expected" "$work/bytes-transcript"; then
    echo "FAIL: the virtual printer ($mode) received other bytes than the sample slip's (diff above: expected, received)"
    exit 1
fi
pictures=$(ls "$work/slips")
[ "$pictures" = "slip-0001.png" ] || { echo "FAIL: pictures '$pictures', expected slip-0001.png alone"; exit 1; }
echo "sample slip through the virtual printer ($mode): $(tr -d '\r' <"$work/out")"
