#!/usr/bin/env bash
# The plug-ins in hosts on a display without GLX (as Xvnc, x2go and many
# remote sessions give), where an OpenGL context would take the host's whole
# process down:
#  - the LV2 in jalv.gtk3 on a JACK dummy server: the host stays alive with
#    the editor open, the editor shows its meter (drawn without OpenGL), and
#    jalv stops cleanly when asked;
#  - the VST3 in our own host (two editors on one run loop, one closed, the
#    other following Stereo: kelvo_vst3_editor_tests).
# Each on an Xvfb of its own started without the GLX extension, with openbox.
# Usage: tests/hosts/no-glx.sh artefacts-folder path/to/kelvo_vst3_editor_tests
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/checks.sh"
own_jack_files "$0" "$@"
require_tools "xvfb, openbox, jalv, jackd2, imagemagick, x11-utils" xvfb-run Xvfb openbox jalv.gtk3 jackd import convert xwininfo xdpyinfo python3

if [ -z "${KELVO_NO_GLX_DISPLAY:-}" ]; then
    KELVO_NO_GLX_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -extension GLX" \
        bash "$here/../lib/with-window-manager.sh" bash "$0" "$@"
fi

artefacts=$(cd "$1" && pwd)
editors=$2
uri="https://www.brimwork.com/plugins/kelvo"
plugin_folders "$artefacts"

work=$(mktemp -d)
server="kelvo-noglx"
client="kelvo-noglx-ui"
jack_pid=""
ui_pid=""
cleanup() {
    stop_processes "$ui_pid" "$jack_pid"
    rm -rf "$work"
}
trap cleanup EXIT

if xdpyinfo 2>/dev/null | grep -q GLX; then
    echo "this display has GLX: not the case under test"
    exit 1
fi

export LV2_PATH="$lv2_folder"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME"
start_jack_server "$server" "$work/jackd.log" || exit 1

alive() { kill -0 "$ui_pid" 2>/dev/null; }
alive_for() { # seconds: still running at every tenth of a second for that long
    local end=$((SECONDS + $1))
    while [ $SECONDS -lt "$end" ]; do
        alive || return 1
        sleep 0.1
    done
}
geometry="" # WIDTHxHEIGHT+X+Y of the editor on the screen
editor_listed() {
    geometry=$(xwininfo -root -tree 2>/dev/null | awk '/"Kelvo"/ { split($NF, a, "+"); print $(NF-1) "+" a[2] "+" a[3]; exit }' | sed -E 's/\+[-0-9]+\+[-0-9]+\+/+/')
    [ -n "$geometry" ] && [ "${geometry%%x*}" -ge 505 ]
}
shows_meter() {
    import -window root "$work/screen.png" 2>/dev/null || return 1
    convert "$work/screen.png" -crop "$geometry" +repage "$work/editor.png" || return 1
    shows_meter_face "$work/editor.png"
}

jalv.gtk3 -n "$client" "$uri" >"$work/jalv.log" 2>&1 &
ui_pid=$!
check "jalv.gtk3 opens Kelvo's editor" wait_for 200 editor_listed
check "jalv.gtk3 still running 3 s later" alive_for 3
check "the editor shows its meter" wait_for 50 shows_meter
echo "    light share of the editor: $light"
check "jalv.gtk3 still running with the editor open" alive_for 2
kill -TERM "$ui_pid" 2>/dev/null
stopped() { ! alive; }
check "jalv.gtk3 stops when asked" wait_for 100 stopped
wait "$ui_pid" 2>/dev/null
status=$?
# 143: ended by the TERM it was sent; anything else but 0 is a crash.
check "jalv.gtk3 ended without a crash (status $status)" test "$status" -eq 0 -o "$status" -eq 143
ui_pid=""

check "two VST3 editors in one host process" "$editors"

echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
    echo "--- jalv.gtk3"; tail -30 "$work/jalv.log"
    mkdir -p "${KELVO_TEST_OUTPUT:-/tmp}/no-glx" && cp "$work"/*.png "${KELVO_TEST_OUTPUT:-/tmp}/no-glx/" 2>/dev/null
    exit 1
fi
