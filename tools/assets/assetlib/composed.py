"""Pictures put together in code from drawn grids: the door, backgrounds, logo, menu words."""
from .grid import Grid, ImageSpec, load_defs


def _brick(x, y):
    """Stone courses of 4-pixel rows, blocks 8 wide, every other course offset by 4."""
    row, col = y // 4, (x + (4 if (y // 4) % 2 else 0)) // 8
    lx, ly = (x + (4 if row % 2 else 0)) % 8, y % 4
    if ly == 3 or lx == 7:
        return "a"
    if ly == 0 or lx == 0:
        return "z"
    return "A" if (row * 3 + col) % 4 else "G"


def _portal(x, y, cx=15.5, cy=18.0):
    # Rings around the centre, twisted by the row so that the glow swirls.
    d = ((x - cx) ** 2 + ((y - cy) * 0.8) ** 2) ** 0.5 + (y % 3) * 0.4
    return "9pPvPp9"[int(d) % 7] if d < 12 else "9"


def door():
    defs = load_defs("door.txt")
    panel_l = defs["panel_l"]
    panel_r = panel_l.flip().recolor({"L": "c", "l": "C", "D": "B", "d": "b", "q": "w", "R": "C", "r": "c"})
    frame = Grid.blank(32, 32)
    for y in range(32):
        for x in range(32):
            inside = 6 <= x < 26 and y >= 6
            arch_cut = y < 2 and (x < 2 + (1 - y) * 2 or x >= 30 - (1 - y) * 2)
            if not inside and not arch_cut:
                frame.put(x, y, _brick(x, y))
    # Outline around the stone and along the opening.
    edge = Grid.blank(32, 32)
    for y in range(32):
        for x in range(32):
            if frame.get(x, y) != "." and (x in (0, 31) or y == 0 or frame.get(x, y - 1) == "."
                                           or frame.get(x - 1, y) == "." or frame.get(x + 1, y) == "."):
                edge.put(x, y, "k")
    for x in range(6, 26):
        edge.put(x, 5, "k")
    frame.blit(edge, 0, 0)
    # Keystone with the four seals in a row.
    for i, c in enumerate("DRbw"):
        frame.put(12 + i * 2, 2, c)
        frame.put(12 + i * 2, 3, c)
    image = ImageSpec("entities/final_zone_door.png", 32, 32)
    image.resources.append(("trevok.entities.final_zone_door", "imagestrip"))
    image.anims.append(("trevok.entities.final_zone_door.open", {"frame_time": "120", "loop": "1"},
                       [("default", "0,1,2,3,4,5")]))
    image.anims.append(("trevok.entities.final_zone_door.closed", {"frame_time": "1000", "loop": "1"},
                       [("default", "0")]))
    image.use = "door of the overworld start zone: closed frame 0, opens over frames 0-5"
    for i in range(6):
        d = i * 2
        f = frame.copy()
        for y in range(6, 32):
            for x in range(6, 26):
                f.put(x, y, _portal(x, y) if i else "9")
        panels = Grid.blank(32, 32)
        panels.blit(panel_l, 6 - d, 6)
        panels.blit(panel_r, 16 + d, 6)
        for y in range(6, 32):
            for x in range(6, 26):
                if panels.get(x, y) != ".":
                    f.put(x, y, panels.get(x, y))
        image.frames.append(("open%d" % i, f))
    return image


def images():
    from . import tiles, backgrounds, title
    return [door()] + tiles.images() + backgrounds.images() + title.images()
