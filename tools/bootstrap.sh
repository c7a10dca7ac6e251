#!/bin/sh
# Installs what building and testing need on Debian 12, and nothing that is already there.
# Run as root (or through sudo); other users get a list of what is missing.
set -eu

need_i386=0
pkgs=""
want() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" || pkgs="$pkgs $1"; }

want cmake
want ninja-build
want g++
want googletest
want libgtest-dev
want libbenchmark-dev
want clang-14
want libclang-rt-14-dev
want g++-mingw-w64-i686
want binutils-mingw-w64-i686
want wine
want util-linux
want iproute2
want ser2net
want pkg-config
want libcairo2-dev
want fonts-dejavu-core
want libcli11-dev
want libzint-dev
want libzbar-dev
want libcpp-httplib-dev
want chromium
want chromium-driver
if ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
    need_i386=1
    pkgs="$pkgs wine32:i386"
fi

[ -z "$pkgs" ] && exit 0

if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        exec sudo "$0" "$@"
    fi
    echo "bootstrap: missing packages:$pkgs; install them as root" >&2
    exit 1
fi

echo "bootstrap: installing$pkgs"
if [ "$need_i386" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq $pkgs >/dev/null
echo "bootstrap: done"
