#!/usr/bin/env bash
# The needle's step response at every Rise speed and Decay speed, beside the
# VU meter of IEC 60268-17 (a step to the reference level reaches 99 % of it
# in 300 ms +-10 %, with 1 to 1.5 % overshoot, and falls back the same way).
# kelvo_ballistics_bench drives the real processor and ballistics with a tone
# stepped on and off at 0 VU at the default nominal level, one meter tick of
# audio per tick (bench/bench_ballistics.cpp); this prints its figures as
# markdown tables and names the settings closest to the standard's.
# Usage: bench/ballistics.sh [build folder]   (build first: tools/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C # a decimal point in every number
build=$(cd "${1:-build}" && pwd)
program="$build/bench/kelvo_ballistics_bench"
[ -x "$program" ] || { echo "missing $program: build first (bash tools/build.sh)" >&2; exit 1; }

results=$(mktemp)
trap 'rm -f "$results"' EXIT
"$program" >"$results"

python3 - "$results" <<'PY'
import sys

# IEC 60268-17, the VU meter: 99 % of the reference deflection 300 ms after a
# step to it, within +-10 %, with an overshoot of 1 to 1.5 %; the same on return.
STANDARD_MS, TOLERANCE, OVERSHOOT = 300.0, 0.10, (1.0, 1.5)

tick_ms, zero_vu, rows = None, None, {"rise": [], "decay": []}
for line in open(sys.argv[1]):
    key, *values = line.split()
    if key == "tick":
        tick_ms = float(values[0])
    elif key == "zero_vu":
        zero_vu = float(values[0])
    elif key in rows:
        speed, smoothing, steady, done_ms, done_tick, span_ms, beyond = values
        rows[key].append((int(speed), float(smoothing), float(steady), float(done_ms), int(done_tick), float(span_ms), float(beyond)))

low, high = STANDARD_MS * (1 - TOLERANCE), STANDARD_MS * (1 + TOLERANCE)
steady = rows["rise"][0][2]

print("Needle step response to a sine at 0 VU (steady needle %.4f; the scale's 0 mark %.4f); one tick = %.1f ms" % (steady, zero_vu, tick_ms))
print()

for kind, setting, done, span, beyond in (("rise", "Rise speed", "time to 99 %", "10-90 %", "overshoot"),
                                          ("decay", "Decay speed", "time to 99 % down", "90-10 %", "undershoot")):
    print("| %s | smoothing | %s | shown at tick | %s | %s |" % (setting, done, span, beyond))
    print("|---|---|---|---|---|---|")
    print("| VU meter, IEC 60268-17 | | %.0f ms (%.0f to %.0f) | | | %.0f to %.1f %% |" % (STANDARD_MS, low, high, *OVERSHOOT))
    for speed, smoothing, _, done_ms, done_tick, span_ms, excess in rows[kind]:
        print("| %d | %.2f s | %.0f ms | %d (%.0f ms) | %.0f ms | %.1f %% |" % (speed, smoothing, done_ms, done_tick, done_tick * tick_ms, span_ms, excess))
    print()

    speed, _, _, done_ms, done_tick, _, excess = min(rows[kind], key=lambda r: abs(r[3] - STANDARD_MS))
    where = "within" if low <= done_ms <= high else "outside"
    largest = max(r[6] for r in rows[kind])
    excesses = ("no setting shows %s" % beyond) if largest < 0.05 else ("%s %.1f %%" % (beyond, excess))
    print("Closest to the standard: %s %d, 99 %% of the way in %.0f ms, %s the standard's %.0f to %.0f ms (the needle shows it at tick %d, %.0f ms);"
          " %s, where the standard asks %.0f to %.1f %%."
          % (setting, speed, done_ms, where, low, high, done_tick, done_tick * tick_ms, excesses, *OVERSHOOT))
    print()

print("Times run from a step at the start of a tick's audio and are interpolated linearly between the ticks around each")
print("crossing; the needle itself moves once per tick (%.1f ms), at the column \"shown at tick\". A step inside a tick" % tick_ms)
print("reaches the needle up to one tick later. Kelvo: tone of 990 Hz (33 cycles a tick), 48 kHz, four blocks a tick, mono.")
PY
