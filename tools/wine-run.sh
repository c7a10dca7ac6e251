#!/bin/sh
# Runs a Windows program under Wine in the build tree's own prefix, quietly and without
# add-on downloads.  Usage: wine-run.sh PREFIX PROGRAM [ARGS...]
set -eu
if [ $# -lt 2 ]; then
    echo "usage: wine-run.sh PREFIX PROGRAM [ARGS...]" >&2
    exit 2
fi
prefix=$1
shift
# Wine takes only an absolute prefix path; the prefix itself may not exist yet.
prefix=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")
here=$(cd "$(dirname "$0")" && pwd)
"$here/wine-prefix.sh" ensure "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
