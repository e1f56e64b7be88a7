#!/usr/bin/env bash
# Configures and builds everything (plug-in in all formats, tests, benchmarks)
# into build/ (or $KELVO_BUILD_DIR). Arguments go to CMake's configure step:
# -DKELVO_BUILD_TESTS=OFF -DKELVO_BUILD_BENCHMARKS=OFF builds the product only
# (what tools/run.sh does; then neither GoogleTest nor Google Benchmark is needed).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${KELVO_BUILD_DIR:-build}
build_type=${KELVO_BUILD_TYPE:-Release}

# ccache: the same hits from any checkout folder.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "$@"
cmake --build "$build_dir"
