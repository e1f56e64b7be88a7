#!/usr/bin/env python3
"""Measurements on screenshots of Kelvo's editor, for tests/hosts/ardour-gui.sh.
Each picture is a PNG cropped to the editor's area (the X window the host gives
the plug-in). Pixels are read through ImageMagick's `convert` (PPM), so no
Python imaging module is needed. Prints shell assignments (key=value).

  layout IMAGE            the light meter faces: how many, the first one's
                          box, its width/height ratio, its centre's offset from
                          the window's centre, the dark surround left and right
                          of it, and the banner strip (the bottom 21 rows)
  needle SINE SILENCE     the needle drawn in SINE but not in SILENCE (the same
                          editor with no signal, its needle at rest): a line
                          fitted through it, and where it crosses the height of
                          the red "0" mark (the topmost red figure of the scale)
"""
import subprocess
import sys

BANNER = 21  # rows of the banner strip at scale 1


def load(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    # Binary PPM: "P6", width, height, maxval, then RGB bytes.
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos:pos + width * height * 3]


def luma(rgb, width, x, y):
    i = (y * width + x) * 3
    return (0.299 * rgb[i] + 0.587 * rgb[i + 1] + 0.114 * rgb[i + 2]) / 255.0


def light_mask(width, height, rgb):
    return [[luma(rgb, width, x, y) > 0.6 for x in range(width)] for y in range(height)]


def runs(flags, minimum):
    """(start, length) of each run of True at least `minimum` long."""
    found, start = [], None
    for i, flag in enumerate(list(flags) + [False]):
        if flag and start is None:
            start = i
        elif not flag and start is not None:
            if i - start >= minimum:
                found.append((start, i - start))
            start = None
    return found


def faces(width, height, mask):
    rows = height - BANNER
    columns = [sum(mask[y][x] for y in range(rows)) / rows > 0.5 for x in range(width)]
    boxes = []
    for x0, w in runs(columns, 60):
        row_flags = [sum(mask[y][x0:x0 + w]) / w > 0.5 for y in range(height)]
        longest = max(runs(row_flags, 1), key=lambda r: r[1], default=(0, 0))
        boxes.append((x0, longest[0], w, longest[1]))
    return boxes


def mean_luma(width, rgb, x0, y0, w, h):
    if w <= 0 or h <= 0:
        return 0.0
    return sum(luma(rgb, width, x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)) / (w * h)


def layout(path):
    width, height, rgb = load(path)
    mask = light_mask(width, height, rgb)
    boxes = faces(width, height, mask)
    out = {"width": width, "height": height, "faces": len(boxes)}
    if boxes:
        x, y, w, h = boxes[0]
        out.update(face_x=x, face_y=y, face_w=w, face_h=h, ratio="%.3f" % (w / max(h, 1)),
                   centre_offset="%.1f" % (x + w / 2 - width / 2),
                   surround_left="%.3f" % mean_luma(width, rgb, 0, y, x, h),
                   surround_right="%.3f" % mean_luma(width, rgb, x + w, y, width - x - w, h))
    banner_top = height - BANNER
    out["banner"] = "%.3f" % mean_luma(width, rgb, 0, banner_top, width, BANNER)
    # The banner's scrolling caption: light letters on the dark strip.
    out["banner_text"] = sum(mask[y][x] for y in range(banner_top, height) for x in range(width))
    for key, value in out.items():
        print("%s=%s" % (key, value))


def needle(sine_path, silence_path):
    width, height, sine = load(sine_path)
    width2, height2, silence = load(silence_path)
    if (width, height) != (width2, height2):
        print("needle_pixels=0")
        return
    boxes = faces(width, height, light_mask(width, height, sine))
    if not boxes:
        print("needle_pixels=0")
        return
    fx, fy, fw, fh = boxes[0]
    points, red = [], []
    for y in range(fy, fy + fh):
        for x in range(fx, fx + fw):
            if luma(sine, width, x, y) < 0.35 and luma(silence, width, x, y) > 0.55:
                points.append((x, y))
            i = (y * width + x) * 3
            if sine[i] > 150 and sine[i + 1] < 100 and sine[i + 2] < 100:
                red.append((x, y))
    print("needle_pixels=%d" % len(points))
    if len(points) < 20 or not red:
        return
    # x = a*y + b by least squares (the needle is closer to vertical than horizontal).
    n = len(points)
    my = sum(p[1] for p in points) / n
    mx = sum(p[0] for p in points) / n
    syy = sum((p[1] - my) ** 2 for p in points)
    a = sum((p[1] - my) * (p[0] - mx) for p in points) / syy if syy else 0.0
    b = mx - a * my
    top = min(p[1] for p in red)
    mark = [p for p in red if p[1] <= top + 12]
    x0 = sum(p[0] for p in mark) / len(mark)
    y0 = sum(p[1] for p in mark) / len(mark)
    crossing = a * y0 + b
    print("needle_slope=%.4f" % a)
    print("needle_x_at_mark=%.1f" % crossing)
    print("mark_x=%.1f" % x0)
    print("mark_y=%.1f" % y0)
    print("needle_from_mark=%.1f" % (crossing - x0))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "layout":
        layout(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "needle":
        needle(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
