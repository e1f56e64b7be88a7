#!/usr/bin/env bash
# The LV2 in Qtractor 0.9.31 on a JACK server with the dummy backend, on a
# private HOME. Qtractor's engine refuses to start without an ALSA sequencer;
# seq-standin.c (preloaded) answers its sequencer calls with an empty one.
# Qtractor opens a session with one audio track carrying a new Kelvo (no saved
# state), the transport is started, then:
#  - Qtractor's generic dialog (the plug-in's Properties) shows the plug-in's
#    own defaults: Rise speed 3, Decay speed 5, Nominal -18, Stereo 0 (the
#    values reach Qtractor only when the plug-in announces them as it runs;
#    without that it showed 1, 1, -6, 0). Each value is read from its spin
#    box through the clipboard;
#  - the dialog's Edit button opens Kelvo's editor, which draws the meter face.
# Usage: tests/hosts/qtractor.sh [artefacts folder, or /usr/lib for the installed package]   (needs a display with a window manager)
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
require_tools "qtractor, jackd2, imagemagick, x11-utils, xdotool, xclip, gcc, libasound2-dev" \
    qtractor jackd jack_wait import convert xwininfo xdpyinfo xdotool xclip cc python3
[ -e /usr/include/alsa/asoundlib.h ] || { echo "missing alsa/asoundlib.h (Debian package libasound2-dev)"; exit 77; }

work=$(mktemp -d)
server="kelvo-qtractor"
jack_pid=""
app_pid=""
cleanup() {
    stop_processes "$app_pid" "$jack_pid"
    rm -rf "$work"
}
trap cleanup EXIT

cc -shared -fPIC -O2 -o "$work/seq-standin.so" "$here/seq-standin.c" || exit 1

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/runtime"
export LV2_PATH="$lv2_folder"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/session"
chmod 700 "$XDG_RUNTIME_DIR"

# A session as Qtractor 0.9.31 saves it, with one audio track and Kelvo on
# it; without a <configs> element the plug-in starts from its defaults.
cat >"$work/session/kelvo.qtr" <<EOF
<!DOCTYPE qtractorSession>
<session version="Qtractor 0.9.31" name="kelvo">
 <properties>
  <directory>$work/session</directory>
  <sample-rate>48000</sample-rate>
  <tempo>120</tempo>
  <ticks-per-beat>960</ticks-per-beat>
  <beats-per-bar>4</beats-per-bar>
  <beat-divisor>2</beat-divisor>
 </properties>
 <devices>
  <audio-engine>
   <audio-bus mode="duplex" name="Master">
    <channels>2</channels>
    <auto-connect>1</auto-connect>
   </audio-bus>
  </audio-engine>
 </devices>
 <tracks>
  <track type="audio" name="Track 1">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
   </properties>
   <view>
    <height>96</height>
   </view>
   <plugins>
    <plugin type="LV2">
     <filename>$uri</filename>
     <index>0</index>
     <label>Kelvo</label>
     <activated>1</activated>
    </plugin>
   </plugins>
  </track>
 </tracks>
</session>
EOF

start_jack_server "$server" "$work/jackd.log" || exit 1
(cd "$work/session" && LD_PRELOAD="$work/seq-standin.so" exec nice -n 5 qtractor "$work/session/kelvo.qtr") >"$work/qtractor.log" 2>&1 &
app_pid=$!

check "Qtractor's engine starts: its JACK ports are there" wait_for 300 jack_port_listed "^Qtractor:Master/out_2"
# window id, and absolute position of its client area (X Y), by title
window_id=""
window_x=0
window_y=0
find_window() { # title pattern [WIDTHxHEIGHT]: the last window listed that matches
    local line
    line=$(xwininfo -root -tree 2>/dev/null | grep "\"$1\": (\"qtractor\"" | grep -- "${2:-}" | tail -1)
    [ -n "$line" ] || return 1
    window_id=$(awk '{ print $1 }' <<<"$line")
    read -r window_x window_y < <(awk '{ split($NF, a, "+"); print a[2], a[3] }' <<<"$line")
}
# A window counts once the window manager has placed it: the same position,
# not the corner, twice running.
placed_at=""
placed() { # title pattern
    find_window "$1" || return 1
    local now="$window_x $window_y"
    [ "$now" != "0 0" ] && [ "$now" = "$placed_at" ] && return 0
    placed_at=$now
    return 1
}
check "Qtractor opens the session" wait_for 300 placed ".*kelvo.qtr — Qtractor"
main_x=$window_x
main_y=$window_y

# Qtractor runs a track's plug-ins while the transport rolls: Play (the space
# bar, with the track view focused by a click on its empty part). A plug-in
# tells the host its values as it runs.
xdotool mousemove $((main_x + 600)) $((main_y + 450)) click 1
xdotool key space

# The track's plug-in list sits in the track header, under the bus name; its
# context menu's Properties entry (mnemonic P) opens the generic dialog.
dialog_open() { placed "Kelvo - Track 1 — Qtractor"; }
open_generic_dialog() {
    xdotool mousemove $((main_x + 174)) $((main_y + 179)) click 3
    xdotool key p
    wait_for 100 dialog_open
}
check "Kelvo's generic dialog opens (Properties in the plug-in's menu)" open_generic_dialog
dialog_x=$window_x
dialog_y=$window_y

# The dialog lists Rise speed, Decay speed, Nominal and Stereo, in the order
# the plug-in declares them, each with a spin box at the right; Ctrl+A, Ctrl+C
# in a spin box puts its text on the clipboard.
# The values are compared as numbers (the dialog writes "3.000" or "3").
value=""
same_number() { python3 -c "import sys; sys.exit(0 if float('$1') == float('$2') else 1)" 2>/dev/null; }
spin_box_reads() { # y of the spin box in the dialog, expected value
    xdotool mousemove $((dialog_x + 411)) $((dialog_y + $1)) click 1
    xdotool key ctrl+a ctrl+c
    value=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
    same_number "$value" "$2"
}
for field in "Rise speed:94:3" "Decay speed:141:5" "Nominal:188:-18" "Stereo:235:0"; do
    IFS=: read -r name y expected <<<"$field"
    value=""
    wait_for 50 spin_box_reads "$y" "$expected"
    check "generic dialog: $name is $expected (read: ${value:-nothing})" same_number "$value" "$expected"
done

# The dialog's Edit button opens the plug-in's own editor, a window of the
# same title and the editor's size (505 x 321).
editor_open() { find_window "Kelvo - Track 1 — Qtractor" " 505x321+"; }
# The window manager may place the editor partly off the screen (seen: its
# lower third below the bottom edge), where X keeps no picture of it; it is
# moved, as a user would, into the screen's lower right (600 x 450 from the
# corner: the editor's 505 x 321 with openbox's frame and some room).
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, a, "x"); print a[1], a[2] }')
editor_on_screen() {
    editor_open && [ "$window_x" -ge 0 ] && [ "$window_y" -ge 0 ] &&
        [ $((window_x + 505)) -le "$screen_w" ] && [ $((window_y + 321)) -le "$screen_h" ]
}
open_editor() {
    xdotool mousemove $((dialog_x + 373)) $((dialog_y + 15)) click 1
    wait_for 100 editor_open || return 1
    xdotool windowmove "$window_id" $((screen_w - 600)) $((screen_h - 450))
    wait_for 100 editor_on_screen
}
check "the Edit button opens Kelvo's editor" open_editor
face=0
banner=1
mean_of() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:; }
above() { python3 -c "import sys; sys.exit(0 if $1 > $2 else 1)"; }
face_drawn() {
    editor_open || return 1
    import -window root "$work/screen.png" || return 1
    convert "$work/screen.png" -crop "505x321+$window_x+$window_y" +repage "$work/editor.png" || return 1
    face=$(mean_of "$work/editor.png" 200x120+150+60)
    banner=$(mean_of "$work/editor.png" 505x21+0+300)
    above "$face" 0.6 && above 0.35 "$banner"
}
wait_for 100 face_drawn
check "the editor draws the meter face (face brightness $face, banner $banner)" face_drawn

check "Qtractor still running" running "$app_pid"
echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
    echo "--- qtractor"; tail -30 "$work/qtractor.log"
    import -window root "$work/final.png" 2>/dev/null
    mkdir -p "${KELVO_TEST_OUTPUT:-/tmp}/qtractor" && cp "$work"/*.png "${KELVO_TEST_OUTPUT:-/tmp}/qtractor/" 2>/dev/null
    echo "screenshots kept in ${KELVO_TEST_OUTPUT:-/tmp}/qtractor"
    exit 1
fi
