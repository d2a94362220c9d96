"""Arched doorways of 2 x 2 tiles, drawn from one shape so that every doorway
agrees in size: a ring of voussoirs on two jambs and a plinth, a dark opening
16 pixels wide and 24 high (room for the player), transparent outside.

Light comes from the top left, as on every other tile: edges facing up or
left are lit, those facing down or right are shaded.
"""
import math

from .grid import Grid

CX, CY = 15.5, 13.0   # centre of the ring (between columns 15 and 16)
INNER, OUTER = 8.0, 13.0
OUT, OPEN, STONE = 0, 1, 2


def _kind(x, y):
    dx, dy = x - CX, y + 0.5 - CY
    if y >= 29:
        return STONE if abs(dx) < 15 else OUT
    if dy >= 0:
        if abs(dx) < INNER:
            return OPEN
        band = 14 if CY <= y < CY + 2 else OUTER   # the impost juts out a pixel
        return STONE if abs(dx) < band else OUT
    r = math.hypot(dx, dy)
    return OPEN if r < INNER else (STONE if r < OUTER else OUT)


def _shape():
    return [[_kind(x, y) for x in range(32)] for y in range(32)]


def _course(x, y):
    """Joint lines: radial ones in the ring, level ones in the jambs."""
    dx, dy = x - CX, y + 0.5 - CY
    if dy < 0:
        # Eight voussoirs, the keystone centred on the top.
        u = (math.degrees(math.atan2(-dy, dx)) - 11.25) / 22.5
        return abs(u - round(u)) * 22.5 < 1.3 and math.hypot(dx, dy) > INNER + 0.8
    return y in (18, 23)


def doorway(hi, face, shade, joint, inside="k", key=None, growth=None):
    """The 32 x 32 doorway in the given stone colours. key: (colour, light) of
    the keystone's inlay, or None for plain stone; growth: a 32 x 32 grid of
    moss and grass laid over it, kept out of the opening."""
    s = _shape()
    at = lambda x, y: s[y][x] if 0 <= x < 32 and 0 <= y < 32 else OUT
    g = Grid.blank(32, 32)
    for y in range(32):
        for x in range(32):
            k = s[y][x]
            if k == OPEN:
                g.put(x, y, inside)
            elif k == STONE:
                # Outlined against the outside only: the dark opening is edge enough.
                if any(at(x + a, y + b) == OUT for a, b in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                    c = "k"
                elif _course(x, y):
                    c = joint
                elif at(x, y - 1) != STONE or at(x - 1, y) != STONE or _course(x, y - 1) or _course(x - 1, y):
                    c = hi
                elif at(x, y + 1) != STONE or at(x + 1, y) != STONE or _course(x, y + 1) or _course(x + 1, y):
                    c = shade
                else:
                    c = face
                g.put(x, y, c)
    if key is not None:
        colour, light = key
        for x, y in ((15, 1), (16, 1), (14, 2), (15, 2), (16, 2), (17, 2), (15, 3), (16, 3)):
            g.put(x, y, colour)
        g.put(15, 2, light)
    if growth is not None:
        for y in range(32):
            for x in range(32):
                if s[y][x] != OPEN:
                    g.set(x, y, growth.get(x, y))
    return g


def stairs(g, tread="x", riser="K"):
    """Steps rising to the right inside the opening, the upper ones lost in the dark."""
    for x in range(8, 24):
        step = (x - 8) // 3
        top = 26 - 3 * step
        for y in range(top, 29):
            g.put(x, y, (tread if step < 4 else riser) if y == top else riser)
    return g


def quarters(g):
    """tl, tr, bl, br tiles of a 32 x 32 picture."""
    return [g.crop(0, 0, 16, 16), g.crop(16, 0, 16, 16), g.crop(0, 16, 16, 16), g.crop(16, 16, 16, 16)]
