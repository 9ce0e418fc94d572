#!/usr/bin/python3
"""Writes the vector mix's point pictures under resources/images/synth/vector,
as the envelope mixer names them: point0On.png .. point4On.png for a point
at rest (a light ring on a dark disc) and point0Off.png .. point4Off.png for
the point being dragged (a filled light disc), 20x20, anti-aliased. Plain
Python: no imaging library needed.
"""
import os
import struct
import zlib

SIZE = 20
LIGHT = (0xE8, 0xEC, 0xF4)
DARK = (0x15, 0x16, 0x1A)


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                  + chunk(b"IEND", b""))


def coverage(x, y, inner, outer):
    """Share of the pixel between two radii around the centre (4x4 samples)."""
    c = SIZE / 2.0
    hits = 0
    for sy in range(4):
        for sx in range(4):
            dx = x + (sx + 0.5) / 4 - c
            dy = y + (sy + 0.5) / 4 - c
            r = (dx * dx + dy * dy) ** 0.5
            hits += inner <= r < outer
    return hits / 16.0


def point(selected):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            disc = coverage(x, y, 0.0, 8.0)
            ring = coverage(x, y, 6.0, 8.0)
            if selected:
                colour, alpha = LIGHT, disc
            else:
                # Light ring over a dark core.
                share = ring / disc if disc > 0 else 0.0
                colour = tuple(int(round(d + (l - d) * share)) for l, d in zip(LIGHT, DARK))
                alpha = disc
            row.extend([*colour, int(round(alpha * 255))])
        rows.append(row)
    return rows


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "images", "synth", "vector")
    os.makedirs(out, exist_ok=True)
    for index in range(5):
        png(os.path.join(out, "point%dOn.png" % index), point(False))
        png(os.path.join(out, "point%dOff.png" % index), point(True))


if __name__ == "__main__":
    main()
