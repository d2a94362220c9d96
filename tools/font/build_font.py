#!/usr/bin/python3
"""Builds the game's pixel font small-font.ttf from glyphs.txt.

Each font pixel is a square of 128 font units and the em is nine pixels
(1152 units), so at a size of 9 pixels every font pixel lands on exactly
one screen pixel and a 1-bit rasteriser draws the bitmaps unchanged.

    /usr/bin/python3 tools/font/build_font.py [--preview out.png]

writes gfx/fonts/small-font.ttf; --preview also renders the font at
9 pixels into a PNG (enlarged) to look at.
"""

import argparse
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PIXEL = 128
ROWS = 9
ABOVE = 7  # rows standing on the baseline
UNITS_PER_EM = PIXEL * ROWS


def read_glyphs(path):
    """Returns [(character, rows)] in file order, checking every glyph."""
    glyphs = []
    current = None
    with open(path, encoding="ascii") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line or line.startswith("#") and current is None:
                continue
            if line.startswith("glyph "):
                name = line[6:]
                char = " " if name == "space" else name
                if len(char) != 1:
                    sys.exit(f"{path}:{number}: one character expected, got {name!r}")
                current = (char, [])
                glyphs.append(current)
                continue
            if current is None:
                sys.exit(f"{path}:{number}: row outside a glyph")
            if set(line) - {"#", "."}:
                sys.exit(f"{path}:{number}: rows hold only '#' and '.'")
            current[1].append(line)
            if len(current[1]) == ROWS:
                current = None
    seen = set()
    for char, rows in glyphs:
        if len(rows) != ROWS or len({len(r) for r in rows}) != 1:
            sys.exit(f"glyph {char!r}: {ROWS} rows of one width expected")
        if char in seen:
            sys.exit(f"glyph {char!r} given twice")
        seen.add(char)
    return glyphs


def outline(rows):
    """One clockwise rectangle per horizontal run of pixels."""
    pen = TTGlyphPen(None)
    for r, row in enumerate(rows):
        top = (ABOVE - r) * PIXEL
        bottom = top - PIXEL
        x = 0
        while x < len(row):
            if row[x] != "#":
                x += 1
                continue
            start = x
            while x < len(row) and row[x] == "#":
                x += 1
            left, right = start * PIXEL, x * PIXEL
            pen.moveTo((left, bottom))
            pen.lineTo((left, top))
            pen.lineTo((right, top))
            pen.lineTo((right, bottom))
            pen.closePath()
    return pen.glyph()


def glyph_name(char):
    return "uni%04X" % ord(char)


def build(glyphs, out_path):
    order = [".notdef"] + [glyph_name(c) for c, _ in glyphs]
    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({ord(c): glyph_name(c) for c, _ in glyphs})
    shapes = {".notdef": TTGlyphPen(None).glyph()}
    metrics = {".notdef": (4 * PIXEL, 0)}
    for char, rows in glyphs:
        shapes[glyph_name(char)] = outline(rows)
        metrics[glyph_name(char)] = ((len(rows[0]) + 1) * PIXEL, 0)
    fb.setupGlyf(shapes)
    for name, (advance, _) in list(metrics.items()):
        g = fb.font["glyf"][name]
        metrics[name] = (advance, getattr(g, "xMin", 0) if g.numberOfContours else 0)
    fb.setupHorizontalMetrics(metrics)
    ascent, descent = ABOVE * PIXEL, (ROWS - ABOVE) * PIXEL
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent)
    fb.setupNameTable({"familyName": "Kestrix Small", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0,
                usWinAscent=ascent, usWinDescent=descent, fsType=0)
    fb.setupPost()
    fb.font["head"].flags |= 1 << 3  # integer scaling keeps pixels whole
    fb.save(out_path)


def preview(font_path, png_path):
    from PIL import Image, ImageDraw, ImageFont

    font = ImageFont.truetype(font_path, 9)
    lines = ["".join(chr(c) for c in range(32, 64)),
             "".join(chr(c) for c in range(64, 96)),
             "".join(chr(c) for c in range(96, 127)),
             "Press SPACE to start - Level 1: The Overworld",
             "Enemies defeated: 12   Artifacts 3/4   (x=16, y=-2)"]
    image = Image.new("RGB", (220, 144), (20, 24, 48))
    draw = ImageDraw.Draw(image)
    draw.fontmode = "1"
    for i, text in enumerate(lines):
        draw.text((2, 2 + i * 11), text, font=font, fill=(255, 255, 255))
    image.resize((880, 576), Image.NEAREST).save(png_path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", help="also write a PNG showing the font at 9 pixels")
    parser.add_argument("--out", default=os.path.join(ROOT, "gfx", "fonts", "small-font.ttf"))
    args = parser.parse_args()
    glyphs = read_glyphs(os.path.join(HERE, "glyphs.txt"))
    build(glyphs, args.out)
    print(f"{args.out}: {len(glyphs)} glyphs, {os.path.getsize(args.out)} bytes")
    if args.preview:
        preview(args.out, args.preview)


if __name__ == "__main__":
    main()
