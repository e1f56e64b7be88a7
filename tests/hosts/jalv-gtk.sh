#!/usr/bin/env bash
# The LV2's OpenGL editor opened by jalv.gtk3 (the plug-in's own X11 UI in a
# GTK host) on a JACK dummy server, checked from screenshots:
#  - default state: one meter, 505 x 321 (meter 300 + banner 21), face drawn;
#  - a sine played in: the needle moves away from its rest position;
#  - a saved state handed over with jalv -l (slot 7 current, Stereo on): two
#    meters, 1011 x 321, so the state reached the processor and the editor;
#  - Stereo switched on and off three times by real clicks on the settings
#    window's Stereo row: two faces when on; when off, in the window jalv
#    keeps stereo-wide (or shrinks), one face at its own proportions, centred,
#    dark either side, the banner whole, and the same size every cycle.
# Usage: tests/hosts/jalv-gtk.sh [artefacts folder, or /usr/lib for the installed package]   (needs a display with a window manager)
set -u
here=$(cd "$(dirname "$0")" && pwd)
artefacts=$(cd "${1:-$here/../../build/Kelvo_artefacts/Release}" && pwd)
uri="https://www.brimwork.com/plugins/kelvo"

if [ -z "${DISPLAY:-}" ]; then
    echo "no display: run under xvfb-run with a window manager"
    exit 77
fi
source "$here/../lib/checks.sh"
own_jack_files "$0" "$@"
plugin_folders "$artefacts"
require_tools "jalv, jackd2, sndfile-tools, imagemagick, x11-utils, xdotool" jalv.gtk3 jackd jack_connect sndfile-jackplay import convert compare xwininfo xdotool python3

work=$(mktemp -d)
server="kelvo-jalvgtk"
client="kelvo-ui"
jack_pid=""
ui_pid=""
play_pid=""
cleanup() {
    stop_processes "$play_pid" "$ui_pid" "$jack_pid"
    rm -rf "$work"
}
trap cleanup EXIT

export LV2_PATH="$lv2_folder"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME"
start_jack_server "$server" "$work/jackd.log" || exit 1

geometry="" # WIDTHxHEIGHT+X+Y of the editor on the screen
open_ui() { # [state folder]
    local load=()
    [ -n "${1:-}" ] && load=(-l "$1")
    jalv.gtk3 -n "$client" -x "${load[@]}" "$uri" >>"$work/jalv.log" 2>&1 &
    ui_pid=$!
    geometry=""
    # The editor is the child window titled Kelvo; xwininfo gives its size and
    # absolute position. It opens small and takes its size on its first tick:
    # wait until the same geometry is read twice, 0.5 s apart.
    local previous=""
    for _ in $(seq 1 40); do
        sleep 0.5
        geometry=$(xwininfo -root -tree 2>/dev/null | awk '/"Kelvo"/ { split($NF, a, "+"); print $(NF-1) "+" a[2] "+" a[3]; exit }' | sed -E 's/\+[-0-9]+\+[-0-9]+\+/+/')
        # Stable, and past the host's first guess (the editor alone is 505 wide).
        [ -n "$geometry" ] && [ "$geometry" = "$previous" ] && [ "${geometry%%x*}" -ge 505 ] && break
        previous=$geometry
    done
    [ -n "$geometry" ]
}
close_ui() {
    stop_processes "$ui_pid"
    ui_pid=""
}
shot() { # name: screenshot of the editor
    import -window root "$work/screen.png" && convert "$work/screen.png" -crop "$geometry" +repage "$work/$1.png"
}
size_of() { echo "${geometry%%+*}"; }
mean_of() { # image crop: mean brightness 0..1 of a region
    convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:
}
above() { python3 -c "import sys; sys.exit(0 if $1 > $2 else 1)"; }

# 1. Default state: one meter.
check "jalv.gtk3 opens the editor" open_ui
check "one meter: editor is 505 x 321 (got $(size_of))" test "$(size_of)" = 505x321
# The face is light cream, the banner strip along the bottom dark.
face=0
banner=1
face_drawn() {
    shot rest
    face=$(mean_of "$work/rest.png" 200x120+150+60)
    banner=$(mean_of "$work/rest.png" 505x21+0+300)
    above "$face" 0.6 && above 0.35 "$banner"
}
wait_for 50 face_drawn || true
check "meter face drawn (face brightness $face, banner $banner)" eval "above $face 0.6 && above 0.35 $banner"

# 2. A sine of peak 0.5 (RMS 0.354, well above the 0.126 that fills the scale
#    at the default nominal -18 dB): the needle swings to full scale.
python3 "$here/wavtool.py" sine "$work/sine.wav" 20 0.5
sndfile-jackplay -l 0 "$work/sine.wav" >/dev/null 2>&1 &
play_pid=$!
wait_for 100 jack_port_listed "^jackplay:out_2" || echo "    sndfile-jackplay registered no ports"
jack_client 10 jack_connect jackplay:out_1 "$client:audio_in_1"
jack_client 10 jack_connect jackplay:out_2 "$client:audio_in_2"
# Pixels of the meter area (above the scrolling banner) that changed by more
# than 10 %: the needle's two positions and the lamp. A needle about 150 px
# long and 2 px wide, drawn twice: a few hundred pixels. Rise speed 3 settles
# within a second; a loaded machine may take longer to show it.
convert "$work/rest.png" -crop 505x300+0+0 +repage "$work/rest-meter.png"
moved=0
needle_moved() {
    shot playing
    convert "$work/playing.png" -crop 505x300+0+0 +repage "$work/playing-meter.png"
    moved=$(compare -metric AE -fuzz 10% "$work/rest-meter.png" "$work/playing-meter.png" null: 2>&1)
    moved=${moved%% *}
    above "${moved:-0}" 300
}
wait_for 100 needle_moved || true
stop_processes "$play_pid"
play_pid=""
check "needle moves with the sine ($moved pixels changed)" above "${moved:-0}" 300
close_ui

# 3. A saved state with slot 7 current and Stereo on, handed over by jalv -l.
python3 - "$work/state.txt" <<'PY'
import sys
lines = ["3", "300", "-999", "-999", "0", "7"]  # version, height, settings x/y, open, current slot
for p in range(20):
    lines.append("Default" if p == 0 else "Program %d" % p)
    lines += ["-12", "2", "9", "1"] if p == 7 else ["-18", "3", "5", "0"]
open(sys.argv[1], "wb").write(("\n".join(lines) + "\n").encode() + b"\0")
PY
python3 "$here/wavtool.py" jucestate-ttl "$work/state" "$work/state.txt"
check "jalv.gtk3 opens the editor with a saved state" open_ui "$work/state"
check "two meters from the state's Stereo: editor is 1011 x 321 (got $(size_of))" test "$(size_of)" = 1011x321
left=0
right=0
both_faces_drawn() {
    shot stereo
    left=$(mean_of "$work/stereo.png" 200x120+150+60)
    right=$(mean_of "$work/stereo.png" 200x120+656+60)
    above "$left" 0.6 && above "$right" 0.6
}
wait_for 50 both_faces_drawn || true
check "both faces drawn ($left, $right)" eval "above $left 0.6 && above $right 0.6"
close_ui

# 4. Stereo on and off by real clicks on the settings window
#    (tests/lib/settings-clicks.sh). jalv.gtk3 does not shrink its window
#    after Stereo off.
editor_geometry() {
    xwininfo -root -tree 2>/dev/null | awk '/"Kelvo"/ { split($NF, a, "+"); print $(NF-1) "+" a[2] "+" a[3]; exit }' | sed -E 's/\+[-0-9]+\+[-0-9]+\+/+/'
}
source "$here/../lib/settings-clicks.sh"
faces=0 face_w=0 face_h=0 ratio=0 centre_offset=99 surround_left=1 surround_right=1 banner=1 banner_text=0
# layout name: the editor's picture and its meter faces (ardour-gui-pixels.py).
layout() {
    geometry=$(editor_geometry)
    shot "$1" || return 1
    faces=0 centre_offset=99 surround_left=1 surround_right=1
    eval "$(python3 "$here/ardour-gui-pixels.py" layout "$work/$1.png")"
}
two_faces() { layout "$1" && [ "$faces" = 2 ] && [ "${geometry%%x*}" -ge 1010 ]; }
# One face of the size it has in the 505 x 321 editor (neither stretched nor
# cropped), centred, the banner whole; dark either side when the window is
# wider than the meter.
own_w=0 own_h=0
one_face_centred() {
    layout "$1" && [ "$faces" = 1 ] && python3 - "$face_w" "$face_h" "$own_w" "$own_h" "$centre_offset" "$banner" "$banner_text" "${geometry%%x*}" "$surround_left" "$surround_right" <<'PY'
import sys
w, h, own_w, own_h, offset, banner, text, width, left, right = (float(v) for v in sys.argv[1:])
ok = abs(w - own_w) <= 2 and abs(h - own_h) <= 2 and abs(offset) <= 3 and banner < 0.35 and text > 50
if width > 600:
    ok = ok and left < 0.3 and right < 0.3
sys.exit(0 if ok else 1)
PY
}
check "jalv.gtk3 opens the editor for the clicks" open_ui
check "the mono editor's face measured (505 x 321)" eval 'wait_for 50 layout mono-0 && [ "$faces" = 1 ]'
own_w=$face_w own_h=$face_h
mono_sizes=""
for cycle in 1 2 3; do
    check "cycle $cycle: a click on Stereo: two faces at the stereo width" eval 'toggle_stereo && wait_for 100 two_faces "stereo-$cycle"'
    echo "    stereo: $(size_of)"
    # Settled: the window takes the host's width 1.5 s after its last step.
    check "cycle $cycle: a second click: one face of its own size (${own_w}x$own_h) centred, banner whole" \
        eval 'toggle_stereo && sleep 2 && wait_for 100 one_face_centred "mono-$cycle"'
    echo "    mono: $(size_of), face ${face_w}x$face_h, centre offset $centre_offset px, surround $surround_left / $surround_right"
    mono_sizes="$mono_sizes $(size_of)"
done
read -r first_mono _ <<<"$mono_sizes"
check "the same mono size every cycle, 321 high (got$mono_sizes)" eval '[ "$(echo $mono_sizes | tr " " "\n" | sort -u | wc -l)" = 1 ] && [ "${first_mono#*x}" = 321 ]'
close_ui

echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
    echo "--- jalv.gtk3"; tail -30 "$work/jalv.log"
    mkdir -p "${KELVO_TEST_OUTPUT:-/tmp}/jalv-gtk" && cp "$work"/*.png "${KELVO_TEST_OUTPUT:-/tmp}/jalv-gtk/" 2>/dev/null
    echo "screenshots kept in ${KELVO_TEST_OUTPUT:-/tmp}/jalv-gtk"
    exit 1
fi
