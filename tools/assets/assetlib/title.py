"""Title logo, its animated bandana, the menu words and the two end pictures.

Big words are set in the bold letters of art/bigfont.txt, filled with a
vertical colour ramp and outlined; menu words use the small 5 x 7 font.
"""
import math
import os

from . import font
from .grid import Grid, ImageSpec, ART_DIR, load_defs


def _bigfont():
    glyphs, cur = {}, None
    for line in open(os.path.join(ART_DIR, "fonts", "bigfont.txt")):
        s = line.rstrip("\n")
        if not s or s.startswith("#"):
            continue
        if s.startswith("= "):
            cur = " " if s[2:] == "space" else s[2:]
            glyphs[cur] = []
        else:
            glyphs[cur].append(s)
    return glyphs


BIG = _bigfont()


def word(text, ramp, scale=2, gap=1, outline="k", shadow="r"):
    """The word in big letters: each letter filled with the ramp, outlined, with a drop shadow."""
    widths = [len(BIG[c][0]) * scale for c in text]
    h = 11 * scale
    g = Grid.blank(sum(widths) + (gap + 2) * len(text) + 2, h + 4)
    x = 0
    for c, w in zip(text, widths):
        # One pixel of margin around the letter so that its outline fits.
        fill = Grid.blank(w + 2, h + 2)
        for gy, row in enumerate(BIG[c]):
            colour = None
            for gx, ch in enumerate(row):
                if ch == "X":
                    for sy in range(scale):
                        y = gy * scale + sy
                        colour = ramp[min(len(ramp) - 1, y * len(ramp) // h)]
                        for sx in range(scale):
                            fill.put(1 + gx * scale + sx, 1 + y, colour)
        shade = fill.recolor({c2: shadow for c2 in ramp}).outline(shadow)
        g.blit(shade, x + 1, 1)
        g.blit(fill.outline(outline), x, 0)
        x += w + 2 + gap
    return g.crop(0, 0, x - gap + 1, h + 4)


def logo():
    head = load_defs("title.txt")["head"]
    big_head = Grid(["".join(c + c for c in r) for r in head.rows for _ in (0, 1)])
    text = word("KESTRIX", "YyyoR", scale=2, gap=-1)
    w = max(124, text.w)
    g = Grid.blank(w, 60)
    # The knot sits at (85, 10): the bandana sprite is drawn at (85, 9) over the logo.
    g.blit(big_head, 85 - 32, 0)
    g.blit(text, (w - text.w) // 2, 32)
    image = ImageSpec("title/logo.png", g.w, g.h)
    image.resources.append(("trevok.title.logo", "image"))
    image.use = "title logo at (48, 16); the bandana tails are drawn over it at (85, 9)"
    image.frames.append(("logo", g))
    return image


def bandana():
    """Two headband tails streaming right, a travelling wave over four frames."""
    image = ImageSpec("title/bandana.png", 26, 14)
    image.resources.append(("trevok.title.bandana", "imagestrip"))
    image.anims.append(("trevok.title.bandana_anim", {"frame_time": "110", "loop": "forever"},
                       [("default", "0,1,2,3")]))
    image.use = "fluttering headband tails of the logo, at (133, 25)"
    for f in range(4):
        g = Grid.blank(26, 14)
        phase = f * math.pi / 2
        for tail, (y0, length, amp, thick) in enumerate(((3.0, 24, 1.6, 2.6), (6.5, 18, 1.3, 2.2))):
            for x in range(length):
                t = x / length
                y = y0 + tail * t * 3 + amp * t * math.sin(x * 0.55 - phase - tail)
                half = thick * (1 - 0.6 * t) / 2
                for yy in range(14):
                    if abs(yy + 0.5 - y) <= half + 0.01:
                        g.put(x, yy, "R" if yy + 0.5 < y else "r")
        g = g.outline("k")
        image.frames.append(("flap%d" % f, g))
    return image


def buttons():
    image = ImageSpec("title/buttons_small.png", 70, 12)
    image.resources.append(("trevok.title.buttons.small", "imagestrip"))
    image.use = "menu entries: start 0/1, continue 2/3, credits 4/5, exit 6/7 (plain/highlighted)"
    for label in ("START", "CONTINUE", "CREDITS", "EXIT"):
        for lit in (False, True):
            g = Grid.blank(70, 12)
            body, top, low, ink, shade = ("R", "q", "r", "Y", "r") if lit else ("E", "t", "e", "T", "e")
            for y in range(12):
                for x in range(70):
                    edge = y in (0, 11) or x in (0, 69)
                    corner = (x in (0, 69)) and (y in (0, 11))
                    if corner:
                        continue
                    g.put(x, y, "k" if edge else (top if y == 1 else (low if y == 10 else body)))
            text = font.render(label, ink=ink)
            tx = (70 - text.w) // 2
            g.blit(text.recolor({ink: shade}), tx + 1, 3)
            g.blit(text, tx, 2)
            if lit:  # small shuriken marks either side of the word
                for cx in (5, 64):
                    for dx, dy in ((0, 0), (-1, 0), (1, 0), (0, -1), (0, 1)):
                        g.put(cx + dx, 5 + dy, "w" if (dx, dy) == (0, 0) else "W")
            image.frames.append(("%s_%s" % (label.lower(), "lit" if lit else "plain"), g))
    return image


def game_over():
    a = word("GAME", "qRRr", shadow="p")
    b = word("OVER", "qRRr", shadow="p")
    g = Grid.blank(102, a.h + b.h + 3)
    g.blit(a, (102 - a.w) // 2, 0)
    g.blit(b, (102 - b.w) // 2, a.h + 3)
    image = ImageSpec("ui/game_over.png", g.w, g.h)
    image.resources.append(("trevok.ui.game_over", "image"))
    image.use = "game-over overlay picture at (59, 24)"
    image.frames.append(("game_over", g))
    return image


def you_won():
    text = word("YOU WON!", "YyyoE", shadow="e")
    g = Grid.blank(150, 40)
    g.blit(text, (150 - text.w) // 2, 8)
    image = ImageSpec("ui/you_won.png", 150, 40)
    image.resources.append(("trevok.ui.you_won", "image"))
    image.use = "victory overlay picture at (35, 10)"
    spark = Grid(["..w..", "..Y..", "wYwYw", "..Y..", "..w.."])
    for x, y in ((2, 4), (143, 6), (8, 30), (138, 31), (74, 0)):
        g.blit(spark, x, y)
    image.frames.append(("you_won", g))
    return image


def images():
    return [logo(), bandana(), buttons(), game_over(), you_won()]
