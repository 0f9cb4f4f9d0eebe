#!/usr/bin/env python3
"""Draws the home-screen icons of the browser build in the game's look: a gold ball marked with a
dollar sign, as the field's balls carry their numbers, falling past a bumper towards the
glowing goal line and the cash piled under it, on the field's dark blue. Shapes only, anti-aliased
by their distance to each pixel, so it needs nothing but Python.
Usage: web-icons.py OUTDIR (writes icon-192.png and icon-512.png)."""
import math
import struct
import sys
import zlib

# The field's colours, as the game draws them.
BACK = (28, 32, 51)
WALL = (75, 82, 120)
GOLD = (246, 196, 58)
GOLD_DARK = (204, 146, 20)
CREAM = (255, 246, 234)
INK = (43, 29, 0)
GREEN = (92, 201, 107)
GOAL = (125, 255, 154)
CASH = (63, 181, 107)
CASH_DARK = (40, 122, 70)


def coverage(d):
    """Anti-aliased edge: d is the signed distance in pixels (negative inside)."""
    return max(0.0, min(1.0, 0.5 - d))


def mix(c, paint, a):
    return tuple(c[k] * (1 - a) + paint[k] * a for k in range(3))


def box(px, py, left, top, right, bottom, radius=0.0):
    """Signed distance to a rounded rectangle."""
    qx = abs(px - (left + right) / 2) - (right - left) / 2 + radius
    qy = abs(py - (top + bottom) / 2) - (bottom - top) / 2 + radius
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius


def arc(px, py, cx, cy, r, start, end):
    """Distance to a circular arc from `start` to `end` degrees (screen angles, y down)."""
    angle = math.degrees(math.atan2(py - cy, px - cx)) % 360
    if (angle - start) % 360 <= (end - start) % 360:
        return abs(math.hypot(px - cx, py - cy) - r)
    ends = [(cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a))) for a in (start, end)]
    return min(math.hypot(px - x, py - y) for x, y in ends)


def dollar(px, py, cx, cy, size, stroke):
    """Distance to a dollar sign: an S of two arcs and the bar through it."""
    a = size / 4
    s = min(arc(px, py, cx, cy - a, a, 90, 330), arc(px, py, cx, cy + a, a, 270, 150))
    bar = box(px, py, cx - stroke / 2, cy - 2.55 * a, cx + stroke / 2, cy + 2.55 * a)
    return min(s - stroke / 2, bar)


def draw(size):
    s = size / 192.0
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            px, py = (x + 0.5) / s, (y + 0.5) / s  # in the 192-unit design
            c = BACK
            # The field's side walls, as at the edges of the screen.
            for left in (8, 178):
                c = mix(c, WALL, coverage(box(px, py, left, -10, left + 6, 150, 3) * s))
            # A bumper: a green ring around a cream face.
            d = math.hypot(px - 44, py - 48)
            c = mix(c, GREEN, coverage((d - 20) * s))
            c = mix(c, CREAM, coverage((d - 13) * s))
            # Streaks above the ball: it is falling.
            for sx, top, bottom in ((92, 14, 30), (112, 6, 28), (132, 14, 30)):
                c = mix(c, WALL, coverage(box(px, py, sx - 2, top, sx + 2, bottom, 2) * s))
            # The goal line and its glow.
            glow = max(0.0, 1 - abs(py - 146) / 14) ** 2 * 0.35
            c = mix(c, GOAL, glow)
            c = mix(c, GOAL, coverage(box(px, py, 14, 143, 178, 149, 3) * s))
            # Cash piled under it.
            for bx, by in ((24, 160), (62, 166), (100, 158), (136, 165), (44, 175), (84, 178), (122, 176)):
                bill = box(px, py, bx, by, bx + 34, by + 12, 2)
                c = mix(c, CASH, coverage(bill * s))
                c = mix(c, CASH_DARK, coverage(box(px, py, bx + 13, by + 3, bx + 21, by + 9, 2) * s))
            # The ball: gold rim, cream face, the dollar sign in the labels' dark ink.
            d = math.hypot(px - 112, py - 86)
            c = mix(c, GOLD_DARK, coverage((d - 50) * s))
            c = mix(c, GOLD, coverage((d - 46) * s))
            c = mix(c, CREAM, coverage((d - 34) * s))
            c = mix(c, INK, coverage(dollar(px, py, 112, 86, 40, 8.5) * s))
            row += bytes(round(v) for v in c)
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: web-icons.py OUTDIR")
    for size in (192, 512):
        with open(f"{sys.argv[1]}/icon-{size}.png", "wb") as f:
            f.write(draw(size))


if __name__ == "__main__":
    main()
