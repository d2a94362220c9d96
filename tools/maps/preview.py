"""Pictures of the levels for their developers and players.

A level preview draws the three layers over a plain sky, each zone's
rectangle (yellow) inside the band the camera can show (cyan) with the
zone's number, teleporters (magenta, with the number of the zone they lead
to, a level's initial when they leave the level), items (green boxes),
enemies (red boxes), launchers' lanes (orange: the shots' row up to the wall
that stops them), the other entities (white crosses) and the player's start
(a white box). The world map sets every zone of every level side by side as
a small picture, numbered and titled, level by level.
"""
import os

import maplib
import world
from assetlib import font, palette, png

SKY = (96, 160, 216)
MASK = (255, 0, 255)
YELLOW, CYAN, MAGENTA = (255, 255, 0), (0, 255, 255), (255, 0, 255)
GREEN, RED, ORANGE, WHITE, BLACK = (0, 230, 0), (255, 40, 40), (255, 140, 0), (255, 255, 255), (0, 0, 0)
ITEMS = ("collectable_item",)
ENEMIES = ("damages_player", "projectile_launcher")


class Canvas:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.px = [[colour] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x, y, w, h, c):
        for i in range(x, x + w):
            self.put(i, y, c)
            self.put(i, y + h - 1, c)
        for j in range(y, y + h):
            self.put(x, j, c)
            self.put(x + w - 1, j, c)

    def cross(self, x, y, c):
        for d in range(-3, 4):
            self.put(x + d, y, c)
            self.put(x, y + d, c)

    def text(self, s, x, y, c, back=BLACK):
        g = font.render(s)
        for j in range(-1, g.h + 1):
            for i in range(-1, g.w + 1):
                self.put(x + i, y + j, back)
        for j in range(g.h):
            for i in range(g.w):
                if g.rows[j][i] != ".":
                    self.put(x + i, y + j, c)

    def blit(self, other, x, y, step=1):
        for j in range(0, other.h, step):
            for i in range(0, other.w, step):
                self.put(x + i // step, y + j // step, other.px[j][i])

    def png(self):
        return png.encode(self.w, self.h, self.px)


def draw_tiles(canvas, cells, strip_png):
    sw, sh, strip = png.read(strip_png)
    for layer in cells:
        for row, line in enumerate(layer):
            for column, v in enumerate(line):
                if v <= 0:
                    continue
                fx = (v - 1) * 16
                for j in range(16):
                    src = strip[j]
                    dst = canvas.px[row * 16 + j]
                    for i in range(16):
                        c = src[fx + i]
                        if c != MASK:
                            dst[column * 16 + i] = c


def lane(cells, table, x, y, direction):
    """(start, stop, row y) of a launcher's shots, probing layer 0 the way a
    flying shot does: the tile at its nose, walls by their facing side."""
    layer0 = cells[0]
    left = direction == "left"
    sx, sy = (x if left else x + 16), y + 6
    row = (sy + 5) // 16
    cx = sx
    while 0 < cx < len(layer0[0]) * 16:
        column = (cx - 1) // 16 if left else (cx + 11) // 16
        if not 0 <= column < len(layer0[0]):
            break
        v = layer0[row][column]
        f = table.flags(table.frames[v - 1]) if v > 0 else (0, 0, 0, 0)
        if f[3] if left else f[2]:
            break
        cx += -1 if left else 1
    return sx, cx, sy


def _number(v):
    return int(float(v))


def mark_entities(canvas, level, cells, table, entities, templates):
    numbers = {}
    for lv in [level]:
        for z in lv.zones:
            numbers[z.tag] = z.id
    for zone in level.zones:
        for e in entities.get(zone.tag, []):
            t = templates.get(e.template.lower(), {})
            comps = {c: dict(f) for c, f in t.items()}
            for c, f in e.components.items():
                comps.setdefault(c, {}).update(f)
            tele = comps.get("zone_teleporter")
            if tele:
                x, y, w, h = (_number(tele[k]) for k in ("x_pos", "y_pos", "width", "height"))
                canvas.rect(x, y, w, h, MAGENTA)
                target = tele.get("target_zone", "")
                label = str(numbers.get(target, target.split(".")[0][:1].upper() + target.split("_")[-1].lstrip("0")))
                canvas.text(label, x + 2, y + 2, MAGENTA)
                continue
            body = comps.get("render_body", {})
            x, y = _number(body.get("x_pos", 0)), _number(body.get("y_pos", 0))
            box = comps.get("collidable_body")
            colour = GREEN if any(c in comps for c in ITEMS) else RED if any(c in comps for c in ENEMIES) else None
            if "projectile_launcher" in comps:
                a, b, ly = lane(cells, table, x, y, comps["projectile_launcher"].get("direction", ""))
                for i in range(min(a, b), max(a, b) + 10):
                    canvas.put(i, ly + 2, ORANGE)
                    canvas.put(i, ly + 3, ORANGE)
            if colour and box:
                bx, by = _number(box.get("x_pos", x)), _number(box.get("y_pos", y))
                canvas.rect(bx, by, max(1, _number(box.get("width", 16))), max(1, _number(box.get("height", 16))), colour)
            elif colour:
                canvas.rect(x, y, 16, 16, colour)
            else:
                canvas.cross(x, y, WHITE)
    z, (col, row) = world.player_start(level)
    canvas.rect(col * 16 + 2, row * 16 + 2, 12, 12, WHITE)


def render(level, cells, strip_png, table, entities, templates):
    w, h = level.size()
    canvas = Canvas(w * 16, h * 16, SKY)
    draw_tiles(canvas, cells, strip_png)
    for zone in level.zones:
        x, y, zw, zh = zone.band()
        canvas.rect(x, y, zw, zh, CYAN)
        x, y, zw, zh = zone.rect()
        canvas.rect(x, y, zw, zh, YELLOW)
    mark_entities(canvas, level, cells, table, entities, templates)
    for zone in level.zones:
        x, y, _, _ = zone.rect()
        canvas.text(str(zone.id), x + 3, y + 3, YELLOW)
    return canvas.png()


def world_map(built, entities):
    """Every zone at a quarter of its size, level by level in rows, each
    numbered and titled, on the palette's darkest grey."""
    scale = 4
    back = palette.COLOURS["K"]
    rows = []
    for level, cells, table in built:
        w, h = level.size()
        full = Canvas(w * 16, h * 16, SKY)
        draw_tiles(full, cells, os.path.join(maplib.ROOT, "data", "resource_db", table.strip))
        thumbs = []
        for zone in level.zones:
            x, y, zw, zh = zone.band()
            part = Canvas(zw, zh, SKY)
            for j in range(zh):
                part.px[j] = full.px[y + j][x:x + zw]
            thumbs.append((zone, part))
        rows.append((level, thumbs))
    gap, label_h = 6, 11
    width = max(sum(p.w // scale + gap for _, p in thumbs) + gap for _, thumbs in rows)
    height = sum(label_h + max(p.h // scale for _, p in thumbs) + 2 * label_h + gap for _, thumbs in rows) + gap
    canvas = Canvas(width, height, back)
    y = gap
    for level, thumbs in rows:
        canvas.text(level.header["title"], gap, y, WHITE, back)
        y += label_h
        x = gap
        tallest = max(p.h // scale for _, p in thumbs)
        for zone, part in thumbs:
            w = part.w // scale
            canvas.blit(part, x, y, scale)
            canvas.rect(x - 1, y - 1, w + 2, part.h // scale + 2, WHITE)
            canvas.text(str(zone.id), x + 2, y + 2, YELLOW)
            title = zone.title or zone.short
            while title and font.width(title) > w:
                title = title[:-1]
            canvas.text(title, x, y + part.h // scale + 3, WHITE, back)
            x += w + gap
        y += tallest + 2 * label_h + gap
    return canvas.png()
