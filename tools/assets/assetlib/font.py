"""The 5 x 7 pixel font of labels, menu words and the contact sheet."""
import os

from .grid import Grid, ART_DIR

W, H = 5, 7


def _load():
    glyphs, cur = {}, None
    for line in open(os.path.join(ART_DIR, "fonts", "font5x7.txt")):
        s = line.rstrip("\n")
        if not s or s.startswith("#"):
            continue
        if s.startswith("= "):
            key = s[2:]
            cur = " " if key == "space" else key
            glyphs[cur] = []
        else:
            glyphs[cur].append(s)
    return glyphs


GLYPHS = _load()


def width(text, spacing=1):
    return len(text) * (W + spacing) - spacing if text else 0


def render(text, ink="w", spacing=1, scale=1):
    """The text as a Grid (upper case; unknown characters become '?')."""
    text = text.upper()
    out = Grid.blank(max(1, width(text, spacing)) * scale, H * scale)
    for i, ch in enumerate(text):
        rows = GLYPHS.get(ch, GLYPHS.get(ch.lower(), GLYPHS["?"]))
        for y, r in enumerate(rows):
            for x, c in enumerate(r):
                if c == "X":
                    for sy in range(scale):
                        for sx in range(scale):
                            out.set((i * (W + spacing) + x) * scale + sx, y * scale + sy, ink)
    return out
