#!/usr/bin/env bash
# Sets up the machine, builds Kelvo and starts the standalone application.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
bash tools/build.sh
exec "${KELVO_BUILD_DIR:-build}/Kelvo_artefacts/${KELVO_BUILD_TYPE:-Release}/Standalone/Kelvo"
