#!/usr/bin/env bash
# The LV2 run live by jalv (console host) on a JACK server with the dummy
# backend: a sine played into its inputs with sndfile-jackplay must come out of
# its outputs unchanged (recorded with jack_rec), before and after a program
# preset is loaded; the twenty program presets are listed. No display needed.
# Usage: tests/hosts/jalv.sh [artefacts folder, or /usr/lib for the installed package]
set -u
here=$(cd "$(dirname "$0")" && pwd)
artefacts=$(cd "${1:-$here/../../build/Kelvo_artefacts/Release}" && pwd)
uri="https://www.brimwork.com/plugins/kelvo"

source "$here/../lib/checks.sh"
own_jack_files "$0" "$@"
plugin_folders "$artefacts"
require_tools "jalv, jackd2, sndfile-tools" jalv jackd jack_rec jack_connect sndfile-jackplay python3

work=$(mktemp -d)
server="kelvo-jalv-server" # not the client's name: JACK then lists none of its ports
client="kelvo-jalv"
jack_pid=""
clients=() # stopped before the server
cleanup() {
    stop_processes "${clients[@]}" "$jack_pid"
    rm -rf "$work"
}
trap cleanup EXIT

export LV2_PATH="$lv2_folder"
start_jack_server "$server" "$work/jackd.log" || exit 1

# jalv reads its commands from a pipe kept open for the whole run; its
# answers are line-buffered so they can be read while it runs.
mkfifo "$work/commands"
stdbuf -oL jalv -n "$client" -x "$uri" <"$work/commands" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
clients+=("$jalv_pid")
exec 3>"$work/commands"

four_ports() { [ "$(jack_client 5 jack_lsp 2>/dev/null | grep -c "^$client:audio_")" -eq 4 ]; }
check "jalv registers the four audio ports" wait_for 100 four_ports

# A 440 Hz sine of peak 0.5 (RMS 0.3536) on both channels.
peak=0.5
expected_rms=$(python3 -c "import math; print($peak / math.sqrt(2))")
python3 "$here/wavtool.py" sine "$work/sine.wav" 10 "$peak"
sndfile-jackplay -l 0 "$work/sine.wav" >"$work/play.log" 2>&1 &
clients+=($!)
wait_for 100 jack_port_listed "^jackplay:out_2" || echo "    sndfile-jackplay registered no ports"
jack_client 10 jack_connect jackplay:out_1 "$client:audio_in_1"
jack_client 10 jack_connect jackplay:out_2 "$client:audio_in_2"

passes_through() { # label
    jack_client 20 jack_rec -f "$work/$1.wav" -d 2 -b 16 "$client:audio_out_1" "$client:audio_out_2" >"$work/rec-$1.log" 2>&1 ||
        echo "    jack_rec ended with status $? (124: still recording after 20 s, or JACK hung before)"
    [ -s "$work/$1.wav" ] || { echo "    nothing recorded"; return 1; }
    read -r left right < <(python3 "$here/wavtool.py" rms "$work/$1.wav")
    echo "    output RMS $left $right, input RMS $expected_rms"
    # 16-bit recording: a few tenths of a percent of quantisation and timing slack.
    python3 -c "import sys; sys.exit(0 if all(abs(v / $expected_rms - 1) < 0.01 for v in ($left, $right)) else 1)"
}
check "the sine passes through unchanged" passes_through before

echo presets >&3
presets_listed() { [ "$(grep -c "^.*$uri:preset[0-9]* (" "$work/jalv.log")" -eq 20 ]; }
check "twenty program presets listed" wait_for 100 presets_listed
echo "preset $uri:preset8" >&3 # preset8 is "Program 7"
sleep 1
check "the sine still passes through after loading Program 7" passes_through after
check "jalv still running" kill -0 "$jalv_pid"

stops_cleanly() { # jalv leaves on SIGINT, as after Ctrl-C
    kill -INT "$jalv_pid"
    for _ in $(seq 1 50); do
        kill -0 "$jalv_pid" 2>/dev/null || { wait "$jalv_pid"; return; }
        sleep 0.1
    done
    return 1
}
check "jalv stops cleanly on SIGINT" stops_cleanly
exec 3>&-

# A JACK server that stopped answering a client (seen twice in CI runs, in
# the package stage, never by hand) fails the run with every thread's stack of
# jackd and jalv. Unless the plug-in is on JACK's process thread (its audio
# callback holding the server up), the run is made once more on a fresh server.
if [ "$failed" -ne 0 ] && jack_hung; then
    echo "JACK stopped answering a client"
    jack_hang_report "$jack_pid" "$jalv_pid" >"$work/hang.log" 2>&1
    cat "$work/hang.log"
    if on_jack_thread libKelvo "$work/hang.log"; then
        echo "the plug-in is on JACK's process thread while the server hangs"
    elif [ -z "${KELVO_JACK_RETRIED:-}" ]; then
        echo "the plug-in is not on JACK's process thread; the run is made once more on a fresh server"
        trap - EXIT
        cleanup
        forget_jack_files
        KELVO_JACK_RETRIED=1 exec bash "$0" "$@"
    fi
fi

echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
    echo "--- jalv"; cat "$work/jalv.log"; echo "--- jackd"; cat "$work/jackd.log"
    for log in "$work"/rec-*.log; do [ -f "$log" ] && { echo "--- $(basename "$log")"; cat "$log"; }; done
    exit 1
fi
