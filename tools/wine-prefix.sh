#!/bin/sh
# Creates and serves the Wine prefix of one build tree.
#   wine-prefix.sh ensure PREFIX   create the prefix once (safe to call from parallel tests)
#   wine-prefix.sh start PREFIX    ensure, then start one persistent wineserver for the run
#   wine-prefix.sh stop PREFIX     stop that wineserver
set -eu
action=${1:-}
prefix=${2:-}
if [ -z "$action" ] || [ -z "$prefix" ]; then
    echo "usage: wine-prefix.sh ensure|start|stop PREFIX" >&2
    exit 2
fi
if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
    echo "wine-prefix: Wine is not installed; run tools/bootstrap.sh first" >&2
    exit 127
fi
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32

ensure() {
    [ -f "$prefix/.sp298-ready" ] && return 0
    mkdir -p "$(dirname "$prefix")"
    # One creator at a time; the others wait for it and then find the prefix ready.
    exec 9>"$prefix.lock"
    flock 9
    if [ ! -f "$prefix/.sp298-ready" ]; then
        rm -rf "$prefix"
        if ! wineboot -i >"$prefix.log" 2>&1; then
            echo "wine-prefix: wineboot failed, see $prefix.log" >&2
            exit 1
        fi
        wineserver -w
        touch "$prefix/.sp298-ready"
    fi
    flock -u 9
}

case "$action" in
    ensure) ensure ;;
    # The persistent server and Wine's background services (which otherwise start with the
    # first test and keep its output pipe open) come up here, detached from every pipe.
    start)  ensure; wineserver -p </dev/null >/dev/null 2>&1 || true  # one may be running already
            wine cmd /c exit </dev/null >/dev/null 2>&1 || true ;;
    stop)   wineserver -k 2>/dev/null || true ;;
    *)      echo "wine-prefix: unknown action $action" >&2; exit 2 ;;
esac
