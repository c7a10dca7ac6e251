#!/bin/sh
# Builds the probe's control libraries with both thread models of the MinGW-w64 compiler
# (posix, the tree's, and win32), with the flags of the tree's libraries, and runs leakprobe's
# library mode on each: the C library, and the C++ library without and with its exception, each
# also with the runtime's emergency pool given back at unload.  Shows how much of what a library
# loses per load the compiler runtime brings with it.
#
# Usage: tests/leaks/thread-models.sh [BUILD_DIR] [CYCLES]   (default: build/, 100 cycles)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cycles=${2:-100}
bin=$build/win32/bin
prefix=$build/win32/wineprefix
out=$build/leaks-thread-models
controls=$root/tests/leaks/controls
if [ ! -x "$bin/leakprobe.exe" ]; then
    echo "thread-models: $bin/leakprobe.exe not built; run tools/build.sh first" >&2
    exit 2
fi

defines="-DNOMINMAX -DWIN32_LEAN_AND_MEAN -D_WIN32_WINNT=0x0601 -O3 -DNDEBUG"
link="-Wl,--kill-at -static -static-libgcc -static-libstdc++ -s -shared"
for model in posix win32; do
    mkdir -p "$out/$model"
    i686-w64-mingw32-gcc-$model $defines $link -o "$out/$model/leakcontrol_c.dll" \
        "$controls/LeakControlC.c" "$controls/leakcontrol_c.def"
    i686-w64-mingw32-g++-$model -std=c++17 $defines $link -o "$out/$model/leakcontrol_cxx.dll" \
        "$controls/LeakControlCxx.cpp" "$controls/leakcontrol_cxx.def"
done

# A Linux path as Wine's drive Z: sees it.
windows_path() {
    printf 'Z:%s' "$1" | tr / '\\'
}

probe() {
    "$root/tools/wine-run.sh" "$prefix" "$bin/leakprobe.exe" --cycles "$cycles" --warmup 10 library "$1" |
        grep -E '^per cycle|aborted' || true
}

# One wineserver for all the probes, stopped on the way out.
"$root/tools/wine-prefix.sh" start "$prefix"
trap '"$root/tools/wine-prefix.sh" stop "$prefix"' EXIT

cd "$bin"
for model in posix win32; do
    for library in leakcontrol_c leakcontrol_cxx; do
        dll=$(windows_path "$out/$model/$library.dll")
        if [ "$library" = leakcontrol_c ]; then
            echo "== $model, $library.dll"
            probe "$dll"
            continue
        fi
        echo "== $model, $library.dll, no exception"
        LEAKCONTROL_NOTHROW=1 probe "$dll"
        echo "== $model, $library.dll, no exception, __gnu_cxx::__freeres at unload"
        LEAKCONTROL_NOTHROW=1 LEAKCONTROL_FREERES=1 probe "$dll"
        echo "== $model, $library.dll, one exception per load"
        probe "$dll"
        echo "== $model, $library.dll, one exception per load, __gnu_cxx::__freeres at unload"
        LEAKCONTROL_FREERES=1 probe "$dll"
    done
done
