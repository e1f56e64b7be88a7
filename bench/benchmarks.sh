#!/usr/bin/env bash
# Every performance figure of Kelvo in one table, beside the floor it is
# measured against, with the machine and its load:
#   processBlock     ns per sample (512-sample stereo blocks) beside the
#                    arithmetic and memory floors (kelvo_bench)
#   frame time       render-thread time of a meter-window frame on llvmpipe,
#                    render start to glFinish: kelvo_frame_bench (mono 505 x
#                    321, stereo 1011 x 321; needles swinging, then still) and kelvo_gl_floor --frames
#   CPU              share of one core (utime + stime, /proc/PID/stat) over
#                    $KELVO_BENCH_CPU_SECONDS (20) s at 30 frames per second,
#                    mono and stereo, at rest (silence) and with a sine at 0 VU
#                    through a JACK dummy server; Kelvo at rest without JACK;
#                    Kelvo drawing without OpenGL (Mesa capped at 3.1) beside
#                    the software floor, with the goals (at rest within 1.5 x,
#                    moving within 2 x)
#   cold start       process start to the first glXSwapBuffers (the
#                    kelvo_swap_stamp shim), empty and warm Mesa shader cache,
#                    $KELVO_BENCH_RUNS (3) runs of each, Kelvo and floor in turn;
#                    also beside the floor plug-in's standalone application
#                    (bench/gl_floor_plugin.cpp in JUCE's standalone wrapper,
#                    as Kelvo's, opening the same JACK server), with the goals
#                    (warm cache within 1.1 x, empty within 1.4 x)
#   memory           VmRSS after the at-rest period, VmHWM at the end, and
#                    RssShmem (shared memory: JACK's segments, X's MIT-SHM)
# and, after the table, the needle's step response beside the VU meter's
# (bench/ballistics.sh, which also runs alone).
# The floors are bench/gl_floor.cpp: the smallest JUCE application with the
# meter's window, 30 Hz tick and one textured quad from a texture of the
# atlas's size; with --software the same window paints a juce::Image instead.
# Usage: bench/benchmarks.sh [build folder]   (build first: tools/build.sh)
# Quick try: KELVO_BENCH_CPU_SECONDS=4 KELVO_BENCH_RUNS=1 bash bench/benchmarks.sh
# Needs xvfb-run, openbox, jackd2, sndfile-tools, x11-utils, xdotool, util-linux (setsid).
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C # a decimal point in $EPOCHREALTIME and every number
build=$(cd "${1:-build}" && pwd)
app="$build/Kelvo_artefacts/Release/Standalone/Kelvo"
floor="$build/bench/kelvo_gl_floor"
floorapp="$build/bench/KelvoFloor_artefacts/Release/Standalone/KelvoFloor"
shim="$build/bench/libkelvo_swap_stamp.so"
cpu_seconds=${KELVO_BENCH_CPU_SECONDS:-20}
runs=${KELVO_BENCH_RUNS:-3}
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

for file in "$app" "$floor" "$floorapp" "$shim" "$build/bench/kelvo_bench" "$build/bench/kelvo_frame_bench" "$build/bench/kelvo_ballistics_bench"; do
    [ -e "$file" ] || { echo "missing $file: build first (bash tools/build.sh)" >&2; exit 1; }
done

# Everything on the virtual display runs in a session of its own (setsid), so
# that an interrupted run stops all of it: Xvfb, the window manager, jackd,
# the applications.
work=$(mktemp -d)
session=""
cleanup() {
    if [ -n "$session" ]; then
        # Everything but xvfb-run itself, which then stops its X server and
        # removes its own temporary folder (killed, it would leave that).
        local pid
        for pid in $(ps -o pid= --sid "$session"); do
            [ "$pid" = "$session" ] || kill -TERM "$pid" 2>/dev/null || true
        done
        for _ in $(seq 1 50); do
            kill -0 "$session" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL -- "-$session" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# on_display command...: runs the command on a virtual display with a window
# manager; returns its status.
on_display() {
    setsid xvfb-run -a -s "-screen 0 1280x1024x24" bash tests/lib/with-window-manager.sh "$@" &
    session=$!
    local status=0
    wait "$session" || status=$?
    kill -TERM -- "-$session" 2>/dev/null || true # whatever is left
    session=""
    return $status
}

results="$work/results.txt"

# -- processBlock against its floors
"$build/bench/kelvo_bench" --benchmark_filter='/512$' --benchmark_min_time=0.5 \
    --benchmark_out="$work/process.json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$work/process.json" >>"$results" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b["ns/sample"] * 1e9 for b in json.load(open(sys.argv[1]))["benchmarks"]}
print("process %.3f %.3f %.3f" % (runs["processBlock"], runs["arithmeticFloor"], runs["memoryFloor"]))
PY

# -- the standalone's settings: JACK, mono (as the tests use it) and stereo
# (a saved state with the Stereo switch on, as the wrapper stores it).
python3 tests/hosts/wavtool.py sine "$work/sine.wav" 10 0.126 # 0 VU at the default nominal level
cp tests/lib/standalone-jack.settings "$work/mono.settings"
python3 - tests/lib/standalone-jack.settings "$work/stereo.settings" <<'PY'
import sys
sys.path.insert(0, "tests/hosts")
from wavtool import encode
# State version 1: nominal, rise, stereo (the built-in defaults, stereo on;
# the decay takes the rise's value), then the meter height (the default 300;
# the window adds its banner).
state = b"1\n-18\n3\n1\n300\n\0"
settings = open(sys.argv[1]).read().replace(
    "</PROPERTIES>", '  <VALUE name="filterState" val="%s"/>\n</PROPERTIES>' % encode(state))
open(sys.argv[2], "w").write(settings)
PY

cat >"$work/session.sh" <<'SESSION'
set -u
app=$1 floor=$2 shim=$3 frame_bench=$4 work=$5 seconds=$6 runs=$7 floorapp=$8
source tests/lib/checks.sh
own_jack_files "$0" "$@"
# Mesa's shader cache: never the user's (each launch below picks its own).
export XDG_CACHE_HOME=$work/cache-session MESA_SHADER_CACHE_DIR=$work/cache-session
started=() # the applications this script started
play=""
jack_pid=""
trap 'stop_processes "$play" "${started[@]}" "$jack_pid" >/dev/null' EXIT
trap 'exit 143' TERM INT

# launch tag cache settings program args...: starts the program with the
# first-frame shim, a fresh home and settings folder (a copy of `settings`
# unless empty) and Mesa's shader cache in `cache`; sets pid, home, t0.
launch() {
    local tag=$1 cache=$2 settings=$3
    shift 3
    home="$work/home-$tag"
    rm -rf "$home"
    mkdir -p "$home/.config" "$cache"
    [ -z "$settings" ] || cp "$settings" "$home/.config/Kelvo.settings"
    t0=$EPOCHREALTIME
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$cache MESA_SHADER_CACHE_DIR=$cache \
        LD_PRELOAD=$shim KELVO_SWAP_STAMP=$home/stamp "$@" >"$home/log" 2>&1 &
    pid=$!
    started+=("$pid")
}

stamped() { [ -s "$home/stamp" ]; }

# window_size title: the size of the top-level window of that title.
window_size() {
    xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\": (" 'index($0, t) { for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, s, "+"); print s[1]; exit } }'
}
window_shown() { [ -n "$(window_size "$1")" ]; }
window_id() { xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\": (" 'index($0, t) { print $1; exit }'; }

ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
status_kib() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }

# cpu key pid: share of one core over $seconds.
cpu() {
    local before after
    before=$(ticks "$2")
    sleep "$seconds"
    after=$(ticks "$2")
    echo "$1 $(awk -v a="$after" -v b="$before" -v t="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * (a - b) / t / s }')"
}
memory() { echo "$1 $(status_kib "$2" VmRSS) $(status_kib "$2" VmHWM) $(status_kib "$2" RssShmem)"; }

# first_frame key tag cache settings program args...: seconds from exec to
# the first buffer swap, then stops the program.
first_frame() {
    local key=$1
    shift
    launch "$@"
    if wait_for 600 stamped; then
        read -r _ wall <"$home/stamp"
        echo "$key $(awk -v a="$wall" -v b="$t0" 'BEGIN { printf "%.3f", a - b }')"
    else
        echo "$key none"
    fi
    stop_processes "$pid" >/dev/null
}

# steady key title tag settings program args...: CPU share and memory of the
# program, once its window is on screen and has settled for 2 s.
steady() {
    local key=$1 title=$2
    shift 2
    launch "$1" "$work/cache-steady" "$2" "${@:3}"
    wait_for 600 window_shown "$title"
    sleep 2
    echo "window_$key $(window_size "$title")"
    cpu "cpu_$key" "$pid"
    memory "memory_$key" "$pid"
}

# with_sine key: the sine played into the Kelvo just measured at rest (pid),
# then its CPU share and memory as cpu_key and memory_key; stops both.
with_sine() {
    sndfile-jackplay -l 0 "$work/sine.wav" >/dev/null 2>&1 & # its JACK client is named jackplay
    play=$!
    wait_for 100 jack_port_listed '^jackplay:out_2$'
    jack_client 10 jack_connect jackplay:out_1 Kelvo:in_1
    jack_client 10 jack_connect jackplay:out_2 Kelvo:in_2
    sleep 2
    cpu "cpu_$1" "$pid"
    memory "memory_$1" "$pid"
    stop_processes "$play" "$pid" >/dev/null
    play=""
}

# -- frame time
"$frame_bench" 2>/dev/null | sed -n 's/^\(mono\|stereo\)\(-still\)\? /frames_kelvo_\1\2 /p'
for width in mono stereo; do
    flag=()
    [ "$width" = stereo ] && flag=(--stereo)
    echo "frames_floor_$width $(timeout --foreground 120 "$floor" --frames 150 "${flag[@]}" 2>/dev/null | sed -n 's/^floor //p')"
done

# -- Kelvo at rest without a JACK server (nothing to connect to), mono
JACK_DEFAULT_SERVER=kelvo-bench-none JACK_NO_START_SERVER=1 steady kelvo_mono_nojack Kelvo nojack "$work/mono.settings" "$app"
stop_processes "$pid" >/dev/null

start_jack_server kelvo-bench "$work/jackd.log" >&2 || exit 1

# -- cold start: the empty and then the warm cache, Kelvo and floor in turn
for run in $(seq 1 "$runs"); do
    for cache in empty warm; do
        first_frame "cold_kelvo_$cache" "cold-kelvo" "$work/cache-kelvo-$run" "$work/mono.settings" "$app"
        first_frame "cold_floor_$cache" "cold-floor" "$work/cache-floor-$run" "" "$floor"
        first_frame "cold_floorapp_$cache" "cold-floorapp" "$work/cache-floorapp-$run" "" "$floorapp"
        # The same without an audio device: the window's own start, apart
        # from the wrapper opening the device before it.
        JACK_DEFAULT_SERVER=kelvo-bench-none JACK_NO_START_SERVER=1 \
            first_frame "cold_kelvonojack_$cache" "cold-kelvo-nojack" "$work/cache-kelvonojack-$run" "$work/mono.settings" "$app"
    done
    [ -n "$(ls -A "$work/cache-kelvo-$run")" ] || echo "note Mesa wrote nothing to the shader cache folder"
done

# -- CPU and memory: the GL floor, Kelvo at rest then with the sine, the
# software floor; mono, then stereo
for width in mono stereo; do
    flag=()
    [ "$width" = stereo ] && flag=(--stereo)
    steady "gl_$width" "Kelvo floor" gl "" "$floor" "${flag[@]}"
    stop_processes "$pid" >/dev/null

    steady "kelvo_${width}_rest" Kelvo "kelvo-$width" "$work/$width.settings" "$app"
    with_sine "kelvo_${width}_sine"

    steady "software_$width" "Kelvo floor" software "" "$floor" --software "${flag[@]}"
    stop_processes "$pid" >/dev/null

    # Kelvo drawing without OpenGL (Mesa capped at 3.1: no 3.2 core context),
    # at rest and with the sine, beside the software floor.
    MESA_GL_VERSION_OVERRIDE=3.1 MESA_GLSL_VERSION_OVERRIDE=140 \
        steady "kelvosw_${width}_rest" Kelvo "kelvosw-$width" "$work/$width.settings" "$app"
    with_sine "kelvosw_${width}_sine"
done
SESSION

on_display bash "$work/session.sh" "$app" "$floor" "$shim" "$build/bench/kelvo_frame_bench" \
    "$work" "$cpu_seconds" "$runs" "$floorapp" >>"$results"

# -- the table
model=$(lscpu | sed -n 's/^Model name:\s*//p' | head -1)
cores=$(lscpu | sed -n 's/^Core(s) per socket:\s*//p' | head -1)
sockets=$(lscpu | sed -n 's/^Socket(s):\s*//p' | head -1)
memory=$(awk '/^MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)
echo "Machine: $model, $((cores * sockets)) cores, $(nproc) threads, $memory; $(. /etc/os-release && echo "$PRETTY_NAME"); OpenGL: Mesa llvmpipe under Xvfb"
echo "Load average: $load_before at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end; $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
python3 - "$results" "$cpu_seconds" "$runs" <<'PY'
import statistics, sys

results = {}
for line in open(sys.argv[1]):
    key, *values = line.split()
    results.setdefault(key, []).append(values)
seconds, runs = sys.argv[2], int(sys.argv[3])
MIB = 1024.0  # kB in a MiB


def get(key, index=0, run=-1):
    try:
        return float(results[key][run][index])
    except (KeyError, IndexError, ValueError):
        return None


def ratio(a, b):
    return "%.2f" % (a / b) if a is not None and b else "?"


def fmt(value, pattern):
    return pattern % value if value is not None else "?"


def shape(key):
    """A window size: "W x H" from three values or "WxH" from one."""
    values = results.get(key, [[]])[-1]
    return "".join(values[0:3]) if values else "?"


rows = []


def row(measure, kelvo, floor, r, software, conditions):
    rows.append((measure, kelvo, floor, r, software, conditions))


for note in results.get("note", []):
    print("Note: " + " ".join(note))

p, a, m = (get("process", i) for i in range(3))
row("processBlock, 512-sample blocks", fmt(p, "%.3f ns/sample"), fmt(a, "%.3f ns/sample"), ratio(p, a), "",
    "floor: arithmetic floor; memory floor %s" % fmt(m, "%.3f ns/sample"))

# Frame lines: W x H frames N mean X ms median Y ms [95% Z ms]
for width, still in (("mono", ""), ("mono", "-still"), ("stereo", ""), ("stereo", "-still")):
    kelvo, floor = "frames_kelvo_" + width + still, "frames_floor_" + width
    km, fm = get(kelvo, 9), get(floor, 9)
    row("frame time, %s, needle %s" % (width, "still" if still else "moving"), fmt(km, "median %.2f ms"), fmt(fm, "median %.2f ms"), ratio(km, fm), "",
        "render start to glFinish; Kelvo %s, mean %s, 95th percentile %s, %s frames; floor %s, mean %s"
        % (shape(kelvo), fmt(get(kelvo, 6), "%.2f ms"), fmt(get(kelvo, 12), "%.2f ms"), fmt(get(kelvo, 4), "%d"),
           shape(floor), fmt(get(floor, 6), "%.2f ms")))


for width in ("mono", "stereo"):
    gl, sw = get("cpu_gl_" + width), get("cpu_software_" + width)
    for state, what in (("rest", "at rest (silence)"), ("sine", "sine at 0 VU")):
        k = get("cpu_kelvo_%s_%s" % (width, state))
        row("CPU, %s, %s" % (width, what), fmt(k, "%.1f %% of a core"), fmt(gl, "%.1f %%"), ratio(k, gl), fmt(sw, "%.1f %%"),
            "%s s at 30 frames/s; windows: Kelvo %s (with the wrapper's title bar), floor %s" % (seconds, shape("window_kelvo_%s_rest" % width), shape("window_gl_" + width)))
for width in ("mono", "stereo"):
    sw = get("cpu_software_" + width)
    for state, what, goal in (("rest", "at rest (silence)", 1.5), ("sine", "sine at 0 VU", 2.0)):
        k = get("cpu_kelvosw_%s_%s" % (width, state))
        verdict = "?" if k is None or not sw else ("PASS" if k <= goal * sw else "MISS")
        row("CPU without OpenGL, %s, %s" % (width, what), fmt(k, "%.1f %% of a core"), fmt(sw, "%.1f %%"), ratio(k, sw), fmt(sw, "%.1f %%"),
            "Kelvo drawn with JUCE's graphics (Mesa capped at OpenGL 3.1), beside the software floor; goal: within %.1f x: %s" % (goal, verdict))
k, gl = get("cpu_kelvo_mono_nojack"), get("cpu_gl_mono")
row("CPU, mono, at rest, no JACK server", fmt(k, "%.1f %% of a core"), fmt(gl, "%.1f %%"), ratio(k, gl),
    fmt(get("cpu_software_mono"), "%.1f %%"), "no audio device open")


def cold(key):
    times = [float(v[0]) for v in results.get(key, []) if v and v[0] != "none"]
    return (statistics.median(times), min(times), max(times), len(times)) if times else None


for cache, what in (("empty", "empty Mesa shader cache"), ("warm", "warm Mesa shader cache")):
    k, f = cold("cold_kelvo_" + cache), cold("cold_floor_" + cache)
    show = lambda c: "median %.2f s (%.2f-%.2f)" % c[:3] if c else "?"
    row("cold start to first frame, " + cache + " cache", show(k), show(f), ratio(k and k[0], f and f[0]), "",
        "exec to the first glXSwapBuffers, %s; %d runs each, Kelvo and floor in turn; private home, fresh settings;"
        " Kelvo opens the JACK server" % (what, runs))
    k = cold("cold_kelvonojack_" + cache)
    row("cold start to first frame, " + cache + " cache, no JACK server", show(k), show(f), ratio(k and k[0], f and f[0]), "",
        "as above, with no audio device to open")
    k, a = cold("cold_kelvo_" + cache), cold("cold_floorapp_" + cache)
    goal = 1.4 if cache == "empty" else 1.1
    verdict = "?" if not (k and a) else ("PASS" if k[0] <= goal * a[0] else "MISS")
    row("cold start to first frame, " + cache + " cache, beside the floor plug-in's standalone", show(k), show(a),
        ratio(k and k[0], a and a[0]), "",
        "both in JUCE's standalone wrapper, opening the same JACK server; goal: within %.1f x: %s" % (goal, verdict))


def mib(key, index):
    value = get("memory_" + key, index)
    return value / MIB if value is not None else None


for width in ("mono", "stereo"):
    for label, index, key in (("resident memory (VmRSS after the at-rest period)", 0, "rest"),
                              ("peak resident memory (VmHWM, at the end)", 1, "sine")):
        k, gl, sw = mib("kelvo_%s_%s" % (width, key), index), mib("gl_" + width, index), mib("software_" + width, index)
        shm, glshm = mib("kelvo_%s_%s" % (width, key), 2), mib("gl_" + width, 2)
        extra = ""
        if index == 0:
            extra = "; RssShmem (shared memory) Kelvo %s, floor %s: Kelvo's extra is JACK's segments" % (
                fmt(shm, "%.1f MiB"), fmt(glshm, "%.1f MiB"))
        row("%s, %s" % (label, width), fmt(k, "%.1f MiB"), fmt(gl, "%.1f MiB"), ratio(k, gl), fmt(sw, "%.1f MiB"),
            "Kelvo - floor: %s%s" % (fmt(k - gl if k is not None and gl is not None else None, "%+.1f MiB"), extra))
k, gl = mib("kelvo_mono_nojack", 0), mib("gl_mono", 0)
row("resident memory, mono, no JACK server", fmt(k, "%.1f MiB"), fmt(gl, "%.1f MiB"), ratio(k, gl), fmt(mib("software_mono", 0), "%.1f MiB"),
    "Kelvo - floor: %s; RssShmem %s; peak %s" % (fmt(k - gl if k is not None and gl is not None else None, "%+.1f MiB"),
                                               fmt(mib("kelvo_mono_nojack", 2), "%.1f MiB"), fmt(mib("kelvo_mono_nojack", 1), "%.1f MiB")))

header = ("measure", "Kelvo", "floor", "Kelvo / floor", "software floor", "conditions")
print("| " + " | ".join(header) + " |")
print("|" + "|".join("---" for _ in header) + "|")
for r in rows:
    print("| " + " | ".join(r) + " |")
print()
print("floor: bench/gl_floor.cpp (kelvo_gl_floor), the smallest JUCE application with the meter's window, 30 Hz tick")
print("and one GL_LINEAR textured quad from a 2875 x 1900 texture; software floor: the same window painting a juce::Image.")
PY

# -- the needle's ballistics beside IEC 60268-17's VU meter (no display needed)
echo
bash bench/ballistics.sh "$build"
