#!/usr/bin/env bash
# Smoke test of the standalone application on a private HOME: it must show its
# window and keep running, once with no audio device at all and once playing
# through a JACK server with the dummy backend.
# Usage: standalone.sh path/to/Kelvo   (needs a display with a window manager)
set -u
app=$1
lib=$(cd "$(dirname "$0")/../lib" && pwd)
source "$lib/checks.sh"
own_jack_files "$0" "$@"

if [ -z "${DISPLAY:-}" ]; then
    echo "no display: run under xvfb-run with a window manager"
    exit 77 # CTest's skip code
fi

work=$(mktemp -d)
server="kelvo-smoke"
app_pid=""
jack_pid=""

cleanup() {
    stop_processes "$app_pid" "$jack_pid"
    rm -rf "$work"
}
trap cleanup EXIT

window_shown() { wait_for 150 window_listed '"Kelvo"'; }

alive_for() {
    sleep "$1"
    kill -0 "$app_pid" 2>/dev/null
}

stops_cleanly() {
    kill -TERM "$app_pid" 2>/dev/null
    for _ in $(seq 1 50); do
        kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid"; local status=$?; app_pid=""; [ "$status" -lt 128 ] || [ "$status" -eq 143 ]; return; }
        sleep 0.1
    done
    return 1
}

jack_client_present() {
    # Up to 15 s: the sanitizer builds open their audio device slowly.
    local start=$SECONDS
    if wait_for 150 jack_port_listed '^Kelvo:'; then
        echo "    registered within $((SECONDS - start + 1)) s of the window"
        return 0
    fi
    echo "    JACK ports after $((SECONDS - start)) s:"
    jack_client 5 jack_lsp 2>&1 | sed 's/^/      /'
    return 1
}

settings_shown() { wait_for 50 window_listed '"Kelvo Settings"'; }
settings_gone() { wait_for 50 window_gone '"Kelvo Settings"'; }

# A real pointer click on the meter, left of where the settings window opens
# (centred on the meter window).
click_meter() {
    local id
    id=$(xdotool search --name '^Kelvo$' | head -n 1)
    [ -n "$id" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove $((X + 60)) $((Y + HEIGHT / 2)) click 1
}

# 1. No sound card and no JACK server: the application runs without audio.
mkdir -p "$work/quiet"
HOME="$work/quiet" JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER="$server-none" "$app" >"$work/quiet.log" 2>&1 &
app_pid=$!
check "window shown without an audio device" window_shown
check "still running after 3 s without an audio device" alive_for 3
# Opening a second OpenGL window beside the meter has crashed in the GL
# driver before: open and close it several times, keeping both drawing.
cycles=5
toggles_survive() {
    for _ in $(seq 1 $cycles); do
        click_meter && settings_shown || { echo "  settings window did not open"; return 1; }
        sleep 1
        kill -0 "$app_pid" 2>/dev/null || { echo "  died with both windows open"; return 1; }
        click_meter && settings_gone || { echo "  settings window did not close"; return 1; }
        kill -0 "$app_pid" 2>/dev/null || { echo "  died closing the settings window"; return 1; }
    done
}
check "a click opens and a second closes the settings window, $cycles times" toggles_survive
check "still running after the settings window came and went" alive_for 1
check "stops cleanly without an audio device" stops_cleanly

# 2. A JACK server with the dummy backend (a real, paced device).
check "JACK server with the dummy backend starts" start_jack_server "$server" "$work/jackd.log"

mkdir -p "$work/jack/.config"
cp "$lib/standalone-jack.settings" "$work/jack/.config/Kelvo.settings"

HOME="$work/jack" JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER=$server "$app" >"$work/jack.log" 2>&1 &
app_pid=$!
check "window shown with a JACK dummy server" window_shown
check "audio client registered with the JACK server" jack_client_present
check "still running after 3 s with JACK" alive_for 3
check "stops cleanly with JACK" stops_cleanly

echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
    echo "--- application output, no audio device"; cat "$work/quiet.log"
    echo "--- application output, JACK"; cat "$work/jack.log"
    echo "--- jackd output"; cat "$work/jackd.log"
    exit 1
fi
