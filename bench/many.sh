#!/usr/bin/env bash
# Many editors in one host process: Kelvo's VST3 beside the floor plug-in
# (bench/gl_floor_plugin.cpp, KelvoFloor), each loaded N times by our own
# host (bench/many_editors.cpp) with every editor open in a window of its
# own, the audio paced in real time, at rest (silence) and with a -18 dBFS
# 1 kHz sine; for Kelvo also Stereo switched on in all N instances at once.
# Prints a markdown table of each figure for Kelvo, the floor and their
# ratio, what one more editor costs (least-squares slope over N), and the
# goals beside the figures (PASS / MISS, for information: the script fails
# only when a run fails).
# Builds nothing: build first with benchmarks on (tools/build.sh).
# Usage: [KELVO_BUILD_DIR=build] [KELVO_MANY_COUNTS="1 2 4 8 16 32"] [KELVO_MANY_SECONDS=10] bash bench/many.sh
# Needs xvfb-run, openbox, wmctrl, util-linux (setsid).
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C # a decimal point in every number
build=$(cd "${KELVO_BUILD_DIR:-build}" && pwd)
host="$build/bench/kelvo_many_editors"
shim="$build/bench/libkelvo_swap_count.so"
kelvo="$build/Kelvo_artefacts/Release/VST3/Kelvo.vst3/Contents/x86_64-linux/Kelvo.so"
floor="$build/bench/KelvoFloor_artefacts/Release/VST3/KelvoFloor.vst3/Contents/x86_64-linux/KelvoFloor.so"
counts=${KELVO_MANY_COUNTS:-1 2 4 8 16 32}
seconds=${KELVO_MANY_SECONDS:-10}
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

for file in "$host" "$shim" "$kelvo" "$floor"; do
    [ -e "$file" ] || { echo "missing $file: build first (bash tools/build.sh with -DKELVO_BUILD_BENCHMARKS=ON)" >&2; exit 1; }
done

# Everything on the virtual display runs in a session of its own (setsid), so
# that an interrupted run stops all of it (as bench/benchmarks.sh).
work=$(mktemp -d)
session=""
cleanup() {
    if [ -n "$session" ]; then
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

results="$work/results.txt"
touch "$results"

cat >"$work/session.sh" <<'SESSION'
set -u
host=$1 shim=$2 kelvo=$3 floor=$4 work=$5 seconds=$6 counts=$7

# run tag binary N args...: one host process on a private home (the plug-in
# writes its settings file there) with Mesa's shader cache of that plug-in;
# its line of figures, or a line saying it failed.
run() {
    local tag=$1 binary=$2 n=$3
    shift 3
    local home="$work/home-$tag-$n-$RANDOM"
    mkdir -p "$home/.config" "$work/cache-$tag"
    # Time enough for the slowest start (the host's own limits: 180 s for the
    # first frames, 60 s for a transition) plus the measuring.
    local status=0
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$work/cache-$tag MESA_SHADER_CACHE_DIR=$work/cache-$tag \
        LD_PRELOAD=$shim timeout -k 10 "$((seconds + 300))" "$host" "$binary" "$n" --seconds "$seconds" "$@" \
        >"$home/out" 2>"$home/log" || status=$?
    if [ "$status" -eq 0 ] && grep -q '^plugin=' "$home/out"; then
        echo "tag=$tag $(grep '^plugin=' "$home/out")"
    else
        echo "failed tag=$tag editors=$n args=$* status=$status log=$(tail -c 300 "$home/log" | tr '\n' ' ')"
    fi
}

# One short run of each first, so that every measured run finds Mesa's
# shader cache warm (as a host's second session does).
run kelvo "$kelvo" 1 >/dev/null
run floor "$floor" 1 >/dev/null

for n in $counts; do
    run kelvo "$kelvo" "$n" --toggle-stereo
    run floor "$floor" "$n"
    run kelvo "$kelvo" "$n" --sine
    run floor "$floor" "$n" --sine
done
SESSION

# A screen that holds 32 mono windows side by side without overlapping.
setsid xvfb-run -a -s "-screen 0 3840x2160x24" bash tests/lib/with-window-manager.sh \
    bash "$work/session.sh" "$host" "$shim" "$kelvo" "$floor" "$work" "$seconds" "$counts" >>"$results" &
session=$!
wait "$session" || true
kill -TERM -- "-$session" 2>/dev/null || true
session=""

model=$(lscpu | sed -n 's/^Model name:\s*//p' | head -1)
memory=$(awk '/^MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)
echo "Machine: $model, $(nproc) threads, $memory; $(. /etc/os-release && echo "$PRETTY_NAME"); OpenGL: Mesa llvmpipe under Xvfb"
echo "Load average: $load_before at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end; $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Editors per run: $counts; ${seconds} s measured per run"
echo
python3 - "$results" "$seconds" <<'PY'
import sys

MIB = 1024.0  # KiB in a MiB
runs, failures = {}, []
for line in open(sys.argv[1]):
    fields = dict(f.split("=", 1) for f in line.split() if "=" in f)
    if line.startswith("failed"):
        failures.append(line.strip())
        continue
    if "tag" not in fields:
        continue
    runs[(fields["tag"], int(fields["editors"]), fields["signal"])] = fields
seconds = float(sys.argv[2])
counts = sorted({n for _, n, _ in runs})


def value(tag, n, signal, key, scale=1.0):
    try:
        return float(runs[(tag, n, signal)][key]) / scale
    except (KeyError, ValueError):
        return None


def fmt(v, pattern):
    return pattern % v if v is not None else "?"


def ratio(a, b):
    return "%.2f" % (a / b) if a is not None and b else "?"


def slope(tag, signal, key, scale=1.0):
    """Least-squares slope of the figure over N: what one more editor adds."""
    points = [(n, value(tag, n, signal, key, scale)) for n in counts]
    points = [(x, y) for x, y in points if y is not None]
    if len(points) < 2:
        return None
    mx = sum(x for x, _ in points) / len(points)
    my = sum(y for _, y in points) / len(points)
    sxx = sum((x - mx) ** 2 for x, _ in points)
    return sum((x - mx) * (y - my) for x, y in points) / sxx if sxx else None


signals = (("rest", "at rest"), ("sine", "sine"))
figures = (
    ("first_frame_s", "editors opened to the last one's first frame", 1.0, "%.2f s"),
    ("fps_min", "frames per second, slowest editor", 1.0, "%.1f"),
    ("fps_median", "frames per second, median editor", 1.0, "%.1f"),
    ("fps_max", "frames per second, fastest editor", 1.0, "%.1f"),
    ("cpu_pct", "CPU, % of one core", 1.0, "%.1f %%"),
    ("rss_kib", "resident memory (VmRSS)", MIB, "%.1f MiB"),
    ("hwm_kib", "peak resident memory (VmHWM)", MIB, "%.1f MiB"),
    ("late_ms", "host tick's worst lateness", 1.0, "%.1f ms"),
)
print("| figure | editors | signal | Kelvo | floor | Kelvo / floor |")
print("|---|---|---|---|---|---|")
for key, what, scale, pattern in figures:
    for signal, said in signals:
        for n in counts:
            k, f = value("kelvo", n, signal, key, scale), value("floor", n, signal, key, scale)
            print("| %s | %d | %s | %s | %s | %s |" % (what, n, said, fmt(k, pattern), fmt(f, pattern), ratio(k, f)))
for n in counts:
    r = runs.get(("kelvo", n, "rest"), {})
    widths = r.get("stereo_width_min", "?")
    if r.get("stereo_width_max", widths) != widths:
        widths += " to " + r["stereo_width_max"]
    print("| Stereo on in all at once: slowest transition | %d | at rest | %s (%s of %d ended %s px wide; final widths %s px) | | |"
          % (n, fmt(value("kelvo", n, "rest", "stereo_s"), "%.2f s"), r.get("stereo_done", "?"), n, r.get("stereo_width_max", "?"), widths))
for n in counts:
    print("| Stereo on in all at once: host tick's worst lateness during it | %d | at rest | %s (longest call: a file descriptor handler %s, onSize %s) | | |"
          % (n, fmt(value("kelvo", n, "rest", "stereo_late_ms"), "%.1f ms"),
             fmt(value("kelvo", n, "rest", "stereo_longest_fd_ms"), "%.1f ms"), fmt(value("kelvo", n, "rest", "stereo_longest_onsize_ms"), "%.1f ms")))
print()

per = {}
print("| one more editor (least-squares slope over %s editors) | Kelvo | floor | Kelvo - floor |" % ", ".join(map(str, counts)))
print("|---|---|---|---|")
for key, what, scale, pattern in (("rss_kib", "resident memory", MIB, "%+.2f MiB"), ("cpu_pct", "CPU", 1.0, "%+.2f %% of a core")):
    for signal, said in signals:
        k, f = slope("kelvo", signal, key, scale), slope("floor", signal, key, scale)
        per[(key, signal)] = (k, f)
        print("| %s, %s | %s | %s | %s |" % (what, said, fmt(k, pattern), fmt(f, pattern),
                                            fmt(k - f if k is not None and f is not None else None, pattern)))
print()


def goal(text, measured, ok):
    verdict = "?" if ok is None else ("PASS" if ok else "MISS")
    print("| %s | %s | %s |" % (text, measured, verdict))


def both(a, b):
    return None if a is None or b is None else (a, b)


print("| goal | measured | |")
print("|---|---|---|")
k, f = per[("rss_kib", "rest")]
goal("memory per added editor at most the floor's + 2 MiB", "%s against %s" % (fmt(k, "%.2f MiB"), fmt(f, "%.2f + 2 MiB")),
     None if both(k, f) is None else k <= f + 2.0)
k, f = per[("cpu_pct", "rest")]
goal("CPU per added editor at rest at most the floor's", "%s against %s" % (fmt(k, "%.2f %%"), fmt(f, "%.2f %%")),
     None if both(k, f) is None else k <= f)
k, f = per[("cpu_pct", "sine")]
goal("CPU per added editor with the sine at most 1.2 x the floor's", "%s against %s" % (fmt(k, "%.2f %%"), fmt(f and 1.2 * f, "%.2f %%")),
     None if both(k, f) is None else k <= 1.2 * f)
k = value("kelvo", 16, "rest", "fps_min")
goal("16 editors at rest: every editor at 29 frames per second or more", "slowest %s" % fmt(k, "%.1f"), None if k is None else k >= 29.0)
k, f = value("kelvo", 16, "sine", "fps_min"), value("floor", 16, "sine", "fps_min")
# A count over the measuring period is exact to one frame: 1 / seconds.
goal("16 editors moving: every editor at least the floor's frame rate (to one frame in %g s)" % seconds,
     "slowest %s against the floor's slowest %s" % (fmt(k, "%.1f"), fmt(f, "%.1f")),
     None if both(k, f) is None else k >= f - 1.0 / seconds)
late, slowest = value("kelvo", 16, "rest", "stereo_late_ms"), value("kelvo", 16, "rest", "stereo_s")
done = value("kelvo", 16, "rest", "stereo_done")
goal("16 transitions at once: the host's tick never more than 50 ms late", fmt(late, "%.1f ms"), None if late is None else late <= 50.0)
goal("16 transitions at once: every one over within 2.5 s", "slowest %s, %s of 16 ended at the stereo width" % (fmt(slowest, "%.2f s"), fmt(done, "%d")),
     None if slowest is None or done is None else slowest <= 2.5 and done == 16)
print()

notes = []
for (tag, n, signal), r in sorted(runs.items()):
    name = "Kelvo" if tag == "kelvo" else "floor"
    if r.get("first_frame_s") == "none" or int(r.get("drawn", n)) < n:
        notes.append("%s, %d editors, %s: only %s of %d editors drew" % (name, n, signal, r.get("drawn"), n))
    if int(r.get("stray_frames", 0)) > 0:
        notes.append("%s, %d editors, %s: %s frames in no editor's window" % (name, n, signal, r["stray_frames"]))
    if int(r.get("audio_late_blocks", 0)) > 0:
        notes.append("%s, %d editors, %s: %s audio blocks started a block late" % (name, n, signal, r["audio_late_blocks"]))
for note in notes + ["run failed: " + f for f in failures]:
    print("Note: " + note)
print("Figures: the host process's own (user + system time, VmRSS, VmHWM); Xvfb's share of putting the frames")
print("on screen is not in them. The floor: bench/gl_floor_plugin.cpp (KelvoFloor.vst3).")
sys.exit(1 if failures else 0)
PY
