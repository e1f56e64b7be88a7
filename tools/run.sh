#!/usr/bin/env bash
# Sets up the machine for building and running only (tools/setup.sh run: no
# test tools), builds Kelvo without its tests and benchmarks and starts the
# standalone application.
#
# The build goes to build-run/ (or $KELVO_BUILD_DIR), not build/: build/ is
# tools/test.sh's full build, and configuring it without tests would leave its
# test binaries stale. With ccache the second folder costs little: it
# compiles from the other's cache.
set -euo pipefail
cd "$(dirname "$0")/.."

export KELVO_BUILD_DIR=${KELVO_BUILD_DIR:-build-run}

bash tools/setup.sh run
bash tools/build.sh -DKELVO_BUILD_TESTS=OFF -DKELVO_BUILD_BENCHMARKS=OFF
exec "$KELVO_BUILD_DIR/Kelvo_artefacts/${KELVO_BUILD_TYPE:-Release}/Standalone/Kelvo"
