"""Contact sheet: every picture at 2x with its file name, for review at a glance."""
from . import font
from .grid import Grid

SCALE = 2
MAX_W = 1304  # sheet width in pixels: two backgrounds side by side; wider strips wrap
BG = "K"


def _wrap(spec_grid, fw, fh):
    """Lays a long strip out in rows that fit the sheet, keeping whole frames."""
    per_row = max(1, (MAX_W // SCALE - 8) // (fw + 1))
    n = spec_grid.w // fw
    if n <= per_row or fw * n * SCALE <= MAX_W:
        return spec_grid
    rows = (n + per_row - 1) // per_row
    out = Grid.blank(per_row * (fw + 1), rows * (fh + 1))
    for i in range(n):
        out.blit(spec_grid.crop(i * fw, 0, fw, fh), (i % per_row) * (fw + 1), (i // per_row) * (fh + 1))
    return out


def build(pictures):
    """pictures: list of (label, Grid, frame_w, frame_h). Returns RGB rows."""
    from .palette import COLOURS
    blocks = []
    for label, g, fw, fh in pictures:
        blocks.append((label, _wrap(g, fw, fh)))
    # Shelf packing, in the given order.
    placed, x, y, shelf_h = [], 4, 4, 0
    for label, g in blocks:
        w = max(g.w * SCALE, font.width(label) + 2)
        h = g.h * SCALE + font.H + 4
        if x + w > MAX_W - 4 and x > 4:
            x, y, shelf_h = 4, y + shelf_h + 6, 0
        placed.append((label, g, x, y))
        x += w + 10
        shelf_h = max(shelf_h, h)
    total_h = y + shelf_h + 4
    bg = COLOURS[BG]
    checker = (COLOURS["x"], COLOURS["g"])
    img = [[bg] * MAX_W for _ in range(total_h)]
    for label, g, px, py in placed:
        text = font.render(label, ink="Y")
        for ty in range(text.h):
            for tx in range(text.w):
                if text.rows[ty][tx] != ".":
                    img[py + ty][px + tx] = COLOURS["Y"]
        oy = py + font.H + 3
        for gy in range(g.h):
            for gx in range(g.w):
                c = g.rows[gy][gx]
                for sy in range(SCALE):
                    for sx in range(SCALE):
                        X, Y = px + gx * SCALE + sx, oy + gy * SCALE + sy
                        if c == ".":
                            # Transparency shows as a soft checkerboard, not as magenta.
                            img[Y][X] = checker[((X // 4) + (Y // 4)) % 2]
                        else:
                            img[Y][X] = COLOURS[c]
    return MAX_W, total_h, img
