#!/usr/bin/env python3
"""Draws the touch cursor's sprites as PNG files (standard library only).

Writes, under the assets folder given as the only argument (default: ../assets):
  sprites/cursor/Hand.png        pointing hand, fingertip near the top
  sprites/cursor/HandTapped.png  the same hand with the finger pressed down, tinted
  sprites/cursor/Ripple.png      white ring for the tap ripple (tinted at run time)
  sprites/CenterCircle.png       white disc for the centre marker (tinted red at run time)

Shapes are signed-distance unions, anti-aliased from the distance; the output is the same
bytes on every run.
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a) tuples of ints 0..255."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def capsule(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy) if (dx or dy) else 0.0
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy)) - r


def rounded_box(px, py, cx, cy, hx, hy, r):
    qx = abs(px - cx) - (hx - r)
    qy = abs(py - cy) - (hy - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def coverage(d):
    return max(0.0, min(1.0, 0.5 - d))


def blend(fg, fg_a, bg, bg_a):
    """Straight-alpha 'over' of fg onto bg; colours as float tuples 0..1."""
    out_a = fg_a + bg_a * (1 - fg_a)
    if out_a <= 0:
        return (0.0, 0.0, 0.0), 0.0
    c = tuple((f * fg_a + b * bg_a * (1 - fg_a)) / out_a for f, b in zip(fg, bg))
    return c, out_a


def to_pixel(c, a):
    return tuple(int(round(max(0.0, min(1.0, v)) * 255)) for v in c) + (int(round(max(0.0, min(1.0, a)) * 255)),)


OUTLINE = (0.16, 0.16, 0.18)
SHADOW = (0.0, 0.0, 0.0)


def hand_distance(px, py, finger_top):
    d = capsule(px, py, 40, finger_top, 40, 70, 11)                # index finger
    d = min(d, rounded_box(px, py, 52, 94, 30, 26, 14))             # palm
    d = min(d, capsule(px, py, 60, 66, 60, 76, 10))                 # folded middle finger
    d = min(d, capsule(px, py, 77, 71, 77, 80, 9))                  # folded ring finger
    d = min(d, capsule(px, py, 24, 94, 11, 74, 9))                  # thumb
    return d


def draw_hand(finger_top, fill):
    w, h = 96, 128
    outline = 4.0
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            px, py = x + 0.5, y + 0.5
            d = hand_distance(px, py, finger_top)
            # soft drop shadow down and to the right
            ds = hand_distance(px - 3, py - 4, finger_top)
            c, a = (0.0, 0.0, 0.0), 0.0
            c, a = blend(SHADOW, 0.35 * coverage(ds / 2.0), c, a)
            c, a = blend(OUTLINE, coverage(d), c, a)
            c, a = blend(fill, coverage(d + outline), c, a)
            row.append(to_pixel(c, a))
        rows.append(row)
    return w, h, rows


def draw_ring(size, radius, thickness):
    rows = []
    cx = cy = size / 2
    for y in range(size):
        row = []
        for x in range(size):
            r = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            d = abs(r - radius) - thickness / 2
            # a faint fill inside the ring makes the tap read as a press, not only an outline
            inner = 0.18 * coverage(r - radius)
            a = max(coverage(d), inner)
            row.append(to_pixel((1.0, 1.0, 1.0), a))
        rows.append(row)
    return size, size, rows


def draw_disc(size):
    rows = []
    c = size / 2
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c) - (size / 2 - 1)
            row.append(to_pixel((1.0, 1.0, 1.0), coverage(d)))
        rows.append(row)
    return size, size, rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    sprites = os.path.join(root, "sprites")
    write_png(os.path.join(sprites, "cursor", "Hand.png"), *draw_hand(15, (1.0, 1.0, 1.0)))
    write_png(os.path.join(sprites, "cursor", "HandTapped.png"), *draw_hand(30, (0.84, 0.9, 1.0)))
    write_png(os.path.join(sprites, "cursor", "Ripple.png"), *draw_ring(128, 56, 8))
    write_png(os.path.join(sprites, "CenterCircle.png"), *draw_disc(64))


if __name__ == "__main__":
    main()
