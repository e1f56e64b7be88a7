# Shared by the test and bench scripts (source it): PASS/FAIL counting,
# polling, a JACK server with the dummy backend, and stopping the background
# processes a script started.

passed=0
failed=0

# require_tools "packages" tool...: exits with CTest's skip code (77) when one
# of the tools is not installed, naming the Debian packages that hold them.
require_tools() {
    local packages=$1 tool
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "missing $tool (Debian packages: $packages)"; exit 77; }
    done
}

# shows_meter_face picture: the meter's cream face fills most of the picture
# (a share of light pixels above 30 %; a dark window, one black for want of
# OpenGL or one with a line of text, has far less); sets light to that share.
light=0
shows_meter_face() {
    light=$(convert "$1" -colorspace Gray -threshold 60% -format '%[fx:mean]' info:) || return 1
    python3 -c "import sys; sys.exit(0 if $light > 0.3 else 1)"
}

# check "what" command...: runs the command, prints PASS or FAIL and counts it.
check() {
    local what=$1
    shift
    if "$@"; then
        echo "PASS: $what"
        passed=$((passed + 1))
    else
        echo "FAIL: $what"
        failed=$((failed + 1))
    fi
}

# wait_for tries command...: runs the command every 0.1 s until it succeeds,
# at most `tries` times; fails if it never does.
wait_for() {
    local tries=$1
    shift
    for _ in $(seq 1 "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# window_listed pattern / window_gone pattern: whether an X window whose
# xwininfo line matches the pattern is (not) on the screen.
window_listed() { xwininfo -root -tree 2>/dev/null | grep -q "$1"; }
window_gone() { ! window_listed "$1"; }

# wm_ready: whether a window manager manages the screen (it has announced
# itself on the root window). Start applications only then: JUCE asks for a
# window without the manager's frame through _MOTIF_WM_HINTS only if that
# atom exists, and openbox makes it as it starts. A window made before gets a
# frame JUCE does not count, and every resize then moves it by the frame's
# top-left corner.
wm_ready() { wmctrl -m >/dev/null 2>&1; }

# jack_port_listed pattern: whether a port of the current JACK server matches.
jack_port_listed() { jack_client 5 jack_lsp 2>/dev/null | grep -q "$1"; }

# running pid: the process exists and has not exited (an exited child stays a
# zombie until waited for, and kill -0 still reaches a zombie).
running() {
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)
    [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

# none_running pid...: every one of the processes has exited.
none_running() {
    local pid
    for pid in "$@"; do running "$pid" && return 1; done
    return 0
}

# stop_processes pid...: stops the processes one after another, in the order
# given (clients before the server they talk to, so the server sees each of
# them leave before it goes itself): each is asked to stop (SIGTERM),
# allowed 5 seconds, then killed, so a process stuck on its way out never
# hangs the script. Empty arguments are skipped.
stop_processes() {
    local pid
    for pid in "$@"; do
        [ -n "$pid" ] && running "$pid" || continue
        kill "$pid" 2>/dev/null
        wait_for 50 none_running "$pid" ||
            { echo "process $pid did not stop within 5 s; killed"; kill -KILL "$pid" 2>/dev/null; }
        wait "$pid" 2>/dev/null
    done
    return 0
}

# jack_client seconds command...: runs a JACK client program (jack_lsp,
# jack_connect, jack_rec) with a deadline, so a server that stops answering
# fails the step instead of hanging the run. Once one call has run out of time
# the server is taken as hung (jack_hung) and every later call fails at once,
# so a script's remaining waits do not each wait out their deadlines.
jack_hang_mark="" # a file, made when a client call runs out of time; set by start_jack_server
jack_client() {
    jack_hung && return 124
    timeout -k 2 "$@"
    local status=$?
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        [ -n "$jack_hang_mark" ] && : >"$jack_hang_mark"
    fi
    return "$status"
}
jack_hung() { [ -n "$jack_hang_mark" ] && [ -e "$jack_hang_mark" ]; }

# jack_hang_report pid...: what is left to read of a JACK run that stopped
# answering: the JACK processes still running, JACK's files in /dev/shm, and
# every thread's stack of the given processes (with gdb, when it is installed).
jack_hang_report() {
    local pid
    echo "--- JACK processes"
    ps -eo pid,ppid,stat,etime,args | grep -E "[j]ack|[j]alv" | cut -c1-160
    echo "--- /dev/shm"
    ls -la /dev/shm | grep -i jack
    command -v gdb >/dev/null || { echo "(gdb not installed: no stacks)"; return 0; }
    for pid in "$@"; do
        running "$pid" || continue
        echo "--- stacks of $pid ($(tr '\0' ' ' <"/proc/$pid/cmdline" | cut -c1-100))"
        timeout -k 5 60 gdb -q -batch -p "$pid" -ex "thread apply all bt 30" 2>/dev/null | grep -E "^(Thread|#)" | cut -c1-200
    done
}

# on_jack_thread library stacks: whether a thread in gdb's stacks runs code of
# the library while it is inside libjack, as a host's audio callback calls the
# plug-in on JACK's process thread.
on_jack_thread() {
    awk -v lib="$1" '/^Thread/ { if (jack && ours) found = 1; jack = 0; ours = 0 }
        /libjack/ { jack = 1 } index($0, lib) { ours = 1 }
        END { if (jack && ours) found = 1; exit found ? 0 : 1 }' "$2"
}

# The name of the tmpfs own_jack_files mounts, by which forget_jack_files knows it.
jack_files_source=kelvo-jack

# own_jack_files "$0" "$@", at the top of a script that starts a JACK server
# or a program that loads libjack (which opens the metadata database below
# even when no server runs):
# JACK keeps its server registry, sockets, semaphores and one metadata
# database for every server of the user (jack_db-<uid>, Berkeley DB) under the
# fixed /dev/shm. A server or client killed in the middle leaves them behind
# for the next run (servers' sockets and semaphores were left by earlier
# runs), and a server that stops cleanly deletes the metadata database under
# every other server still running, the user's own among them. As root the
# script runs itself again in a mount namespace of its own with an empty
# /dev/shm: its JACK shares nothing with other runs or the user's, and what it
# leaves goes with the namespace. Otherwise it runs on as it is.
own_jack_files() {
    if [ -n "${KELVO_JACK_FILES_CHOSEN:-}" ] || [ "$(id -u)" -ne 0 ]; then return 0; fi
    export KELVO_JACK_FILES_CHOSEN=1
    local unshare=(unshare --mount --propagation private)
    if ! "${unshare[@]}" true 2>/dev/null; then
        echo "    (no mount namespace here: JACK's files are in the machine's /dev/shm)"
        return 0
    fi
    exec "${unshare[@]}" bash -c \
        'mount -t tmpfs -o mode=1777 "$1" /dev/shm || echo "    (/dev/shm not replaced)"; shift; exec bash "$@"' \
        own_jack_files "$jack_files_source" "$@"
}

# forget_jack_files: once every JACK process the script started has stopped,
# empties the /dev/shm of the script's own (own_jack_files), so that a server
# started again finds nothing a hung or killed one left. On the machine's
# /dev/shm it does nothing.
forget_jack_files() {
    if [ "$(findmnt -n -o SOURCE --mountpoint /dev/shm | tail -1)" = "$jack_files_source" ]; then rm -rf /dev/shm/jack*; fi
}

# start_jack_server name log: starts a JACK server with the dummy backend
# (48 kHz, 512-frame periods) as `name`, exports JACK_DEFAULT_SERVER and
# JACK_NO_START_SERVER for the clients, sets jack_pid and waits until clients
# can connect; fails with the end of jackd's log if it does not come up.
# Each script uses one fixed name: JACK keeps at most 8 server names in its
# shared-memory registry and frees a dead server's entry only when a server of
# the same name starts again, so a name per run would fill the registry after
# a few servers that were killed.
start_jack_server() {
    export JACK_DEFAULT_SERVER=$1 JACK_NO_START_SERVER=1
    jack_hang_mark="$2.hung"
    rm -f "$jack_hang_mark"
    jackd --no-realtime -n "$1" -d dummy -r 48000 -p 512 >"$2" 2>&1 &
    jack_pid=$!
    jack_client 20 jack_wait -w -t 10 >/dev/null 2>&1 && return 0
    echo "the JACK server $1 did not start; the end of its log:"
    tail -5 "$2"
    return 1
}

# plugin_folders folder: sets vst3_folder and lv2_folder, the folders that hold
# Kelvo.vst3 and Kelvo.lv2, from either a build's artefacts folder
# (build/Kelvo_artefacts/Release: VST3/, LV2/) or an installation's library
# folder (/usr/lib of the installed package: vst3/, lv2/).
plugin_folders() {
    if [ -d "$1/VST3" ] || [ -d "$1/LV2" ]; then
        vst3_folder="$1/VST3" lv2_folder="$1/LV2"
    else
        vst3_folder="$1/vst3" lv2_folder="$1/lv2"
    fi
}
