"""The rules of fair play every zone of the data tree keeps, checked by
check_maps.py content. Each judges what the game does with the zone, by the
game's own numbers:

  launchers   a launcher's line (where its bolt can hit the player, from
              its muzzle to the wall that stops the bolt) crosses no
              teleporter's area and no climb (a step the player climbs or
              a one-way floor he jumps up through), and wherever the bolt
              can hit him the camera shows the launcher;
  arrivals    no enemy can touch a player who arrives and walks on during
              his first second (on the way he went through a side exit,
              either way through a door or at a level's start), no item
              taken for good lies where he takes it before the screen has
              faded in (so that it is seen, and seen to go), and no
              arrival lies within a knock-back of a teleporter, taken on
              touch, that leads back where he came from;
  markers     a cell holding an item or an enemy shows what the cells on
              both sides of it show (the water of a pool);
  doorways    a teleporter taken with Up spans what the door, hole, arch or
              vine drawn for it shows of the way through (an arch's dark
              opening, not its stones; a cave mouth; the vine's stems), to
              the pixel and a pixel more on either side, and lies half the
              player's width to the left of it: Up works while the drawn
              ninja's middle is over it, whichever way he faces.
"""
import re
import struct

TILE = 16
FRAME_MS = 1000.0 / 60.0
# The camera shows 220 pixels; while it follows, the player's left edge
# stays in its dead zone, 86 to 118 pixels from the screen's left edge
# (FollowEntityCameraBehaviour's inner box for 16-pixel tiles).
SHOWN = 220
DEAD_ZONE = (86, 118)
# The ninja is drawn off his box's middle, up to a pixel toward the way he
# faces (tools/assets/art/player.txt: his body spans columns 4 to 12 facing
# right). A door taken with Up reaches this far past its way through on
# either side, so that Up works wherever the drawn ninja stands over it:
# against the box's middle alone, the last pixel of an opening on the far
# side of the way he faces would refuse him.
DRAWN_OFF_MIDDLE = 1
# The tiles drawn for a teleporter taken with Up: doors, holes, arches, vines.
DOORWAY_TILES = ("cave", "vine", "temple_arch_", "arch_", "door_")
# The 2 x 2 doorways, all drawn from one shape (tools/assets' arches).
ARCHED_TILES = ("temple_arch_", "arch_", "door_")
ENEMY = "damages_player"


def _f32(v):
    """The game's speeds are single-precision floats."""
    return struct.unpack("f", struct.pack("f", v))[0]


# Frames from a zone change's move until its fade in has cleared the screen:
# the fade out's hold (50 ms) and the fade in (250 ms).
FADE_IN_FRAMES = 18
MAX_RUN = 2.5625


def first_second_walk(frames=60):
    """Pixels a player starting from rest covers in 60 frames (or the given
    number) with a direction key held: walking at +0.037 a frame up to
    1.5625, then running at +0.0547 up to 2.5625."""
    speed = x = 0.0
    for _ in range(frames):
        speed = _f32(speed + (0.037 if speed < 1.5625 else 0.0547))
        speed = min(speed, 2.5625)
        x += speed
    return x


def knockback_reach():
    """Pixels a hit carries a player standing on flat ground with no key held:
    2.5 a frame away from the hit and 4 up, gravity 0.275 until he lands,
    then the run and the walk slow by 0.0547 a frame."""
    x, y, xs, ys = 2.5, -4.0, 2.5, _f32(-4.0)
    state = "air"
    while True:
        if state == "air":
            if y >= 0 and ys > 0:
                y, ys = 0.0, 0.0
                state = "run"
            else:
                ys = min(_f32(ys + 0.275), 4.0)
        elif state in ("run", "walk"):
            xs = _f32(xs - 0.0547)
            if state == "run" and xs < 1.5625:
                state = "walk"
            elif state == "walk" and xs <= 0:
                return x
        x += xs
        y += ys


PLAYER_WALK = first_second_walk()
KNOCKBACK = knockback_reach()


class Grid:
    """Layer cells and the tile set's flags of one level's map."""

    def __init__(self, w, h, layers, flags, frames):
        self.w, self.h, self.layers, self.flags, self.frames = w, h, layers, flags, frames

    def value(self, layer, col, row):
        if not (0 <= col < self.w and 0 <= row < self.h) or layer >= len(self.layers):
            return None
        return self.layers[layer][row * self.w + col]

    def tile(self, col, row):
        """(cup, cdown, cleft, cright) of the layer-0 tile as the game probes
        it (an empty cell reads as the first tile); None outside the map."""
        v = self.value(0, col, row)
        if v is None:
            return None
        return self.flags.get(max(v - 1, 0), (0, 0, 0, 0))

    def name(self, layer, col, row):
        v = self.value(layer, col, row)
        return self.frames[v - 1] if v and v - 1 < len(self.frames) else ""

    def carries(self, col, row):
        t = self.tile(col, row)
        return bool(t and t[0])

    def blocks(self, col, row):
        """Stops a player walking or jumping into it (a one-way floor does not)."""
        t = self.tile(col, row)
        return bool(t and (t[1] or t[2] or t[3]))


_DOORWAY_COLUMNS = {}


def doorway_columns(name):
    """The pixel columns (0 to 15) of a doorway tile through which the way
    leads, from the art itself: for an arched doorway those of its dark
    opening (the shape's OPEN pixels, 16 across its two tiles), for a cave
    mouth or a vine every column it draws on; none for another tile."""
    if not name.startswith(DOORWAY_TILES):
        return ()
    if not _DOORWAY_COLUMNS:
        from assetlib import arches, tiles
        shape = arches._shape()
        opening = [x for x in range(32) if any(row[x] == arches.OPEN for row in shape)]
        for picture in tiles.images():
            for frame, grid in picture.frames:
                if not frame.startswith(DOORWAY_TILES):
                    continue
                if frame.startswith(ARCHED_TILES):
                    half = 16 if frame.endswith(("_tr", "_br")) else 0
                    cols = tuple(x - half for x in opening if half <= x < half + 16)
                else:
                    cols = tuple(x for x in range(16) if any(grid.get(x, y) != "." for y in range(16)))
                _DOORWAY_COLUMNS[frame] = cols
    return _DOORWAY_COLUMNS.get(name, ())


def doorway_span(name_at, columns, rows):
    """(first, last + 1) x in map pixels of the way through the doorway tiles
    drawn in the given map columns and rows (name_at(layer, column, row) is
    the tile's name there, layers 0 and 1); None when none is drawn."""
    xs = [c * TILE + x for c in columns for r in rows for layer in (0, 1)
          for x in doorway_columns(name_at(layer, c, r))]
    return (min(xs), max(xs) + 1) if xs else None


def up_area(first, end, reach=DRAWN_OFF_MIDDLE):
    """(x, width) of a teleporter taken with Up over a way through drawn
    from x first to end: reach pixels more on either side, and half the
    player's width to the left, so that Up works while his middle is over
    it. The builder places the area by it and the check holds it to it."""
    return first - reach - TILE // 2, end - first + 2 * reach


def read_flags(xml_text):
    out = {}
    for m in re.finditer(r'<Tile id="(\d+)"([^>]*)/>', xml_text):
        attrs = dict(re.findall(r'(\w+)="([^"]*)"', m.group(2)))
        out[int(m.group(1))] = tuple(int(attrs.get(k, "0")) for k in ("cup", "cdown", "cleft", "cright"))
    return out


class Teleporter:
    def __init__(self, name, area, up, target, px, py):
        self.name, self.area, self.up, self.target, self.px, self.py = name, area, up, target, px, py


class Zone:
    """What the rules see of one zone: its rectangle, the level's grid, its
    entities (name, template, components), its teleporters and the points
    where players arrive in it (x, y, the zone they come from or None, what
    brings them)."""

    def __init__(self, level, tag, rect, grid, entities, efile):
        self.level, self.tag, self.rect, self.grid, self.entities, self.efile = (
            level, tag, rect, grid, entities, efile)
        self.teleporters = []
        self.arrivals = []

    @property
    def key(self):
        return (self.level, self.tag)

    def columns(self):
        x = int(self.rect[0]) // TILE
        return range(x, x + int(self.rect[2]) // TILE)

    def rows(self):
        y = int(self.rect[1]) // TILE
        return range(y, y + (int(self.rect[3]) + 72) // TILE)


def _num(fields, key, default=0.0):
    try:
        return float(fields.get(key, default))
    except ValueError:
        return default


def _overlap(a0, a1, b0, b1):
    """Closed ranges [a0, a1] and [b0, b1] meet."""
    return a0 <= b1 and b0 <= a1


# --- Launchers ------------------------------------------------------------------------

class Shot:
    """A launcher's bolt: speed, lifespan, whether walls stop it, its image size."""

    def __init__(self, vx, lifespan, ignores_tiles, w, h):
        self.vx, self.lifespan, self.ignores_tiles, self.w, self.h = vx, lifespan, ignores_tiles, w, h


def launcher_line(grid, lx, ly, left, shot):
    """(lowest, highest) x of the player's left edge at which the bolt can hit
    him, and the bolt's top and bottom y: the projectile system's frame step
    (move, stop at a wall in front, lifespan) with its hit rule (the player's
    top-left point inside the bolt's image)."""
    vx = -abs(shot.vx) if left else abs(shot.vx)
    x = lx if left else lx + TILE
    y = ly + 6
    lived, xs = 0.0, []
    while len(xs) < 3000:
        x += vx
        if not shot.ignores_tiles:
            col = int((x + 11) / TILE) if vx > 0 else int((x - 1) / TILE)
            t = grid.tile(col, int((y + 5) / TILE))
            if t and (t[2] if vx > 0 else t[3]):
                break
        if shot.lifespan != -1:
            lived += FRAME_MS
            if lived > shot.lifespan:
                break
        xs.append(x)
    if not xs:
        return None
    return min(xs), max(xs) + shot.w, y, y + shot.h


def _climbs(zone, lo, hi, y0, y1):
    """The climbs within the line: (column, row, what) of each step the player
    stands beside and each one-way floor he jumps up through from where the
    bolt can hit him standing."""
    g = zone.grid
    out = []
    for s in zone.rows():
        if not y0 <= s * TILE <= y1:
            continue  # the bolt passes over or under a player standing in this row
        for c in zone.columns():
            # A step, from a tile's run-up on either side of it.
            if g.carries(c, s) and not g.blocks(c, s - 1) and _overlap((c - 2) * TILE, (c + 2) * TILE, lo, hi):
                out.append((c, s, "a step"))
            for r in (s - 1, s - 2, s - 3):
                if g.carries(c, r) and not g.blocks(c, r) and _overlap(c * TILE - 15, c * TILE + 15, lo, hi):
                    out.append((c, r, "a floor to jump up through"))
                    break
    return out


def _shown(zone, lx, lo, hi):
    """The first left edge of the player in [lo, hi] at which the camera may
    not show the whole launcher at lx; None when it always does."""
    zx, zw = zone.rect[0], zone.rect[2]
    clamp = lambda c: max(zx, min(c, zx + zw - SHOWN))
    px = lo
    while px <= hi:
        left, right = clamp(px - DEAD_ZONE[1]), clamp(px - DEAD_ZONE[0])
        if right > lx or left + SHOWN < lx + TILE:
            return px
        px += 1
    return None


def check_launchers(problems, zone, shots):
    areas = [(t.name, t.area) for t in zone.teleporters]
    for name, template, comps in zone.entities:
        launcher, body = comps.get("projectile_launcher"), comps.get("render_body")
        if not launcher or not body:
            continue
        shot = shots.get(launcher.get("projectile_type", "").lower())
        if shot is None:
            problems.add(zone.efile, "%s fires %s, which is no projectile" % (name, launcher.get("projectile_type")))
            continue
        lx, ly = _num(body, "x_pos"), _num(body, "y_pos")
        line = launcher_line(zone.grid, lx, ly, launcher.get("direction") == "left", shot)
        if line is None:
            continue
        lo, hi, y0, y1 = line
        where = "%s: the line of its bolts (x %g to %g, y %g to %g)" % (name, lo, hi, y0, y1)
        for tname, (ax, ay, aw, ah) in areas:
            if _overlap(ax, ax + aw - 1, lo, hi) and _overlap(ay, ay + ah - 1, y0, y1):
                problems.add(zone.efile, "%s crosses the teleporter %s" % (where, tname))
        climbs = _climbs(zone, lo, hi, y0, y1)
        for what in sorted(set(w for _, _, w in climbs)):
            cells = ", ".join("(%d, %d)" % (c, r) for c, r, w in climbs if w == what)
            problems.add(zone.efile, "%s crosses %s, in map cells %s" % (where, what, cells))
        px = _shown(zone, lx, lo, hi)
        if px is not None:
            problems.add(zone.efile, "%s can hit the player at x %g, where the camera may not show it (at x %g)"
                         % (where, px, lx))


# --- Arrivals -------------------------------------------------------------------------

def swept_box(comps, points, frames=60):
    """(x0, y0, x1, y1): what an enemy's box covers during its first frames,
    following its path from the start as the path system moves it."""
    box = comps["collidable_body"]
    x, y = _num(box, "x_pos"), _num(box, "y_pos")
    w, h = _num(box, "width"), _num(box, "height")
    x0, y0, x1, y1 = x, y, x + w, y + h
    i, dx, dy = 0, 0.0, 0.0
    for _ in range(frames if points else 0):
        xs, ys, xd, yd = points[i]
        x, y = x + xs, y + ys
        dx, dy = dx + abs(xs), dy + abs(ys)
        x0, y0, x1, y1 = min(x0, x), min(y0, y), max(x1, x + w), max(y1, y + h)
        if (xd > 0 or yd > 0) and dx >= abs(xd) and dy >= abs(yd):
            i, dx, dy = (i + 1) % len(points), 0.0, 0.0
    return x0, y0, x1, y1


def _item_taken_unseen(problems, zone, ax, ay, via, heading):
    """Through a side exit the player may come on running; through a door or
    at a level's start he starts from rest."""
    seen = FADE_IN_FRAMES * MAX_RUN if heading else first_second_walk(FADE_IN_FRAMES)
    reach = (ax - (seen if heading <= 0 else 0), ax + TILE + (seen if heading >= 0 else 0))
    for name, template, comps in zone.entities:
        item, box = comps.get("collectable_item"), comps.get("collidable_body")
        if not item or not box or item.get("single_use") != "true":
            continue
        x, y, w, h = (_num(box, k) for k in ("x_pos", "y_pos", "width", "height"))
        if _overlap(x, x + w, reach[0], reach[1]) and y < ay + TILE and ay < y + h:
            problems.add(zone.efile, "%s lies where a player arriving at (%g, %g) through %s takes it before the "
                         "screen has faded in (%d px)" % (name, ax, ay, via, seen))


def check_arrivals(problems, zone, paths):
    for ax, ay, source, via, heading in zone.arrivals:
        _item_taken_unseen(problems, zone, ax, ay, via, heading)
        # Through a side exit the player comes on walking the way he went;
        # through a door or at a level's start he may go either way.
        reach = (ax - (PLAYER_WALK if heading <= 0 else 0), ax + TILE + (PLAYER_WALK if heading >= 0 else 0))
        for name, template, comps in zone.entities:
            if ENEMY not in comps or "collidable_body" not in comps:
                continue
            x0, y0, x1, y1 = swept_box(comps, paths.get(template, []))
            if _overlap(x0, x1, reach[0], reach[1]) and y0 < ay + TILE and ay < y1:
                problems.add(zone.efile, "%s can reach a player arriving at (%g, %g) through %s in his first second"
                             % (name, ax, ay, via))
        if source is None:
            continue
        for t in zone.teleporters:
            if t.up or t.target != source:
                continue
            tx, ty, tw, th = t.area
            if not (ty < ay + TILE and ay - 2 * TILE < ty + th):
                continue  # not in the rows a hit lifts him through
            gap = tx - ax if tx > ax else ax - (tx + tw) + 1
            if gap <= KNOCKBACK:
                problems.add(zone.efile, "a player arriving at (%g, %g) through %s is %g px from %s, which leads back: "
                             "a hit carries him %d px" % (ax, ay, via, gap, t.name, KNOCKBACK))


# --- Marker cells and doorways -----------------------------------------------------------

def check_marker_cells(problems, zone):
    g = zone.grid
    for name, template, comps in zone.entities:
        if not any(k in comps for k in ("collectable_item", ENEMY, "attackable")):
            continue
        box = comps.get("collidable_body") or comps.get("render_body")
        if box is None:
            continue
        c, r = int(_num(box, "x_pos") // TILE), int(_num(box, "y_pos") // TILE)
        for layer in (0, 2):
            left, right, here = g.value(layer, c - 1, r), g.value(layer, c + 1, r), g.value(layer, c, r)
            if left is not None and left == right and here != left:
                problems.add(zone.efile, "%s: its cell (%d, %d) shows %s on layer %d, the cells beside it %s"
                             % (name, c, r, g.name(layer, c, r) or "nothing", layer, g.name(layer, c - 1, r)))


def _drawn(g, col, row):
    return any(g.name(layer, col, row).startswith(DOORWAY_TILES) for layer in (0, 1))


def check_doorways(problems, zone, doors):
    """doors: name -> (x, width) of a door drawn by an entity for a
    teleporter (the final door's)."""
    g = zone.grid
    for t in zone.teleporters:
        if not t.up:
            continue
        ax, ay, aw, ah = t.area
        reach = DRAWN_OFF_MIDDLE
        if t.name in doors:
            dx, dw = doors[t.name]
            reach = 0  # Up works over the whole door drawn, frame and all
        else:
            rows = range(int(ay) // TILE, int(ay + ah - 1) // TILE + 1)
            cols = [c for c in range(int(ax) // TILE - 1, int(ax + aw) // TILE + 2)
                    if any(_drawn(g, c, r) for r in rows)]
            # The run of drawn columns under the area's middle.
            mid = int(ax + TILE // 2 + aw / 2) // TILE
            if not cols:
                problems.add(zone.efile, "%s is taken with Up, but no door, hole, arch or vine is drawn there" % t.name)
                continue
            first, end = doorway_span(g.name, _run(cols, mid), rows)
            dx, dw = first, end - first
        want = up_area(dx, dx + dw, reach)
        if (ax, aw) != want:
            problems.add(zone.efile, "%s covers x %g to %g; its door is drawn from x %g to %g, so Up works from x %g to %g"
                         % (t.name, ax, ax + aw, dx, dx + dw, want[0], want[0] + want[1]))


def _run(cols, mid):
    """The contiguous run of columns holding mid, or the one nearest to it."""
    runs, cur = [], [cols[0]]
    for c in cols[1:]:
        if c == cur[-1] + 1:
            cur.append(c)
        else:
            runs.append(cur)
            cur = [c]
    runs.append(cur)
    return min(runs, key=lambda r: 0 if r[0] <= mid <= r[-1] else min(abs(r[0] - mid), abs(r[-1] - mid)))
