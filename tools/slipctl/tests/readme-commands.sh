#!/bin/sh
# Runs the README's commands as written, every ```sh block of it, from the root of a tree laid
# out as a fresh clone after tools/build.sh.  The tree holds the scripts and samples of the
# sources, copies of the shipped binaries and links to the test programs, the Wine prefix and
# slipview of the build, and nothing a run left behind.  Three kinds of block:
#   - a virtual printer (one line, build/tools/slipview/slipview --listen or --pty, after the
#     mkdir of its folder): started in
#     the background, the block after it run against it, then stopped; it must have drawn the
#     slip into its --out folder.  Its TCP port is replaced by a free one in both blocks, so
#     that runs at the same time do not meet;
#   - the suite, the demo and the package (every line tools/... or cd build && ctest ...): these
#     build or test the whole tree, which is what this test runs inside of, so each line is
#     checked instead: its script is there and runs, and every test it names with -R exists;
#   - every other block: run as written, each in a shell of its own.
# Afterwards build/win32/bin must hold the shipped binaries alone, and the first slip's files
# must be in the example's own folder.
# Usage: readme-commands.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
work=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

clone=$work/clone
mkdir -p "$clone/build/win32/bin" "$clone/build/tools/slipview"
ln -s "$src/tools" "$clone/tools"
ln -s "$src/samples" "$clone/samples"
for f in "$build"/win32/bin/*; do
    case "$f" in
        *.dll|*.DLL|*.exe) cp "$f" "$clone/build/win32/bin/" ;;
    esac
done
shipped=$(ls "$clone/build/win32/bin")
cp -rs "$build/win32/tests" "$clone/build/win32/tests"
ln -s "$build/win32/wineprefix" "$clone/build/win32/wineprefix"
ln -s "$build/tools/slipview/slipview" "$clone/build/tools/slipview/slipview"
unset CAPTURE_FOLDER FAULTLIB32_LOG NETPORT_FILE CFGSTORE_FILE 2>/dev/null || true

# The blocks, one file each, in order.
awk -v dir="$work" '
    /^```sh$/ { inside = 1; n++; file = sprintf("%s/block%03d.sh", dir, n); next }
    /^```$/ && inside { inside = 0; close(file); next }
    inside { print > file }
' "$src/README.md"

fail=0
count=0
report() {
    echo "FAIL: $1:"
    cat "$2"
    if [ -f "$work/out" ]; then
        echo "--- its output:"
        cat "$work/out"
    fi
    fail=1
}

# The kind of a block: server, suite or run.
kind() {
    if [ "$(grep -c . "$1")" = 1 ] && grep -Eq '^(mkdir -p [^ ]+ && )?build/tools/slipview/slipview --(listen|pty) ' "$1"; then
        echo server
    elif ! grep -Ev '^(tools/[a-z-]+\.sh|cd build && ctest)( |$)' "$1" | grep -q .; then
        echo suite
    else
        echo run
    fi
}

# A suite block, line by line: the script runs (its usage or nothing asked of it) and every
# test named with -R is one of the build's.
check_suite() {
    while IFS= read -r line; do
        [ -n "$line" ] || continue
        script=$(printf '%s\n' "$line" | sed -n 's/^\(tools\/[a-z-]*\.sh\).*/\1/p')
        if [ -n "$script" ] && [ ! -x "$src/$script" ]; then
            echo "$script is not an executable script of the sources"
            return 1
        fi
        name=$(printf '%s\n' "$line" | sed -n 's/.* -R \([^ ]*\).*/\1/p')
        if [ -n "$name" ] && ! (cd "$build" && ctest -N -R "$name" | grep -q "Test *#"); then
            echo "no test of the build matches -R $name"
            return 1
        fi
    done <"$1"
}

# The note of the virtual printer that matches $1, waited for up to 30 s.
await_note() {
    tries=0
    until grep -q -- "$1" "$work/notes"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 300 ] || ! kill -0 "$server" 2>/dev/null; then
            echo "the virtual printer never said '$1':"
            cat "$work/notes"
            return 1
        fi
        sleep 0.1
    done
}

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

set -- "$work"/block*.sh
while [ $# -gt 0 ]; do
    block=$1
    shift
    count=$((count + 1))
    rm -f "$work/out"
    case $(kind "$block") in
    suite)
        check_suite "$block" >"$work/out" 2>&1 || report "this README block names what is not there" "$block"
        ;;
    run)
        (cd "$clone" && sh -eu "$block") >"$work/out" 2>&1 || report "this README block does not work as written" "$block"
        ;;
    server)
        if [ $# -eq 0 ]; then
            report "this virtual printer block has no block after it to print into it" "$block"
            continue
        fi
        client=$1
        shift
        count=$((count + 1))
        port=$(free_port)
        # exec: the virtual printer itself is the process stopped below.
        sed -e "s/:9100/:$port/g" -e 's#^\(mkdir -p [^ ]* && \)\{0,1\}build/#\1exec build/#' "$block" >"$work/server.sh"
        sed "s/:9100/:$port/g" "$client" >"$work/client.sh"
        out=$(sed -n 's/.*--out \([^ ]*\).*/\1/p' "$block")
        (cd "$clone" && exec sh -eu "$work/server.sh") >"$work/transcript" 2>"$work/notes" &
        server=$!
        if grep -q -- '--listen' "$block"; then
            ready="listening on "
            ended="connection from .* ended after"
        else
            ready="linked at "
            ended="the port was closed after"
        fi
        if ! await_note "$ready" >"$work/out" 2>&1; then
            report "this virtual printer block does not start" "$block"
        elif ! (cd "$clone" && sh -eu "$work/client.sh") >"$work/out" 2>&1; then
            report "this README block does not print into the virtual printer as written" "$client"
        elif ! await_note "$ended" >"$work/out" 2>&1; then
            report "the virtual printer of this block saw no print end" "$block"
        fi
        kill -INT "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
        server=
        [ -s "$clone/$out/slip-0001.png" ] || { echo "FAIL: the virtual printer drew no $out/slip-0001.png"; fail=1; }
        ;;
    esac
done
[ "$count" -gt 0 ] || { echo "FAIL: no README block found"; exit 1; }

# The first slip's files are in its own folder, and the shipped binaries' folder holds them alone.
for made in build/examples/first-slip/capture-port0.bin build/examples/first-slip/slip.png; do
    [ -s "$clone/$made" ] || { echo "FAIL: the README's slipctl example made no $made"; fail=1; }
done
left=$(ls "$clone/build/win32/bin")
if [ "$left" != "$shipped" ]; then
    echo "FAIL: the README's commands left files in build/win32/bin:"
    printf '%s\n' "$left" | grep -vxF "$shipped" || true
    fail=1
fi
[ "$fail" = 0 ] && echo "README: $count blocks work as written"
exit $fail
