#!/usr/bin/env bash
# Cross-builds Kelvo for Windows x86-64 on Debian 12 with MinGW-w64 (posix
# threads) and Debian's JUCE 7.0.5: the standalone application Kelvo.exe and
# the VST3 bundle Kelvo.vst3, both self-contained (they import only Windows'
# own DLLs), and the NSIS installer that installs both.
#
#   bash tools/windows/build.sh
#
# Installs the Debian packages it needs (root or sudo), fetches Debian's own
# libpng and libjpeg-turbo sources through a private deb-src list (the system's
# apt sources are not touched), cross-builds them static once, then builds the
# product with the project's CMake and cmake/mingw-w64-x86_64.cmake, and the
# installer with makensis (tools/windows/installer.nsi).
# Output folder: build-windows/ (or $KELVO_WINDOWS_BUILD_DIR); what is shipped
# is gathered in build-windows/release/: Kelvo-VERSION-Setup.exe, Kelvo.exe and
# Kelvo.vst3/ (listed with their sizes at the end).
# KELVO_JOBS sets the parallel jobs (default 2, the cores of our machines).
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/windows/packages.sh

source_dir=$PWD
out=${KELVO_WINDOWS_BUILD_DIR:-$source_dir/build-windows}
mkdir -p "$out"
out=$(cd "$out" && pwd)
jobs=${KELVO_JOBS:-2}
deps=$out/deps
prefix=$deps/prefix
toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake
juce_dir=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 # Debian's juce-modules-source 7.0.5
sysroot=/usr/x86_64-w64-mingw32                     # Debian's MinGW-w64 sysroot

kelvo_install_packages \
    cmake ninja-build ccache dpkg-dev xz-utils \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    mingw-w64-x86-64-dev libz-mingw-w64-dev juce-modules-source nsis

# ccache: the same hits from any checkout folder.
export CCACHE_BASEDIR=$source_dir
export CCACHE_NOHASHDIR=1

# --- Debian's libpng and libjpeg-turbo sources, through a private apt state -----

apt_dir=$deps/apt
apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
)
# As root apt hands downloads to its "_apt" user, which cannot write here.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o "APT::Sandbox::User=root")

# deb-src entries for the Debian archives the system already uses (both the
# one-line and the deb822 formats), written into the private folder only.
write_private_sources() {
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
    local f
    {
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$f" ] || continue
            sed -n 's/^[[:space:]]*deb[[:space:]]\+\(.*debian.*\)$/deb-src \1/p' "$f"
        done
    } >"$apt_dir/sources.list"
    {
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            # One paragraph per entry: keep Debian's that carry binary packages.
            awk 'BEGIN { RS = ""; ORS = "\n\n" }
                 /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian/ && !/(^|\n)Enabled:[[:space:]]*no/ {
                     sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
        done
    } >"$apt_dir/sources.list.d/debian-src.sources"
}

# Unpacks the newest version of source package $1 that the archive still
# serves (a security update's source can be missing from a mirror) into $2.
fetch_source() {
    local package=$1 dest=$2 version
    rm -rf "$dest" && mkdir -p "$dest"
    for version in $(apt-cache "${apt_options[@]}" showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -u -r -V); do
        if (cd "$dest" && apt-get -q "${apt_options[@]}" source "$package=$version" >"$dest.log" 2>&1); then
            echo "windows: $package $version from Debian's sources"
            return 0
        fi
        rm -rf "${dest:?}"/*
    done
    echo "windows: could not fetch the source of $package" >&2
    cat "$dest.log" >&2
    return 1
}

if [ ! -f "$prefix/lib/libpng16.a" ] || [ ! -f "$prefix/lib/libjpeg.a" ]; then
    write_private_sources
    apt-get -q "${apt_options[@]}" update >"$deps/apt-update.log" 2>&1 || { cat "$deps/apt-update.log" >&2; exit 1; }
    mkdir -p "$prefix/include" "$prefix/lib"
fi

static_options=(
    -G Ninja
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_C_COMPILER_LAUNCHER=ccache
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -Wno-dev # libjpeg-turbo's CMake trips a policy warning meant for its own authors
)

# libjpeg-turbo: the static library only, portable C (no SIMD: its assembly
# needs nasm and is not worth it for a handful of pictures). jpegint.h is
# installed too: JUCE includes jpeglib.h with JPEG_INTERNALS defined.
if [ ! -f "$prefix/lib/libjpeg.a" ]; then
    fetch_source libjpeg-turbo "$deps/src/jpeg"
    jpeg_src=$(find "$deps/src/jpeg" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    cmake -S "$jpeg_src" -B "$deps/build/jpeg" "${static_options[@]}" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
        >"$deps/jpeg-configure.log"
    nice -n 10 cmake --build "$deps/build/jpeg" -j "$jobs" --target jpeg-static
    cp "$jpeg_src"/{jpeglib.h,jmorecfg.h,jerror.h,jpegint.h} "$prefix/include/"
    cp "$deps/build/jpeg/jconfig.h" "$prefix/include/jconfig-libjpeg.h"
    cp "$deps/build/jpeg/libjpeg.a" "$prefix/lib/"
fi
# Our jconfig.h in front of the generated one (see its comment); copied only
# when it changed, so that a rerun recompiles nothing.
cmp -s tools/windows/jconfig.h "$prefix/include/jconfig.h" || cp tools/windows/jconfig.h "$prefix/include/jconfig.h"

# libpng: static only, against MinGW's static zlib (libz-mingw-w64-dev).
if [ ! -f "$prefix/lib/libpng16.a" ]; then
    fetch_source libpng1.6 "$deps/src/png"
    png_src=$(find "$deps/src/png" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    cmake -S "$png_src" -B "$deps/build/png" "${static_options[@]}" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_LIBRARY="$sysroot/lib/libz.a" -DZLIB_INCLUDE_DIR="$sysroot/include" \
        >"$deps/png-configure.log"
    nice -n 10 cmake --build "$deps/build/png" -j "$jobs"
    cmake --install "$deps/build/png" >"$deps/png-install.log"
fi

# --- Kelvo -----------------------------------------------------------------------

cmake -S "$source_dir" -B "$out/kelvo" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DJUCE_DIR="$juce_dir" \
    -DKELVO_WINDOWS_DEPS="$prefix" \
    -DKELVO_BUILD_TESTS=OFF \
    -DKELVO_BUILD_BENCHMARKS=OFF
nice -n 10 cmake --build "$out/kelvo" -j "$jobs"

artefacts=$out/kelvo/Kelvo_artefacts/Release
exe=$artefacts/Standalone/Kelvo.exe
vst3=$artefacts/VST3/Kelvo.vst3
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/kelvo/CMakeCache.txt")
for binary in "$exe" "$vst3/Contents/x86_64-win/Kelvo.vst3"; do
    echo "windows: $binary imports:"
    x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: /  /p'
done

# --- The installer and the release folder -----------------------------------------

release=$out/release
installer=$release/Kelvo-$version-Setup.exe
rm -rf "$release" && mkdir -p "$release"
makensis -V2 -DVERSION="$version" -DEXE="$exe" -DVST3="$vst3" -DICON="$vst3/Plugin.ico" \
    -DOUTFILE="$installer" tools/windows/installer.nsi
cp "$exe" "$release/"
cp -r "$vst3" "$release/"

echo "windows: release files in $release:"
for f in "$installer" "$release/Kelvo.exe" "$release/Kelvo.vst3"; do
    printf '  %-28s %10d bytes\n' "$(basename "$f")" "$(du -s -b "$f" | cut -f1)"
done
