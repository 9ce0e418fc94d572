#!/usr/bin/python3
"""Writes resources/fonts/Quarvin.ttf, the interface's own glyph font.

Private-use glyphs: U+E905 close, U+E908 drop-down, U+E90E info,
U+EA4A up/down arrows (a text slider's step arrows), U+E97D pencil (edit a
sound design tip).
Run with Debian's python3-fonttools: /usr/bin/python3 scripts/make-glyph-font.py
"""
import math
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPM = 1000
ASCENT = 800
DESCENT = -200


def polygon(pen, points):
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()


def circle(pen, cx, cy, r, clockwise, steps=48):
    pts = []
    for i in range(steps):
        a = 2 * math.pi * i / steps
        if clockwise:
            a = -a
        pts.append((round(cx + r * math.cos(a)), round(cy + r * math.sin(a))))
    polygon(pen, pts)


def close_glyph():
    # An X of two bars, drawn as one outline so it has no overlapping contours.
    pen = TTGlyphPen(None)
    c, h, w = 300, 280, 70  # centre, half length, half bar width
    d = w / math.sqrt(2) * 2
    pts = [
        (c - h, c - h + d), (c - d, c), (c - h, c + h - d), (c - h + d, c + h),
        (c, c + d), (c + h - d, c + h), (c + h, c + h - d), (c + d, c),
        (c + h, c - h + d), (c + h - d, c - h), (c, c - d), (c - h + d, c - h),
    ]
    polygon(pen, [(round(x + 100), round(y + 100)) for x, y in pts])
    return pen.glyph()


def dropdown_glyph():
    pen = TTGlyphPen(None)
    polygon(pen, [(100, 550), (500, 150), (900, 550)])
    return pen.glyph()


def info_glyph():
    pen = TTGlyphPen(None)
    circle(pen, 500, 350, 400, clockwise=True)
    circle(pen, 500, 350, 330, clockwise=False)
    polygon(pen, [(460, 100), (460, 430), (540, 430), (540, 100)])
    polygon(pen, [(460, 510), (460, 590), (540, 590), (540, 510)])
    return pen.glyph()


def arrows_glyph():
    # Two triangles, one above the other, with a gap at the text's middle.
    pen = TTGlyphPen(None)
    polygon(pen, [(150, 420), (850, 420), (500, 760)])
    polygon(pen, [(150, 280), (500, -60), (850, 280)])
    return pen.glyph()


def pencil_glyph():
    # A pencil lying from its point at the bottom left up to the top right.
    pen = TTGlyphPen(None)
    tx, ty = 274, 74
    u = (1 / math.sqrt(2), 1 / math.sqrt(2))
    n = (-u[1], u[0])

    def at(along, across):
        return (round(tx + along * u[0] + across * n[0]), round(ty + along * u[1] + across * n[1]))

    polygon(pen, [at(0, 0), at(150, 90), at(640, 90), at(640, -90), at(150, -90)])
    return pen.glyph()


def empty_glyph():
    return TTGlyphPen(None).glyph()


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "fonts", "Quarvin.ttf")
    names = [".notdef", "space", "close", "dropdown", "info", "arrows", "pencil"]
    glyphs = {
        ".notdef": empty_glyph(), "space": empty_glyph(),
        "close": close_glyph(), "dropdown": dropdown_glyph(), "info": info_glyph(),
        "arrows": arrows_glyph(), "pencil": pencil_glyph(),
    }
    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x20: "space", 0xE905: "close", 0xE908: "dropdown", 0xE90E: "info", 0xEA4A: "arrows",
                           0xE97D: "pencil"})
    fb.setupGlyf(glyphs)
    metrics = {n: (1000, glyphs[n].xMin if hasattr(glyphs[n], "xMin") else 0) for n in names}
    metrics["space"] = (300, 0)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT)
    fb.setupNameTable({"familyName": "Quarvin", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=DESCENT, usWinAscent=ASCENT, usWinDescent=-DESCENT)
    fb.setupPost()
    fb.font["head"].created = fb.font["head"].modified = 0  # reproducible output
    fb.save(out)


if __name__ == "__main__":
    main()
