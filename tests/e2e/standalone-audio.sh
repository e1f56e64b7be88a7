#!/usr/bin/env bash
# End to end: the standalone application on a JACK server with the dummy
# backend, its input unmuted through its saved settings, a known sine played
# into its inputs with sndfile-jackplay, and the needle's angle and the over
# lamp read back from screenshots of its window.
#   silence                    needle at rest, value 0: -0.735 rad
#   sine at 0 VU (RMS 0.0891)  value 0.7079 (the 0 mark): +0.306 rad
#   full-scale sine            value clamped to 1 (the +3 mark): +0.735 rad, lamp lit
# Values: needle = RMS x 10^(18/20) at the default nominal -18 dB, clamped to 1;
# angle = (needle - 0.5) x 1.47 rad; the 0 mark sits at 10^(-3/20) = 0.7079.
# Usage: tests/e2e/standalone-audio.sh path/to/Kelvo   (needs a display with a window manager)
set -u
app=$1
here=$(cd "$(dirname "$0")" && pwd)
wavtool="$here/../hosts/wavtool.py"
measure="$here/needle_angle.py"

if [ -z "${DISPLAY:-}" ]; then
    echo "no display: run under xvfb-run with a window manager"
    exit 77
fi
source "$here/../lib/checks.sh"
own_jack_files "$0" "$@"
require_tools "jackd2, sndfile-tools, imagemagick, x11-utils" jackd jack_connect sndfile-jackplay import convert xwininfo python3

work=$(mktemp -d)
server="kelvo-e2e"
app_pid=""
jack_pid=""
play_pid=""
cleanup() {
    stop_processes "$play_pid" "$app_pid" "$jack_pid"
    rm -rf "$work"
}
trap cleanup EXIT
near() { python3 -c "import sys; sys.exit(0 if abs($1 - ($2)) <= $3 else 1)"; }
above() { python3 -c "import sys; sys.exit(0 if $1 > $2 else 1)"; }

start_jack_server "$server" "$work/jackd.log" || exit 1

# JUCE's standalone wrapper keeps its audio setup in ~/.config/Kelvo.settings
# and mutes the input until told otherwise.
mkdir -p "$work/home/.config"
cp "$here/../lib/standalone-jack.settings" "$work/home/.config/Kelvo.settings"

HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$app" >"$work/app.log" 2>&1 &
app_pid=$!

editor="" # 505x321+X+Y of the meter window's editor on the screen
find_editor() {
    local previous=""
    for _ in $(seq 1 40); do
        sleep 0.5
        window=$(xwininfo -root -tree 2>/dev/null | awk '/"Kelvo": \("Kelvo"/ { split($NF, a, "+"); print $(NF-1) " " a[2] " " a[3]; exit }')
        # Stable, and past the wrapper's first small size (the editor alone is 505 wide).
        [ -n "$window" ] && [ "$window" = "$previous" ] && [ "${window%%x*}" -ge 505 ] && break
        previous=$window
    done
    [ -n "$window" ] && [ "${window%%x*}" -ge 505 ] || return 1
    # The wrapper's window: a title bar on top, an equal border on the other
    # three sides, the 505 x 321 editor inside.
    read -r size x y <<<"$window"
    local w=${size%x*} h=${size#*x}
    local border=$(((w - 505) / 2))
    editor="505x321+$((x + border))+$((y + h - border - 321))"
}
window=""
check "window shown" find_editor

client_up() { # up to 15 s: the sanitizer builds open their audio device slowly
    wait_for 150 jack_port_listed '^Kelvo:in_2$'
}
check "JACK client with two inputs" client_up

grab() { # name: the editor's area of the screen, where find_editor last found it
    import -window root "$work/screen.png" && convert "$work/screen.png" -crop "$editor" +repage "$work/$1.png"
}
shot() { # name
    find_editor && echo "$1: window $window, editor $editor" >>"$work/geometry.log"
    grab "$1"
}
play() { # peak: plays a looping 440 Hz sine of that peak into both inputs
    stop_processes "$play_pid"
    python3 "$wavtool" sine "$work/sine-$1.wav" 5 "$1"
    sndfile-jackplay -l 0 "$work/sine-$1.wav" >/dev/null 2>&1 &
    play_pid=$!
    wait_for 50 jack_port_listed '^jackplay:out_2$'
    jack_client 10 jack_connect jackplay:out_1 Kelvo:in_1 && jack_client 10 jack_connect jackplay:out_2 Kelvo:in_2
}
# Rise speed 3 (0.15 s) brings the needle within 0.1 % of its target in about
# 1.5 s, decay speed 5 (0.25 s) in about 2.5 s; 3 s leaves room for a loaded machine.
settle=3

# The over lamp blinks while overs go on (lit, held two ticks, let go, lit
# again by the next over), and a frame on a loaded machine may catch any
# moment of that: each state is shot several times, and the lamp's brightest
# frame counts (for the needle, the first shot).
lamp_frames=6
shots() { # name: lamp_frames shots about 0.15 s apart: name.png, name-2.png ...
    shot "$1"
    for i in $(seq 2 "$lamp_frames"); do
        sleep 0.15
        grab "$1-$i"
    done
}
brightest_lamp() { # name: the lamp's largest reading over the shots of a state
    local f
    for f in "$work/$1.png" "$work/$1"-*.png; do python3 "$measure" --lamp "$f"; done | sort -g | tail -1
}

sleep "$settle"
shots rest

# 0 VU: RMS 10^(-21/20) = 0.0891, peak 0.1260.
play 0.1260
sleep "$settle"
shots zero-vu

# Full scale: the 16-bit file's peak 32767/32768 is above the 0.999 over threshold.
play 1.0
sleep "$settle"
shots full
stop_processes "$play_pid"
play_pid=""

# Angles: 0.03 rad is about a quarter dB near the 0 mark, about 6 pixels at the
# needle's tip, well beyond the pixel rounding of the measurement.
rest=$(python3 "$measure" "$work/rest.png" "$work/full.png")
zero=$(python3 "$measure" "$work/zero-vu.png" "$work/rest.png")
full=$(python3 "$measure" "$work/full.png" "$work/rest.png")
check "silence: needle at rest, -0.735 rad (read $rest)" near "$rest" -0.735 0.03
check "sine at 0 VU: needle on the 0 mark, +0.306 rad (read $zero)" near "$zero" "(0.7079 - 0.5) * 1.47" 0.03
check "full-scale sine: needle at full scale, +0.735 rad (read $full)" near "$full" 0.735 0.03

# Over lamp: red excess of the lamp's disc, brightest over each state's shots.
# The 0 VU sine (peak 0.126) must leave it dark in every shot; the full-scale
# sine lights it.
lamp_rest=$(brightest_lamp rest)
lamp_zero=$(brightest_lamp zero-vu)
lamp_full=$(brightest_lamp full)
check "over lamp dark at 0 VU ($lamp_zero vs $lamp_rest at rest)" near "$lamp_zero" "$lamp_rest" 0.02
check "over lamp lit by the full-scale sine ($lamp_full vs $lamp_rest at rest)" above "$lamp_full" "$lamp_rest + 0.15"

check "still running" kill -0 "$app_pid"

echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
    out="${KELVO_TEST_OUTPUT:-/tmp}/e2e"
    mkdir -p "$out" && cp "$work"/*.png "$out/" 2>/dev/null
    echo "screenshots kept in $out"
    echo "--- window"; cat "$work/geometry.log"
    echo "--- application"; tail -20 "$work/app.log"
    exit 1
fi
