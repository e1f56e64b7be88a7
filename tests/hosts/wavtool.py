#!/usr/bin/env python3
"""Small WAV helpers for the host and end-to-end tests (Python's standard library only).

  wavtool.py sine FILE SECONDS PEAK [FREQUENCY]   stereo 16-bit 48 kHz sine
  wavtool.py rms FILE                             RMS of each channel over the
                                                  file's second half, one line
  wavtool.py jucestate-ttl DIR STATEFILE          writes an LV2 state folder
                                                  (manifest.ttl, state.ttl) that
                                                  hands STATEFILE's bytes to Kelvo
"""
import math
import struct
import sys
import wave

RATE = 48000  # the JACK dummy servers of the tests run at 48 kHz
URI = "https://www.brimwork.com/plugins/kelvo"
# JUCE's base-64 digits (MemoryBlock::toBase64Encoding).
TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def sine(path, seconds, peak, frequency=440.0):
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = bytearray()
        for i in range(int(RATE * seconds)):
            s = max(-32768, min(32767, round(32767 * peak * math.sin(2 * math.pi * frequency * i / RATE))))
            frames += struct.pack("<hh", s, s)
        w.writeframes(bytes(frames))


def rms(path):
    with wave.open(path, "rb") as w:
        channels, width, n = w.getnchannels(), w.getsampwidth(), w.getnframes()
        data = w.readframes(n)
    if width == 2:
        samples = [v / 32768.0 for (v,) in struct.iter_unpack("<h", data)]
    elif width == 4:
        samples = [v / 2147483648.0 for (v,) in struct.iter_unpack("<i", data)]
    else:
        sys.exit("unsupported sample width %d" % width)
    half = samples[(len(samples) // channels // 2) * channels:]
    out = []
    for c in range(channels):
        ch = half[c::channels]
        out.append(math.sqrt(sum(x * x for x in ch) / max(1, len(ch))))
    return out


def encode(data: bytes) -> str:
    value = int.from_bytes(data, "little")
    digits = []
    for _ in range((len(data) * 8 + 5) // 6):
        digits.append(TABLE[value & 63])
        value >>= 6
    return "%d.%s" % (len(data), "".join(digits))


def jucestate_ttl(folder, statefile):
    import os
    os.makedirs(folder, exist_ok=True)
    data = open(statefile, "rb").read()
    with open(os.path.join(folder, "manifest.ttl"), "w") as f:
        f.write("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                "<state.ttl> a pset:Preset ; lv2:appliesTo <%s> ; rdfs:seeAlso <state.ttl> .\n" % URI)
    with open(os.path.join(folder, "state.ttl"), "w") as f:
        f.write("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                "<> a pset:Preset ; lv2:appliesTo <%s> ;\n"
                "  state:state [ <%s:StateString> \"%s\" ] .\n" % (URI, URI, encode(data)))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "sine":
        sine(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]) if len(sys.argv) > 5 else 440.0)
    elif command == "rms":
        print(" ".join("%.6f" % v for v in rms(sys.argv[2])))
    elif command == "jucestate-ttl":
        jucestate_ttl(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
