#!/usr/bin/env python3
"""Reads the needle angle of a single meter from two screenshots of the meter
window (505 x 321: meter area 505 x 300 above the 21-pixel banner strip).

  needle_angle.py FRAME REFERENCE   prints the angle in radians from vertical
                                    (positive to the right) of the needle in
                                    FRAME, where REFERENCE shows the needle
                                    somewhere else
  needle_angle.py --lamp FRAME      prints the mean red excess of the over lamp

The needle is found as the pixels that are clearly darker in FRAME than in
REFERENCE, in a ring around the pivot that leaves out the pivot cover and the
lamp; the angle is their darkening-weighted mean direction from the pivot.
Uses ImageMagick's convert for decoding, Python's standard library otherwise.
"""
import math
import subprocess
import sys

WIDTH, METER_HEIGHT = 505, 300
# Pivot of the single meter: across the middle of the face, 0.04 face heights
# below its bottom edge (the face is the 300-pixel meter area).
PIVOT_X = WIDTH / 2
PIVOT_Y = METER_HEIGHT * 1.04
# Ring searched: outside the pivot cover (about 0.3 face heights) and inside
# the cream window (the needle ends 85/475 of a face height below the top).
RING = (0.40 * METER_HEIGHT, 0.75 * METER_HEIGHT)
# Directions searched: the scale spans +-0.735 rad; the lamp sits at about 1.2 rad.
MAX_ANGLE = 0.85
# A pixel belongs to the needle when it is darker by more than this (0..1):
# the needle's shadow darkens the face by at most 15 %.
DARKER = 0.25
# Over lamp: a square over its disc at the face's lower right (pixels of the
# 505 x 300 meter area, measured on the lamp-lit face).
LAMP = (409, 238, 16, 16)


def load(path, channels="gray"):
    """Pixels of a PNG as rows of floats 0..1 (gray) or of (r, g, b) tuples."""
    fmt = "pgm" if channels == "gray" else "ppm"
    data = subprocess.run(["convert", path, "-depth", "8", fmt + ":-"], check=True, capture_output=True).stdout
    # Header: magic, width, height, maxval, each followed by white space.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    step = 1 if fmt == "pgm" else 3
    pixels = data[pos:]
    rows = []
    for y in range(height):
        row = pixels[y * width * step:(y + 1) * width * step]
        if step == 1:
            rows.append([v / 255.0 for v in row])
        else:
            rows.append([(row[i] / 255.0, row[i + 1] / 255.0, row[i + 2] / 255.0) for i in range(0, len(row), 3)])
    return rows


def needle_angle(frame_path, reference_path):
    frame, reference = load(frame_path), load(reference_path)
    sx = sy = total = 0.0
    for y in range(METER_HEIGHT):
        for x in range(WIDTH):
            dx, dy = x + 0.5 - PIVOT_X, PIVOT_Y - (y + 0.5)
            r = math.hypot(dx, dy)
            if not RING[0] <= r <= RING[1]:
                continue
            angle = math.atan2(dx, dy)
            if abs(angle) > MAX_ANGLE:
                continue
            darker = reference[y][x] - frame[y][x]
            if darker > DARKER:
                sx += darker * math.sin(angle)
                sy += darker * math.cos(angle)
                total += darker
    if total == 0:
        return float("nan")
    return math.atan2(sx, sy)


def lamp_red(frame_path):
    frame = load(frame_path, "rgb")
    x0, y0, w, h = LAMP
    excess = [r - (g + b) / 2 for row in frame[y0:y0 + h] for (r, g, b) in row[x0:x0 + w]]
    return sum(excess) / len(excess)


if __name__ == "__main__":
    if sys.argv[1] == "--lamp":
        print("%.4f" % lamp_red(sys.argv[2]))
    else:
        print("%.4f" % needle_angle(sys.argv[1], sys.argv[2]))
