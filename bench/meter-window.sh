#!/usr/bin/env bash
# Meter window costs on this machine's software OpenGL (llvmpipe under Xvfb):
#  1. render-thread time per frame, mono and stereo (bench_meter_frame.cpp);
#  2. CPU use of the standalone application over 20 s while a steady sine
#     plays into it through a JACK server with the dummy backend.
# Usage: bench/meter-window.sh [build folder]   (build first: tools/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
app="$build/Kelvo_artefacts/Release/Standalone/Kelvo"
seconds=20

work=$(mktemp -d)
server="kelvo-bench"
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

run() {
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "openbox >/dev/null 2>&1 & sleep 1; $*"
}

echo "== frame time"
run "'$build/bench/kelvo_frame_bench'"

echo "== standalone CPU over ${seconds} s with a steady sine at 0 VU"
# A 440 Hz sine at -18 dBFS RMS (peak 0.178): 0 VU at the default nominal level.
python3 - "$work/sine.wav" <<'PY'
import math, struct, sys, wave
rate, seconds, peak = 48000, 30, 0.178
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
    frames = bytearray()
    for i in range(rate * seconds):
        s = int(32767 * peak * math.sin(2 * math.pi * 440 * i / rate))
        frames += struct.pack("<hh", s, s)
    w.writeframes(bytes(frames))
PY

mkdir -p "$work/home/.config"
cp tests/lib/standalone-jack.settings "$work/home/.config/Kelvo.settings"

cat >"$work/cpu.sh" <<SH
set -e
source tests/lib/checks.sh
start_jack_server $server "$work/jackd.log"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$app" >/dev/null 2>&1 &
pid=\$!
sleep 4
sndfile-jackplay -l 0 "$work/sine.wav" >/dev/null 2>&1 &  # its JACK client is named jackplay
play=\$!
sleep 1
jack_connect jackplay:out_1 Kelvo:in_1
jack_connect jackplay:out_2 Kelvo:in_2
sleep 2
ticks=\$(getconf CLK_TCK)
before=\$(awk '{print \$14 + \$15}' /proc/\$pid/stat)
sleep $seconds
after=\$(awk '{print \$14 + \$15}' /proc/\$pid/stat)
awk -v b=\$before -v a=\$after -v t=\$ticks -v s=$seconds 'BEGIN { printf "standalone: %.1f %% of one core (%.2f s of CPU in %d s)\n", 100 * (a - b) / t / s, (a - b) / t, s }'
stop_processes "\$play" "\$pid" "\$jack_pid"
SH
run "bash '$work/cpu.sh'"
