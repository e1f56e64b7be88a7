#!/usr/bin/env bash
# The floor program under the current display with the first-frame shim
# preloaded: the shim must write its stamp (a plausible time since the process
# started) once the floor has drawn its first frame, within a deadline.
# Usage: floor-smoke.sh kelvo_gl_floor libkelvo_swap_stamp.so
set -u
floor=$1 shim=$2
# shellcheck source=SCRIPTDIR/../tests/lib/checks.sh
source "$(dirname "$0")/../tests/lib/checks.sh"
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 77; }

work=$(mktemp -d)
pid=""
trap 'stop_processes "$pid"; rm -rf "$work"' EXIT
stamped() { [ -s "$work/stamp" ]; }

# Mesa's shader cache in the temporary folder, not the user's.
LD_PRELOAD=$shim KELVO_SWAP_STAMP=$work/stamp MESA_SHADER_CACHE_DIR=$work/cache XDG_CACHE_HOME=$work/cache \
    "$floor" >"$work/floor.log" 2>&1 &
pid=$!

check "the floor's first frame is stamped (60 s deadline)" wait_for 600 stamped
read -r since_start wall <"$work/stamp" 2>/dev/null
check "the stamp reads a time after the start and before now ($(cat "$work/stamp" 2>/dev/null))" \
    python3 -c "import sys, time; s, w = map(float, sys.argv[1:]); sys.exit(0 if 0 < s < 60 and 0 < time.time() - w < 60 else 1)" \
    "${since_start:-x}" "${wall:-x}"
check "the floor is still running after its first frame" running "$pid"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
