#!/usr/bin/env bash
# The floor program under the current display with the first-frame shim
# preloaded: the shim must write its stamp (a plausible time since the process
# started) once the floor has drawn its first frame, within a deadline, and
# the window must show the floor's pattern, not a blank (a quad drawn with
# the wrong vertex array draws nothing and makes every floor figure too low).
# Usage: floor-smoke.sh kelvo_gl_floor libkelvo_swap_stamp.so
set -u
floor=$1 shim=$2
# shellcheck source=SCRIPTDIR/../tests/lib/checks.sh
source "$(dirname "$0")/../tests/lib/checks.sh"
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 77; }
require_tools "x11-utils imagemagick" xwininfo import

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

# The picture's standard deviation (0 to 1): 0 for a blank window, about 0.29
# for the floor's pattern. The first frames may still be on their way to the
# screen, hence a few tries.
patterned() {
    local window
    window=$(xwininfo -root -tree | awk '/"Kelvo floor": \(/ { print $1; exit }')
    [ -n "$window" ] && [ "$(timeout 10 import -window "$window" -format '%[fx:standard_deviation > 0.2]' info: 2>/dev/null)" = 1 ]
}
check "the floor's window shows its pattern" wait_for 30 patterned
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
