#!/usr/bin/env bash
# Every performance figure of Kelvo in one table, with the machine it was
# measured on:
#   processBlock      ns per sample (512-sample stereo blocks) beside the
#                     memory floor (kelvo_bench, bench_process_block.cpp)
#   frame time        render-thread time per meter-window frame on llvmpipe,
#                     mono 505 x 321 and stereo 1011 x 321 (kelvo_frame_bench)
#   standalone CPU    share of one core while the standalone application shows
#                     a steady sine at 30 frames per second (JACK dummy server)
#   cold start        process start to the first drawn frame on screen
#   resident memory   VmRSS and VmHWM of the standalone after the CPU run
# Usage: bench/benchmarks.sh [build folder]   (build first: tools/build.sh)
# Needs xvfb-run, openbox, jackd2, sndfile-tools, imagemagick, x11-utils.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
app="$build/Kelvo_artefacts/Release/Standalone/Kelvo"
cpu_seconds=${KELVO_BENCH_CPU_SECONDS:-20}

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

rows=()
row() { rows+=("$(printf '| %-34s | %-28s | %s |' "$1" "$2" "$3")"); }

# -- processBlock against its floors
"$build/bench/kelvo_bench" --benchmark_filter='/512$' --benchmark_min_time=0.5 \
    --benchmark_out="$work/process.json" --benchmark_out_format=json >/dev/null 2>&1
read -r process memory arithmetic < <(python3 - "$work/process.json" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b["ns/sample"] * 1e9 for b in json.load(open(sys.argv[1]))["benchmarks"]}
print("%.3f %.3f %.3f" % (runs["processBlock"], runs["memoryFloor"], runs["arithmeticFloor"]))
PY
)
row "processBlock, 512-sample blocks" "$process ns/sample" "memory floor $memory ns/sample ($(python3 -c "print('%.1f' % ($process / $memory))")x), arithmetic floor $arithmetic ns/sample"

on_display() {
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c 'openbox >/dev/null 2>&1 & sleep 1; "$@"' _ "$@"
}

# -- frame time
on_display "$build/bench/kelvo_frame_bench" >"$work/frames.txt" 2>/dev/null
while read -r kind size frames mean median p95; do
    row "frame time, $kind $size" "median $median ms" "mean $mean ms, 95th percentile $p95 ms over $frames frames"
done < <(python3 - "$work/frames.txt" <<'PY2'
import re, sys
pattern = r"^(mono|stereo)\s+(\d+) x\s*(\d+)\s+frames\s+(\d+)\s+mean\s+([\d.]+) ms\s+median\s+([\d.]+) ms\s+95% +([\d.]+) ms"
for line in open(sys.argv[1]):
    m = re.match(pattern, line)
    if m:
        print(m[1], "%sx%s" % (m[2], m[3]), m[4], m[5], m[6], m[7])
PY2
)

# -- the standalone application: cold start, CPU share, memory
python3 tests/hosts/wavtool.py sine "$work/sine.wav" 10 0.126 # 0 VU at the default nominal level
mkdir -p "$work/home/.config"
cp tests/lib/standalone-jack.settings "$work/home/.config/Kelvo.settings"

cat >"$work/standalone.sh" <<'SH2'
set -u
app=$1 work=$2 seconds=$3
source tests/lib/checks.sh
start_jack_server kelvo-bench "$work/jackd.log" || exit 1

# Cold start: a first run (fresh settings folder) from exec to the first frame
# on screen, seen as the cream meter face at the window's centre. Polling a
# screenshot takes about 0.1 s, the resolution of this figure.
start=$(date +%s.%N)
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$app" >/dev/null 2>&1 &
pid=$!
first=""
for _ in $(seq 1 300); do
    geometry=$(xwininfo -root -tree 2>/dev/null | awk '/"Kelvo": \("Kelvo"/ { split($NF, a, "+"); print $(NF-1) " " a[2] " " a[3]; exit }')
    if [ -n "$geometry" ]; then
        read -r size x y <<<"$geometry"
        w=${size%x*} h=${size#*x}
        if [ "$w" -ge 505 ]; then
            mean=$(import -window root -crop "20x20+$((x + w / 2 - 10))+$((y + h / 3))" -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null || echo 0)
            if python3 -c "import sys; sys.exit(0 if $mean > 0.6 else 1)"; then
                first=$(date +%s.%N)
                break
            fi
        fi
    fi
    sleep 0.02
done
echo "coldstart $(python3 -c "print('%.2f' % ($first - $start))" 2>/dev/null || echo none)"

sleep 2
sndfile-jackplay -l 0 "$work/sine.wav" >/dev/null 2>&1 &
play=$!
wait_for 50 jack_port_listed '^jackplay:out_2$'
jack_connect jackplay:out_1 Kelvo:in_1
jack_connect jackplay:out_2 Kelvo:in_2
sleep 2
ticks=$(getconf CLK_TCK)
before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
sleep "$seconds"
after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
echo "cpu $(python3 -c "print('%.1f' % (100 * ($after - $before) / $ticks / $seconds))")"
echo "rss $(awk '/^VmRSS/ {print $2}' "/proc/$pid/status") $(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")"
stop_processes "$play" "$pid" "$jack_pid"
SH2
on_display bash "$work/standalone.sh" "$app" "$work" "$cpu_seconds" >"$work/standalone.txt" 2>/dev/null
coldstart=$(awk '/^coldstart/ {print $2}' "$work/standalone.txt")
cpu=$(awk '/^cpu/ {print $2}' "$work/standalone.txt")
read -r _ rss hwm < <(grep '^rss' "$work/standalone.txt")
row "standalone CPU at 30 frames/s" "${cpu:-?} % of one core" "over ${cpu_seconds} s, a sine at 0 VU through a JACK dummy server, mono"
row "cold start to first frame" "${coldstart:-?} s" "first run, fresh settings folder, screenshot polling (about 0.1 s resolution)"
row "resident memory of the standalone" "$((rss / 1024)) MiB (VmRSS)" "peak $((hwm / 1024)) MiB (VmHWM), after the CPU run"

# -- the table
model=$(lscpu | sed -n 's/^Model name:\s*//p' | head -1)
cores=$(lscpu | sed -n 's/^Core(s) per socket:\s*//p' | head -1)
sockets=$(lscpu | sed -n 's/^Socket(s):\s*//p' | head -1)
threads=$(nproc)
memory=$(awk '/^MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)
echo "Machine: $model, $((cores * sockets)) cores, $threads threads, $memory; $(. /etc/os-release && echo "$PRETTY_NAME"); OpenGL: Mesa llvmpipe under Xvfb"
echo "Load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '| %-34s | %-28s | %s |\n' "measure" "value" "conditions"
printf '|%s|%s|%s|\n' "------------------------------------" "------------------------------" "---"
printf '%s\n' "${rows[@]}"
