#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test:
#  1. the test suite (unit, GL and window tests, the standalone application
#     with and without audio, the plug-ins in real hosts) on a virtual display
#     with a window manager;
#  2. the Debian package made, installed, its plug-ins run from the system
#     folders, and removed again (tools/package-test.sh);
#  3. the artwork regenerated and compared with the committed pictures;
#  4. the test suite again under AddressSanitizer + UndefinedBehaviorSanitizer,
#     once more under ThreadSanitizer, and the fuzz targets
#     (tools/sanitize.sh asan tsan fuzz);
#  4. the Windows cross build (standalone, VST3, installer) and its smoke test
#     under Wine (tools/windows/build.sh, tools/windows/smoke.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh test
# Tests and benchmarks on explicitly: the folder may have been configured
# without them (tools/run.sh with KELVO_BUILD_DIR pointing here).
bash tools/build.sh -DKELVO_BUILD_TESTS=ON -DKELVO_BUILD_BENCHMARKS=ON

build_dir=${KELVO_BUILD_DIR:-build}
export KELVO_BUILD_DIR="$build_dir"

xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash tests/lib/with-window-manager.sh ctest --test-dir "$build_dir" --output-on-failure

bash tools/package-test.sh
bash tools/make-artwork.sh --check
bash tools/sanitize.sh asan tsan fuzz

bash tools/windows/build.sh
bash tools/windows/smoke.sh
