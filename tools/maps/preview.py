"""A level's preview picture: the three layers over a plain sky, each zone's
rectangle (yellow) and camera band (cyan), teleporter areas (magenta),
spawn points (red) and each launcher's lane (orange: the shots' row, from the
muzzle to the wall that stops them), read from the level's instance files."""
import os

import maplib
from assetlib import png

SKY = (96, 160, 216)
MASK = (255, 0, 255)


def _rect(px, w, h, x, y, rw, rh, colour):
    for i in range(x, x + rw):
        for j in (y, y + rh - 1):
            if 0 <= i < w and 0 <= j < h:
                px[j][i] = colour
    for j in range(y, y + rh):
        for i in (x, x + rw - 1):
            if 0 <= i < w and 0 <= j < h:
                px[j][i] = colour


def _cross(px, w, h, x, y, colour):
    for d in range(-3, 4):
        for i, j in ((x + d, y), (x, y + d)):
            if 0 <= i < w and 0 <= j < h:
                px[j][i] = colour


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


def render(level, cells, strip_png, zones_path, table=None):
    sw, sh, strip = png.read(strip_png)
    w, h = level.width * 16, level.height * 16
    px = [[SKY] * w for _ in range(h)]
    for layer in cells:
        for row in range(level.height):
            for column in range(level.width):
                v = layer[row][column]
                if v <= 0:
                    continue
                fx = (v - 1) * 16
                for j in range(16):
                    src = strip[j]
                    dst = px[row * 16 + j]
                    for i in range(16):
                        c = src[fx + i]
                        if c != MASK:
                            dst[column * 16 + i] = c
    base = os.path.dirname(zones_path)
    files = [zones_path]
    for ident, fields, children in maplib.vask_groups(open(zones_path).read()):
        zone = maplib.component((ident, fields, children), "zone")
        if zone:
            x, y, zw, zh = (int(zone.get(k, "0")) for k in ("x_pos", "y_pos", "width", "height"))
            _rect(px, w, h, x, y, zw, zh + 72, (0, 255, 255))
            _rect(px, w, h, x, y, zw, zh, (255, 255, 0))
            if zone.get("entities_file"):
                files.append(os.path.join(os.path.dirname(base), zone["entities_file"]))
    for path in files:
        if not os.path.exists(path):
            continue
        for entity in maplib.vask_groups(open(path).read()):
            tele = maplib.component(entity, "zone_teleporter")
            if tele:
                _rect(px, w, h, int(tele.get("x_pos", "0")), int(tele.get("y_pos", "0")),
                      max(1, int(tele.get("width", "1"))), max(1, int(tele.get("height", "1"))), (255, 0, 255))
            body = maplib.component(entity, "render_body")
            launcher = maplib.component(entity, "projectile_launcher")
            if table and body and launcher is not None:
                a, b, ly = lane(cells, table, int(float(body.get("x_pos", "0"))),
                                int(float(body.get("y_pos", "0"))), launcher.get("direction", ""))
                for i in range(min(a, b), max(a, b) + 10):
                    for j in (ly + 2, ly + 3):
                        if 0 <= i < w and 0 <= j < h:
                            px[j][i] = (255, 140, 0)
            if body and "x_pos" in body:
                _cross(px, w, h, int(float(body["x_pos"])), int(float(body.get("y_pos", "0"))), (255, 0, 0))
    return png.encode(w, h, px)
