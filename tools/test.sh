#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test. Tests that open
# windows run on a virtual display with a window manager.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
bash tools/build.sh

build_dir=${KELVO_BUILD_DIR:-build}
export KELVO_BUILD_DIR="$build_dir"

xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    ctest --test-dir "$KELVO_BUILD_DIR" --output-on-failure
    status=$?
    kill $wm 2>/dev/null
    exit $status
'
