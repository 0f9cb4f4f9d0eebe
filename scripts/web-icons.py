#!/usr/bin/env python3
"""Draws the home-screen icons of the browser build: a gold coin falling onto a pile of cash, on
the game's dark blue. Usage: web-icons.py OUTDIR (writes icon-192.png and icon-512.png)."""
import math
import struct
import sys
import zlib

BACK = (16, 24, 32)
GOLD = (243, 211, 107)
GOLD_DARK = (196, 150, 40)
CASH = (86, 186, 92)
CASH_DARK = (46, 120, 56)


def coverage(d):
    """Anti-aliased edge: d is the signed distance in pixels (negative inside)."""
    return max(0.0, min(1.0, 0.5 - d))


def draw(size):
    rows = []
    s = size / 192.0
    cx, cy, r = 96 * s, 70 * s, 42 * s
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            c = BACK
            # Three bills of the pile, bottom to top.
            for i, (bx, by) in enumerate(((36, 142), (62, 128), (88, 142))):
                w, h = 68 * s, 30 * s
                left, top = bx * s, by * s
                dx = max(left - px, px - (left + w))
                dy = max(top - py, py - (top + h))
                d = max(dx, dy)
                a = coverage(d)
                inner = coverage(max(abs(px - (left + w / 2)) - 6 * s, abs(py - (top + h / 2)) - 6 * s))
                bill = tuple(round(CASH[k] * (1 - inner) + CASH_DARK[k] * inner) for k in range(3))
                c = tuple(round(c[k] * (1 - a) + bill[k] * a) for k in range(3))
            d = math.hypot(px - cx, py - cy) - r
            a = coverage(d)
            ring = coverage(abs(math.hypot(px - cx, py - cy) - r * 0.72) - 3.5 * s)
            coin = tuple(round(GOLD[k] * (1 - ring) + GOLD_DARK[k] * ring) for k in range(3))
            c = tuple(round(c[k] * (1 - a) + coin[k] * a) for k in range(3))
            row += bytes(c)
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
