#!/usr/bin/env bash
# The standalone application driven by real X input (xdotool): the pointer
# and keys a user has, on a private display large enough for a stereo window
# at window scale 2 wherever the window manager puts it (its own Xvfb,
# 4096 x 2048, with openbox: the window grows to the right from where it
# opened centred in mono, and a picture of it must be all on the screen).
#  1. Stereo switched on and off by a click on the settings window's Stereo
#     row, at window scales 1, 1.5 and 2: the meter area ends at exactly the
#     transition's size (1010 x 321 on, 505 x 321 off, times the scale), with
#     two faces in stereo, one in mono, needles at rest.
#  2. Ten toggles in a row on a machine loaded by busy processes: they end
#     where one does.
#  3. The settings window's gestures: a drag, a fine drag with shift, the
#     wheel, a double-click reset, the window manager's close button on both
#     windows; checked in the state the application saves when it closes.
# Usage: standalone-gestures.sh path/to/Kelvo
set -u
app=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/checks.sh"
require_tools "xvfb, openbox, xdotool, wmctrl, x11-utils, imagemagick, python3" \
    xvfb-run openbox xdotool wmctrl xwininfo import convert compare python3
# The application loads libjack, which opens JACK's metadata database even
# with no server to reach.
own_jack_files "$0" "$@"

# Its own display: the suite's screen is too small for a stereo window at scale 2.
if [ -z "${KELVO_GESTURES_DISPLAY:-}" ]; then
    KELVO_GESTURES_DISPLAY=1 exec xvfb-run -a -s "-screen 0 4096x2048x24" bash "$0" "$@"
fi

work=$(mktemp -d)
app_pid=""
wm_pid=""
load_pids=()
cleanup() {
    stop_processes "${load_pids[@]}" "$app_pid" "$wm_pid"
    rm -rf "$work"
}
trap cleanup EXIT
openbox >/dev/null 2>&1 &
wm_pid=$!
# The application starts only once openbox manages the screen (wm_ready says
# why): with openbox's frame the window would creep down and right with
# every step of the stereo transition.
wait_for 100 wm_ready || { echo "openbox does not manage the screen after 10 s"; exit 1; }

# editor_geometry: "WxH+X+Y" on the screen of the meter window's OpenGL area,
# which is the editor (meter and banner strip) in device pixels.
editor_geometry() {
    xwininfo -root -tree 2>/dev/null | awk '
        /"Kelvo": \("Kelvo"/ { found = 1; next }
        found && /\(has no name\)/ { split($(NF-1), s, "+"); split($NF, a, "+"); print s[1] "+" a[2] "+" a[3]; exit }'
}
editor_size() { local g; g=$(editor_geometry); echo "${g%%+*}"; }
editor_is() { [ "$(editor_size)" = "$1" ]; }
# The size holds for a second (late answers of the window manager would show).
editor_stays() { wait_for 100 editor_is "$1" && sleep 1 && editor_is "$1"; }

# window_id title: the X window of that exact title (wmctrl reads no title of
# JUCE's windows, so it is given the window itself: the window manager's close
# and move then act on it as on a click on its frame).
window_id() { xdotool search --name "^$1\$" 2>/dev/null | head -n 1; }

# settings_origin: "X Y" of the settings window's content on the screen (from
# the X server: xdotool's own geometry of a window the window manager framed
# counts the frame twice).
settings_origin() {
    xwininfo -root -tree 2>/dev/null | awk '/"Kelvo Settings": \(/ { split($NF, a, "+"); print a[2], a[3]; exit }'
}
settings_shown() { wait_for 100 window_listed '"Kelvo Settings"'; }
settings_gone() { wait_for 100 window_gone '"Kelvo Settings"'; }

# point_in_settings row: sets px, py to the middle of a row's pill. Rows are
# 24 window pixels apart at every window scale (the window grows, its rows
# keep their pitch); the window is at least 200 wide.
point_in_settings() {
    local origin x y
    origin=$(settings_origin)
    [ -n "$origin" ] || return 1
    read -r x y <<<"$origin"
    px=$((x + 100))
    py=$((y + 24 * $1 + 12))
}
click_row() { point_in_settings "$1" && xdotool mousemove "$px" "$py" sleep 0.2 click 1; }

# The settings window's first frame is drawn (presses before it do nothing):
# its area on the screen is no longer black.
settings_drawn() {
    local origin x y
    origin=$(settings_origin)
    [ -n "$origin" ] || return 1
    read -r x y <<<"$origin"
    import -window root -crop "$(size_at 200 100)+$x+$y" "$work/settings.png" 2>/dev/null &&
        above "$(convert "$work/settings.png" -format '%[fx:mean]' info:)" 0.05
}
# Opens the settings window and moves it below the meter (as a user drags it
# by its title bar), where the pictures of the meter do not include it. The
# window places itself on its second tick, which on a busy machine may come
# after a move: it is moved until it stays there.
open_settings() {
    click_meter && settings_shown && wait_for 100 settings_drawn || return 1
    local g attempt
    g=$(editor_geometry)
    IFS='x+' read -r w h x y <<<"$g"
    for attempt in $(seq 1 10); do
        wmctrl -i -r "$(window_id 'Kelvo Settings')" -e "0,$x,$((y + h + 60)),-1,-1"
        wait_for 50 settings_at "$x" && sleep 0.5 && settings_at "$x" && return 0
    done
    echo "  the settings window does not stay below the meter: $(settings_origin)"
    return 1
}
# unframed: the meter window draws its own title bar and has no frame of the
# window manager's around it.
unframed() { xprop -id "$(window_id Kelvo)" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= 0, 0, 0, 0$'; }
settings_at() { [ "$(settings_origin | cut -d' ' -f1)" -ge "$1" ] && [ "$(settings_origin | cut -d' ' -f1)" -le $(($1 + 2)) ]; }
toggle_to() { # size
    click_row 3 && editor_stays "$1" && return 0
    echo "  meter area $(editor_size); settings window at $(settings_origin)"
    return 1
}

click_meter() {
    local g
    g=$(editor_geometry)
    [ -n "$g" ] || return 1
    IFS='x+' read -r w h x y <<<"$g"
    xdotool mousemove $((x + 40)) $((y + h / 2)) click 1
}

start_app() { # scale
    scale=$1
    home="$work/home-$scale"
    mkdir -p "$home/.config/Kelvo"
    cat >"$home/.config/Kelvo/KelvoMeter.settings" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="UIScale" val="$scale"/>
</PROPERTIES>
EOF
    HOME="$home" XDG_CONFIG_HOME="$home/.config" JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER=kelvo-gestures-none \
        "$app" >"$work/app-$scale.log" 2>&1 &
    app_pid=$!
}

size_at() { python3 -c "print('%dx%d' % (int($1 * $scale), int($2 * $scale)))"; } # width height

shot() { # name size: the editor's area of the screen, once it has that size
    local g
    for _ in $(seq 1 50); do
        g=$(editor_geometry)
        if [ "${g%%+*}" = "$2" ] && import -window root "$work/screen.png" &&
            convert "$work/screen.png" -crop "$g" +repage "$work/$1.png" &&
            [ "$(identify -format %wx%h "$work/$1.png")" = "$2" ]; then
            return 0
        fi
        sleep 0.1
    done
    echo "  no picture of the meter at $2 (geometry $g)"
    keep_screen "$1"
    return 1
}
# keep_screen name: the window tree and the whole screen, kept with the
# pictures when a check fails.
keep_screen() {
    xwininfo -root -tree >"$work/windows-$1.log" 2>&1
    import -window root "$work/screen-$1.png" 2>/dev/null
}
# settled name size: a picture of the meter once its frames stand still
# (two pictures 0.3 s apart alike): the last frames of a transition may
# reach the screen late on a busy machine. Fails after 10 s of movement.
settled() {
    local i
    shot "$1" "$2" || return 1
    for i in $(seq 1 30); do
        sleep 0.3
        shot "$1-next" "$2" || return 1
        still "$1" "$1-next" >/dev/null && return 0
        mv "$work/$1-next.png" "$work/$1.png"
    done
    still "$1" "$1-next" || { keep_screen "$1"; return 1; }
}
below() { python3 -c "import sys; sys.exit(0 if $1 < $2 else 1)"; }
above() { python3 -c "import sys; sys.exit(0 if $1 > $2 else 1)"; }
# faces picture: how many meter faces a picture of the meter area shows: the
# runs of bright (cream) columns wider than a tenth of a face, between the
# dark frames, in the column means of its meter area (the banner strip,
# which scrolls, left out).
faces() {
    local meter
    meter=$(python3 -c "print(int(300 * $scale))")
    convert "$work/$1.png" -crop "x$meter+0+0" +repage -colorspace gray -resize "$(identify -format %w "$work/$1.png")x1!" -depth 8 gray:- |
        python3 -c "
import sys
row = sys.stdin.buffer.read()
runs, start = 0, None
for i, v in enumerate(row + b'\\0'):
    if v > 128 and start is None:
        start = i
    elif v <= 128 and start is not None:
        runs += i - start > 45 * $scale
        start = None
print(runs)"
}
# still a b: no pixel of the meter areas of two pictures differs by more than
# 2 % (the transition value still creeps towards its end by a few
# millionths, a level or so of a pixel; a needle or a face that moved
# differs by far more).
still() {
    local meter difference
    meter=$(python3 -c "print(int(300 * $scale))")
    difference=$(convert "$work/$1.png" "$work/$2.png" -crop "x$meter+0+0" -compose difference -composite -format '%[fx:maxima]' info:)
    below "$difference" 0.02 || { echo "  largest difference $difference"; return 1; }
}

# 1. Transitions at three window scales, idle.
for s in 1 1.5 2; do
    start_app "$s"
    mono=$(size_at 505 321)
    stereo=$(size_at 1010 321)
    check "scale $s: opens at $mono" editor_stays "$mono"
    check "scale $s: the window manager left the window unframed" unframed
    check "scale $s: a click on the meter opens the settings window" open_settings
    # In silence the needles rest: the pictures stand still once the window
    # has its size, show one face in mono and two in stereo, and mono after
    # the round trip is the picture mono was before it.
    check "scale $s: the mono picture stands still" settled "mono-$s" "$mono"
    check "scale $s: a click on Stereo widens the meter to $stereo" toggle_to "$stereo"
    check "scale $s: the stereo picture stands still" settled "stereo-$s" "$stereo"
    check "scale $s: a second click narrows it back to $mono" toggle_to "$mono"
    check "scale $s: the mono picture stands still again" settled "mono-again-$s" "$mono"
    check "scale $s: one face in mono (read $(faces "mono-$s"))" test "$(faces "mono-$s")" = 1
    check "scale $s: two faces in stereo (read $(faces "stereo-$s"))" test "$(faces "stereo-$s")" = 2
    check "scale $s: mono again as before" still "mono-$s" "mono-again-$s"

    wmctrl -i -c "$(window_id 'Kelvo Settings')"
    check "scale $s: still running" kill -0 "$app_pid"
    stop_processes "$app_pid"
    app_pid=""
done

# 2. Ten toggles on a loaded machine: three busy processes on top of whatever
# else runs.
for _ in 1 2 3; do
    sh -c 'while :; do :; done' &
    load_pids+=($!)
done
start_app 1
check "loaded: opens at 505x321" editor_stays 505x321
check "loaded: the settings window opens" open_settings
toggles() {
    local i expected
    for i in $(seq 1 10); do
        click_row 3 || return 1
        expected=505x321
        [ $((i % 2)) -eq 1 ] && expected=1010x321
        wait_for 150 editor_is "$expected" || { echo "  toggle $i: $(editor_size), not $expected"; return 1; }
    done
}
check "loaded: ten toggles, each ends at its size" toggles
check "loaded: after ten toggles the window is 505x321 and stays" editor_stays 505x321
stop_processes "${load_pids[@]}"
load_pids=()
check "loaded: still running" kill -0 "$app_pid"

# 3. Gestures, on the same application: the state it saves on closing tells
# what they did. Nominal: a drag up by 40 pixels (0.005 of the range a pixel:
# -18 + 0.2 x 18 = -14.4, whole decibels: -14). Decay: a drag up by 200
# pixels with shift held (0.0005 a pixel: 5 + 0.1 x 9 = 5.9, so 6; without
# the fine mode it would reach 10). Rise: two wheel steps up (3 to 5), a
# double click (back to the default 3), one wheel step up: 4.
drag_row() { # row pixels [key held]
    point_in_settings "$1" || return 1
    local key=${3:-} i
    xdotool mousemove "$px" "$py" sleep 0.2
    [ -n "$key" ] && xdotool keydown "$key"
    xdotool mousedown 1 sleep 0.1
    for i in $(seq 1 $(($2 / 5))); do xdotool mousemove_relative -- 0 -5 sleep 0.02; done
    xdotool sleep 0.1 mouseup 1
    [ -n "$key" ] && xdotool keyup "$key"
    sleep 0.3
}
wheel_row() { # row steps button
    point_in_settings "$1" && xdotool mousemove "$px" "$py" sleep 0.2 click --repeat "$2" --delay 100 "$3" && sleep 0.3
}
double_click_row() { point_in_settings "$1" && xdotool mousemove "$px" "$py" sleep 0.2 click --repeat 2 --delay 80 1 && sleep 0.3; }

drag_row 0 40
drag_row 2 200 shift
wheel_row 1 2 4
double_click_row 1
wheel_row 1 1 4
check "the settings window is still open for the last gesture" window_listed '"Kelvo Settings"'
wmctrl -i -c "$(window_id 'Kelvo Settings')"
check "the settings window's close button closes it" settings_gone
check "the application runs on without it" kill -0 "$app_pid"
sleep 0.5 # a tick stores that it is closed
wmctrl -i -c "$(window_id Kelvo)"
check "the main window's close button ends the application" wait_for 100 none_running "$app_pid"
app_pid=""

python3 "$here/../hosts/jucestate.py" "$home/.config/Kelvo.settings" >"$work/state.txt" 2>"$work/state.err"
line() { sed -n "$1p" "$work/state.txt"; }
# Lines: 5 settings window open, 6 current program, 8..11 slot 0's values.
check "state saved on closing" test -s "$work/state.txt"
check "drag: Nominal -14 (read $(line 8))" test "$(line 8)" = -14
check "fine drag: Decay speed 6 (read $(line 10))" test "$(line 10)" = 6
check "wheel and double-click reset: Rise speed 4 (read $(line 9))" test "$(line 9)" = 4
check "Stereo off after an even number of toggles (read $(line 11))" test "$(line 11)" = 0
check "the settings window saved as closed (read $(line 5))" test "$(line 5)" = 0

echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
    out="${KELVO_TEST_OUTPUT:-/tmp}/gestures"
    mkdir -p "$out" && cp "$work"/*.png "$work"/*.log "$out/" 2>/dev/null
    echo "pictures and logs kept in $out"
    cat "$work/state.txt" "$work/state.err" 2>/dev/null | head -12
    exit 1
fi
