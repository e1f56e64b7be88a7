#!/usr/bin/env bash
# Configures and builds everything (plug-in in all formats, tests, benchmarks)
# into build/ (or $KELVO_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${KELVO_BUILD_DIR:-build}
build_type=${KELVO_BUILD_TYPE:-Release}

# ccache: the same hits from any checkout folder.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "$@"
cmake --build "$build_dir"
