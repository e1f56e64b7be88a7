#!/usr/bin/env bash
# The standalone application on displays that cannot give it an OpenGL 3.2
# core context: without GLX at all (as Xvnc, x2go and many remote sessions),
# and with Mesa capped at OpenGL 3.1 (as old drivers and basic adapters). It
# stays alive, draws its meter without OpenGL instead of a black or crashed
# window, and by real clicks opens its settings window (drawn too), switches
# Stereo on there (the window widens to two meters, still drawn) and closes
# it.
# Usage: no-opengl.sh path/to/Kelvo
set -u
app=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/checks.sh"
source "$here/../lib/settings-clicks.sh"
require_tools "xvfb, openbox, xdotool, x11-utils, imagemagick" xvfb-run Xvfb openbox xdotool xwininfo import convert
# The application loads libjack, which opens JACK's metadata database even
# with no server to reach.
own_jack_files "$0" "$@"

# A display of its own per case: the first without the GLX extension.
if [ -z "${KELVO_NO_GL_CASE:-}" ]; then
    status=0
    KELVO_NO_GL_CASE=no-glx xvfb-run -a -s "-screen 0 1280x1024x24 -extension GLX" bash "$0" "$@" || status=1
    KELVO_NO_GL_CASE=gl-3.1 MESA_GL_VERSION_OVERRIDE=3.1 MESA_GLSL_VERSION_OVERRIDE=140 \
        xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@" || status=1
    exit "$status"
fi

echo "== $KELVO_NO_GL_CASE"
work=$(mktemp -d)
app_pid=""
wm_pid=""
cleanup() {
    stop_processes "$app_pid" "$wm_pid"
    rm -rf "$work"
}
trap cleanup EXIT
openbox >/dev/null 2>&1 &
wm_pid=$!
wait_for 100 wm_ready || { echo "openbox does not manage the screen after 10 s"; exit 1; }

alive() { kill -0 "$app_pid" 2>/dev/null; }
# alive_for seconds: still running at every tenth of a second for that long.
alive_for() {
    local end=$((SECONDS + $1))
    while [ $SECONDS -lt "$end" ]; do
        alive || return 1
        sleep 0.1
    done
}
meter_id() { xdotool search --name '^Kelvo$' 2>/dev/null | head -n 1; }
# For the click helpers: the meter window's area on the screen.
editor_geometry() {
    local id
    id=$(meter_id)
    [ -n "$id" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$id")"
    echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}
meter_width() { local g; g=$(editor_geometry) && echo "${g%%x*}"; }
# The meter (the lowest 321 rows of the window, under the standalone
# wrapper's title and notice bars) shows its cream face.
shows_meter() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$(editor_geometry)"
    [ -n "$y" ] || return 1
    import -window root "$work/screen.png" 2>/dev/null || return 1
    convert "$work/screen.png" -crop "$((w - 20))x200+$((x + 10))+$((y + h - 260))" +repage "$work/window.png" || return 1
    shows_meter_face "$work/window.png"
}
wider_than() { local now; now=$(meter_width) && [ "$now" -gt "$1" ]; }

mkdir -p "$work/home"
HOME="$work/home" JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER=kelvo-none "$app" >"$work/app.log" 2>&1 &
app_pid=$!

check "the meter window opens" wait_for 150 window_listed '"Kelvo"'
check "still running 3 s later" alive_for 3
check "the meter is drawn" wait_for 50 shows_meter
echo "    light share of the meter: $light"
mono_width=$(meter_width)
check "Stereo switched on by clicks on the meter and the settings window's Stereo row" toggle_stereo
check "the window widens to two meters" wait_for 100 wider_than $((mono_width * 3 / 2))
check "the two meters are drawn" wait_for 50 shows_meter
check "still running after the settings window came and went" alive_for 2

echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
    mkdir -p "${KELVO_TEST_OUTPUT:-/tmp}/no-opengl-$KELVO_NO_GL_CASE"
    cp "$work"/*.png "$work/app.log" "${KELVO_TEST_OUTPUT:-/tmp}/no-opengl-$KELVO_NO_GL_CASE/" 2>/dev/null
    tail -20 "$work/app.log"
    exit 1
fi
