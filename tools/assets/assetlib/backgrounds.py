"""Parallax layers. Every layer is 320 wide and tiles seamlessly: skylines are
sums of sines with a whole number of periods across the width, and motifs that
cross the right edge wrap around to the left.

Layer heights are fixed by where the gameplay screen puts them; a layer drawn
later must be opaque wherever an earlier one ends above it (noted per layer).
"""
import math

from .grid import Grid, ImageSpec, load_defs

W = 320
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


class Rand:
    """Small fixed-seed generator so that every build scatters the same way."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.s / 4294967296.0

    def int(self, lo, hi):
        return lo + int(self.next() * (hi - lo + 1))


def profile_f(base, waves):
    """Height of the skyline at each x: base + sum of a * sin(k * x + phase)."""
    return [base + sum(a * math.sin(2 * math.pi * k * x / W + ph) for a, k, ph in waves) for x in range(W)]


def profile(base, waves):
    return [int(round(v)) for v in profile_f(base, waves)]


def stamp(g, motif, x, y):
    """Blits with horizontal wrap-around."""
    for my in range(motif.h):
        for mx in range(motif.w):
            c = motif.rows[my][mx]
            if c != ".":
                g.set((x + mx) % W, y + my, c)


def gradient(h, stops, band):
    """Vertical bands of colour with a 4x4 ordered dither across each boundary."""
    g = Grid.blank(W, h)
    for y in range(h):
        i = min(len(stops) - 1, y // band)
        t = (y % band) / band
        for x in range(W):
            c = stops[i]
            if i + 1 < len(stops) and t > 0.6 and (t - 0.6) / 0.4 * 16 > BAYER[y % 4][x % 4]:
                c = stops[i + 1]
            g.put(x, y, c)
    return g


def fill_below(g, prof, colour_at):
    for x in range(W):
        for y in range(max(0, prof[x]), g.h):
            g.put(x, y, colour_at(x, y, y - prof[x]))


def _spec(name, g, use):
    image = ImageSpec("backgrounds/%s.png" % name, W, g.h)
    image.resources.append(("trevok.backgrounds." + name, "image"))
    image.use = use
    image.frames.append((name, g))
    return image


# ---------------------------------------------------------------- overworld

def overworld():
    m = load_defs("motifs.txt")
    r = Rand(1701)
    layers = []

    sky = gradient(144, "12345", 26)
    for y in range(-9, 10):  # the sun, with a dithered halo
        for x in range(-9, 10):
            d = (x * x + y * y) ** 0.5
            if d <= 6.5:
                sky.put(170 + x, 26 + y, "Y" if d < 5.5 else "y")
            elif d <= 9 and BAYER[(26 + y) % 4][(170 + x) % 4] < 6:
                sky.put(170 + x, 26 + y, "5")
    layers.append(("overworld_background_1", sky, "sky; does not scroll"))

    l2 = Grid.blank(W, 48)  # y 48..96: clouds over far mountains
    for x, y, big in ((10, 2, 1), (96, 8, 0), (150, 0, 1), (230, 10, 0), (280, 3, 0)):
        stamp(l2, m["cloud_big" if big else "cloud_small"], x, y)
    waves = [(6, 3, 0.4), (4, 7, 1.9), (2, 13, 0.2)]
    mount, mount_f = profile(30, waves), profile_f(30, waves)

    def rock(x, y, d):
        if mount[x] < 24 and d < 26 - mount[x]:
            return "5" if d < 2 else "C"  # snow on the high peaks
        # Slopes rising to the right face away from the sun; the smooth profile keeps
        # the shadow in whole faces rather than single-pixel streaks.
        shaded = mount_f[(x + 2) % W] < mount_f[x - 2]
        return "7" if shaded and d > 1 else "6"
    fill_below(l2, mount, rock)
    layers.append(("overworld_background_2", l2, "clouds and far mountains"))

    def ridge(h, base, waves, top, body, dark, seed):
        g = Grid.blank(W, h)
        p = profile(base, waves)
        rr = Rand(seed)
        fill_below(g, p, lambda x, y, d: top if d == 0 else (dark if rr.next() < 0.06 else body))
        return g

    # y 75..88; the next layer covers its foot.
    layers.append(("overworld_background_3", ridge(13, 6, [(3, 2, 0.0), (2, 5, 2.0)], "6", "7", "6", 3),
                   "distant ridge"))
    # y 82..92: must be opaque from row 6 down (covers the ridge's foot at y 88).
    layers.append(("overworld_background_4", ridge(10, 3, [(2, 3, 1.0), (1, 9, 0.5)], "7", "8", "7", 4),
                   "far hills"))
    # y 88..100: opaque from row 4 (covers y 92).
    l5 = Grid.blank(W, 12)
    p5 = profile(2, [(1.5, 4, 0.3), (0.5, 11, 1.0)])
    fill_below(l5, p5, lambda x, y, d: "f" if d < 2 else "F")
    for i in range(40):
        stamp(l5, m["pine"].crop(0, 0, 9, 6).recolor({"F": "f"}), r.int(0, W - 1), p5[0] - 5 + r.int(0, 2))
    layers.append(("overworld_background_5", l5, "far woods"))
    # y 90..101
    l6 = Grid.blank(W, 11)
    fill_below(l6, [6] * W, lambda x, y, d: "F")
    for i in range(30):
        x = r.int(0, W - 1)
        stamp(l6, m["pine"].crop(0, 0, 9, 11), x, r.int(-4, 0))
    layers.append(("overworld_background_6", l6, "woods"))
    # y 91..105: the skyline of the near woods; opaque from row 10 (covers y 101).
    l7 = Grid.blank(W, 14)
    fill_below(l7, [10] * W, lambda x, y, d: "u")
    x = 0
    while x < W:
        t = m["round_tree"] if r.next() < 0.5 else m["pine_near"].recolor({"U": "u", "u": "h", "d": "U"})
        stamp(l7, t, x, 14 - t.h + r.int(0, 2))
        x += r.int(6, 12)
    layers.append(("overworld_background_7", l7, "near woods"))
    # y 105..133: fully opaque (the woods above end at 105): a lake mirroring the sky.
    lake = Grid.blank(W, 28)
    rl = Rand(77)
    for y in range(28):
        for x in range(W):
            c = "U" if y < 2 else ("u" if y < 3 and (x + y) % 2 else ("2" if y < 12 else "1"))
            if y >= 3 and BAYER[y % 4][x % 4] < 3 and y < 16:
                c = "3"
            lake.put(x, y, c)
    for i in range(60):  # shimmer streaks
        x, y, n = rl.int(0, W - 1), rl.int(4, 27), rl.int(3, 9)
        for k in range(n):
            lake.put((x + k) % W, y, "C" if y < 14 else "c")
    layers.append(("overworld_background_8", lake, "lake below the woods"))
    # y 124..148: meadow; opaque from row 9 (covers the lake's foot at 133).
    l9 = Grid.blank(W, 24)
    p9 = profile(4, [(2.5, 2, 0.7), (1.5, 5, 2.2)])
    rm = Rand(9)
    fill_below(l9, p9, lambda x, y, d: "L" if d == 0 else ("l" if d < 3 else ("D" if rm.next() > 0.08 else "l")))
    for i in range(25):
        x = rm.int(0, W - 1)
        stamp(l9, m["flower_fg"], x, p9[x] + rm.int(2, 8))
    layers.append(("overworld_background_9", l9, "meadow"))
    # y 132..156: foreground bushes, free above.
    l10 = Grid.blank(W, 24)
    p10 = profile(12, [(3, 3, 0.0), (2, 8, 1.1)])
    fill_below(l10, p10, lambda x, y, d: "D" if d < 2 else "d")
    x = 0
    while x < W:
        stamp(l10, m["bush_fg"], x, p10[x % W] - 5)
        x += rm.int(24, 48)
    layers.append(("overworld_background_10", l10, "foreground bushes"))
    return [_spec(n, g, "overworld parallax: " + u) for n, g, u in layers]


# ---------------------------------------------------------------- tower of doom

def tower():
    m = load_defs("motifs.txt")
    r = Rand(666)
    sky = gradient(144, "990jJ", 30)
    for i in range(70):
        x, y = r.int(0, W - 1), r.int(0, 100)
        sky.put(x, y, "w" if r.next() < 0.3 else ("V" if r.next() < 0.5 else "G"))
    for y in range(-10, 11):  # a pale moon
        for x in range(-10, 11):
            d = (x * x + y * y) ** 0.5
            if d <= 9:
                dx = ((x + 3) ** 2 + (y - 2) ** 2) ** 0.5
                sky.put(60 + x, 30 + y, "W" if dx < 3 or (x > 3 and y < -2) else "w")
    layers = [("tower_of_doom_background_1", sky, "night sky; does not scroll")]

    # y 10..152: distant spires with lit windows.
    l2 = Grid.blank(W, 142)
    base = profile(100, [(6, 2, 0.5), (4, 5, 1.3)])
    fill_below(l2, base, lambda x, y, d: "j")
    x = 0
    while x < W:
        t = m["far_tower"]
        top = base[x] - t.h * 2 - r.int(0, 40)
        big = Grid([("".join(c + c for c in row)) for row in t.rows for _ in (0, 1)])
        stamp(l2, big, x, top)
        for y in range(top + big.h, 142):
            for k in range(4, big.w - 4):
                l2.set((x + k) % W, y, "j")
        x += r.int(30, 60)
    layers.append(("tower_of_doom_background_2", l2, "distant spires"))

    # y 0..150: columns of the hall, with gaps for the spires behind.
    l3 = Grid.blank(W, 150)
    for c in range(0, W, 80):
        for y in range(150):
            for k in range(18):
                l3.put(c + k, y, "j" if k in (0, 17) else ("J" if k == 3 else "0"))
        for y in range(0, 150, 30):  # carved rings around the shafts
            for k in range(-2, 20):
                l3.put((c + k) % W, y, "J")
                l3.put((c + k) % W, y + 1, "j")
                l3.put((c + k) % W, y + 2, "0")
    layers.append(("tower_of_doom_background_3", l3, "pillars of the hall"))

    # y 40..144: a wall of tall arched openings.
    l4 = Grid.blank(W, 104)
    for y in range(104):
        for x in range(W):
            cx = x % 80 - 40
            ry = y - 40  # centre of the arch's round top
            d = (cx * cx + ry * ry) ** 0.5
            opening = abs(cx) < 30 and (ry > 0 or d < 30)
            if opening:
                continue
            rim = abs(cx) < 33 and (ry > 0 or d < 33)
            if rim:
                l4.put(x, y, "v" if (abs(cx) < 31 and (ry > 0 or d < 31)) else "p")
            else:
                brick = (y % 8 == 7) or ((x + (4 if (y // 8) % 2 else 0)) % 16 == 0)
                l4.put(x, y, "9" if brick else "p")
    layers.append(("tower_of_doom_background_4", l4, "wall of arches"))
    return [_spec(n, g, "tower parallax: " + u) for n, g, u in layers]


# ---------------------------------------------------------------- earth temple

def temple():
    r = Rand(4242)
    sky = gradient(144, "eEEte", 36)
    layers = [("earth_temple_background_1", sky, "warm cavern glow; does not scroll")]
    # y 40..160: distant carved pillars.
    l2 = Grid.blank(W, 120)
    for c in range(0, W, 40):
        w = 10 + (c // 40) % 3 * 2
        for y in range(120):
            for k in range(w):
                l2.put(c + k, y, "e" if k in (0, w - 1) else ("E" if (y // 10 + k) % 5 else "t"))
        for y in range(4):  # capital
            for k in range(-2, w + 2):
                l2.put((c + k) % W, y, "t" if y == 0 else ("E" if y < 3 else "e"))
    layers.append(("earth_temple_background_2", l2, "distant pillars"))
    # y 70..170: hanging roots and vines.
    l3 = Grid.blank(W, 100)
    for i in range(36):
        x, n = r.int(0, W - 1), r.int(20, 90)
        for y in range(n):
            xx = x + int(2 * math.sin(y / 7.0 + i))
            l3.set(xx % W, y, "d" if y % 5 else "D")
            if r.next() < 0.15:
                l3.set((xx + 1) % W, y, "l")
    layers.append(("earth_temple_background_3", l3, "hanging roots"))
    # y 90..230: rock formations in front.
    l4 = Grid.blank(W, 140)
    p = profile(30, [(10, 2, 0.4), (6, 5, 2.0), (3, 11, 0.9)])
    fill_below(l4, p, lambda x, y, d: "t" if d == 0 else ("E" if d < 3 else ("e" if (x * 7 + y * 3) % 23 else "E")))
    layers.append(("earth_temple_background_4", l4, "rock formations"))
    return [_spec(n, g, "earth temple parallax: " + u) for n, g, u in layers]


def images():
    return overworld() + tower() + temple()
