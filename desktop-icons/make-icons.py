#!/usr/bin/env python3
"""Draws the application's icon and writes the packaging icon files beside this script.

The picture is drawn for each size on its own (4 by 4 samples a pixel), so small sizes stay
sharp instead of being shrunk from a large one. Needs nothing beyond the standard library.
Run it again after changing the picture; the build reads icon.ico for the default window icon.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
BACKGROUND = (22, 110, 122)
RING = (255, 255, 255)
DOT = (255, 190, 60)


def inside_rounded_square(x, y, radius):
    # x, y in [0, 1); the square fills the picture with a small margin.
    margin, r = 0.04, radius
    lo, hi = margin + r, 1 - margin - r
    cx, cy = min(max(x, lo), hi), min(max(y, lo), hi)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and margin <= x <= 1 - margin and margin <= y <= 1 - margin


def colour_at(x, y):
    """The colour at a point of the unit square, or None where the picture is transparent."""
    if not inside_rounded_square(x, y, 0.2):
        return None
    d = math.hypot(x - 0.5, y - 0.5)
    if 0.2 <= d <= 0.32:
        return RING
    if math.hypot(x - 0.7, y - 0.3) <= 0.07:
        return DOT
    return BACKGROUND


def render(size):
    """Rows of RGBA tuples, top to bottom, alpha not premultiplied."""
    n = 4
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    c = colour_at((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    if c is not None:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(a / hits) for a in acc) + (round(255 * hits / (n * n)),))
        rows.append(row)
    return rows


def png_bytes(rows):
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def bmp_bytes(rows):
    # An icon image in bitmap form: the header states twice the height (colour rows, then
    # the AND mask), colour rows bottom-up in BGRA, then a 1-bit mask padded to 32 bits a row.
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, px in enumerate(row):
            if px[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def ico_bytes(images):
    # images: (size, data) in file order.
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return out + entries + blobs


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    cache = {}

    def picture(size):
        if size not in cache:
            cache[size] = render(size)
        return cache[size]

    write("32x32.png", png_bytes(picture(32)))
    write("128x128.png", png_bytes(picture(128)))
    write("128x128@2x.png", png_bytes(picture(256)))
    write("icon.png", png_bytes(picture(512)))
    images = [(s, bmp_bytes(picture(s))) for s in (16, 24, 32, 48, 64, 128)]
    images.append((256, png_bytes(picture(256))))
    write("icon.ico", ico_bytes(images))


if __name__ == "__main__":
    main()
