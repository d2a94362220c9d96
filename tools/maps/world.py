"""Level sources: a level is a set of rooms, one a zone, each drawn where it
lies in the level's map, with the entities and teleporters marked in it.

A level source (levels/<level>.txt) holds, after comment lines that start
with "#" (anywhere but in the legend):

  a header of `key value` lines: level, title, music, map, tileset, image,
  background (resource names), dir (the folder under data/resource_db/levels/
  of its zones file and entity files), strip (the tile strip), fill (the
  legend character the map is filled with around the rooms);

  a legend up to its first blank line: `<char> <layer 0> [<layer 1> [<layer 2>]]`, each a tile name of
  the strip, `empty`, or `-` for nothing on that layer. A cell holding a
  marker shows the tile of both sides of it in its row, or `under` (below)
  where they differ;

  templates: `mark <char> <template> [options]` lines before the first zone
  apply to every zone of the level;

  zones:
    zone <short name> [title...]        tag and name <dir>.<short>, entity file <dir>/<short>.vask
    about <text>                        a comment at the top of the entity file
    at <column> <row>                   the room's top-left cell in the map
    under <char>                        what a cell holding a marker shows when
                                        its row differs on its two sides ('.'
                                        when not given); else it shows the
                                        tile of both sides
    player <char>                       the player's start (the level's start zone only)
    mark <char> <template> [options]    an entity at each cell of <char>
    exit <char> <target> <arrival> [up] a teleporter over the cells of <char> (a
                                        rectangle) to the zone <target> (short name,
                                        or <dir>/<short> of another level), the player
                                        placed at the cell of <arrival> there; `up`:
                                        taken with Up held, its area as wide as
                                        the way through the door, hole, arch or
                                        vine drawn in its cells (an arch's
                                        opening, not its stones) and half the
                                        player's width left of it (Up works
                                        while his middle is over it); a side
                                        exit's area reaches 4 px past its cells
    arrive <char>                       a cell where teleporters put the player
    cells <char>                        cells that only options name (below)
    rows ... end                        the room's cells, one character each
    marks ... end                       optional: markers over the rows without
                                        replacing the tiles under them ('.' = none)

  Entity options: name=<tag>, dx=<px> and dy=<px> (from the cell's top-left),
  bx=<px> and by=<px> (the collidable body from the render body), and
  <component>.<field>=<value> (quote values with spaces). In a value,
  {<char>.col}, {<char>.row} and {<char>.len} are the map column and row of
  the first cell of a marker of the zone and its number of cells, and
  {tile:<name>} the map value of a tile of the strip, for scripts that
  change the map.

A room is the zone's whole visible area: the camera shows 220 x 144 pixels
and is bounded by the zone's rectangle, which spans the room's width and its
height less the 72 pixels the camera shows below the rectangle's bottom.
"""
import copy
import os
import re
import shlex

import maplib
import zone_rules
from maplib import SourceError

CAMERA_BELOW = 72  # the camera shows this much below a zone's rectangle
TILE = 16
RIGHT_MARGIN = 6   # columns of fill right of a room, keeping the rooms apart
EDGE_MARGIN = 1    # rows of fill above and below, columns left of a room
EXIT_REACH = 4     # px a teleporter's area reaches past its cells, left and right


class Marker:
    def __init__(self, kind, char, line, **kw):
        self.kind, self.char, self.line = kind, char, line
        self.template = kw.get("template", "")
        self.options = kw.get("options", {})
        self.target = kw.get("target", "")
        self.arrival = kw.get("arrival", "")
        self.up = kw.get("up", False)
        self.cells = []  # (column, row) in the map


class Zone:
    def __init__(self, level, short, title, line):
        self.level, self.short, self.title, self.line = level, short, title, line
        self.about = []
        self.at = None
        self.markers = {}
        self.rows = []    # (line, text)
        self.marks = []   # (line, text)
        self.under = "."  # what a cell holding a marker shows
        self.id = 0

    @property
    def tag(self):
        return "%s.%s" % (self.level.dir, self.short)

    @property
    def entities_file(self):
        return "%s/%s.vask" % (self.level.dir, self.short)

    @property
    def width(self):
        return len(self.rows[0][1]) if self.rows else 0

    @property
    def height(self):
        return len(self.rows)

    def rect(self):
        """(x, y, width, height) of the zone's rectangle in map pixels."""
        col, row = self.at
        return col * TILE, row * TILE, self.width * TILE, self.height * TILE - CAMERA_BELOW

    def band(self):
        """The area the camera can show: the rectangle and the 72 px below it."""
        col, row = self.at
        return col * TILE, row * TILE, self.width * TILE, self.height * TILE


def _surroundings(row, c, markers, values, under):
    """What a cell holding a marker shows: the tile on both sides of it in its
    row (water in a pool, the back wall in a cave), the nearest cells that
    hold no marker; `under` where the two sides differ."""
    def nearest(step):
        i = c + step
        while 0 <= i < len(row) and row[i] in markers and row[i] not in values:
            i += step
        return row[i] if 0 <= i < len(row) else None
    left, right = nearest(-1), nearest(1)
    return left if left is not None and left == right and left in values else under


def _options(words, path, line):
    out = {}
    for w in words:
        key, eq, value = w.partition("=")
        if not eq:
            raise SourceError(path, line, 1, "an option is key=value, not " + w)
        out[key] = value
    return out


class Level:
    HEADER_KEYS = ("level", "title", "music", "map", "tileset", "image", "background", "dir", "strip",
                   "fill", "start_zone")

    def __init__(self, path):
        self.path = path
        self.header = {}
        self.legend = {}   # char -> ((l0, l1, l2) names, line)
        self.marks = {}    # char -> Marker, for every zone
        self.zones = []
        self._read()
        self.dir = self.header.get("dir", "")
        self.name = self.header.get("level", "")

    def _read(self):
        section, zone, block = "header", None, None
        for number, raw in enumerate(open(self.path), 1):
            line = raw.rstrip("\n")
            if block is not None:
                if line.strip() == "end":
                    block = None
                else:
                    block.append((number, line))
                continue
            stripped = line.strip()
            if not stripped:
                if section == "legend":
                    section = "marks"  # the legend ends at its first blank line
                continue
            # A comment line starts with "#", except in the legend, where "#"
            # may be the character a line gives.
            if stripped.startswith("#") and section != "legend":
                continue
            word, _, rest = stripped.partition(" ")
            rest = rest.strip()
            if word == "legend":
                section = "legend"
            elif word == "zone":
                section = "zone"
                short, _, title = rest.partition(" ")
                zone = Zone(self, short, title.strip(), number)
                self.zones.append(zone)
            elif word == "mark":
                parts = shlex.split(rest)
                if len(parts) < 2 or len(parts[0]) != 1:
                    raise SourceError(self.path, number, 1, "mark <char> <template> [options]")
                m = Marker("entity", parts[0], number, template=parts[1],
                           options=_options(parts[2:], self.path, number))
                (zone.markers if zone else self.marks)[parts[0]] = m
            elif section == "header":
                if word not in self.HEADER_KEYS:
                    raise SourceError(self.path, number, 1, "unknown header key " + word)
                self.header[word] = rest
            elif section == "legend":
                names = rest.split()
                if len(word) != 1 or not 1 <= len(names) <= 3:
                    raise SourceError(self.path, number, 1, "a legend line is a character and one to three tile names")
                self.legend[word] = ((names + ["-", "-"])[:3], number)
            elif section == "zone":
                self._zone_line(zone, word, rest, number, line)
                if word in ("rows", "marks"):
                    block = zone.rows if word == "rows" else zone.marks
            else:
                raise SourceError(self.path, number, 1, "unexpected line " + word)

    def _zone_line(self, zone, word, rest, number, line):
        parts = rest.split()
        if word == "about":
            zone.about.append(rest)
        elif word == "at":
            zone.at = (int(parts[0]), int(parts[1]))
        elif word == "under":
            zone.under = parts[0]
        elif word in ("player", "arrive", "cells"):
            zone.markers[parts[0]] = Marker(word, parts[0], number)
        elif word == "exit":
            if len(parts) not in (3, 4) or (len(parts) == 4 and parts[3] != "up"):
                raise SourceError(self.path, number, 1, "exit <char> <target> <arrival> [up]")
            zone.markers[parts[0]] = Marker("exit", parts[0], number, target=parts[1], arrival=parts[2],
                                            up=len(parts) == 4)
        elif word not in ("rows", "marks"):
            raise SourceError(self.path, number, 1, "unknown zone line " + word)

    # --- The map ----------------------------------------------------------------------

    def size(self):
        w = max(z.at[0] + z.width for z in self.zones) + RIGHT_MARGIN
        h = max(z.at[1] + z.height for z in self.zones) + EDGE_MARGIN
        return w, h

    def _values(self, frames):
        values = {}
        for ch, (names, number) in self.legend.items():
            vs = []
            for i, name in enumerate(names):
                if name == "-":
                    vs.append(None)
                elif name == "empty":
                    vs.append(0)
                elif name in frames:
                    vs.append(frames.index(name) + 1)
                else:
                    raise SourceError(self.path, number, 3, "unknown tile " + name)
            values[ch] = vs
        return values

    def build(self, frames):
        """Lays the rooms into the map: [layer][row][column] -> map value. Also
        finds every marker's cells."""
        for z in self.zones:
            if z.at is None:
                raise SourceError(self.path, z.line, 1, "zone %s has no `at`" % z.short)
            if not z.rows:
                raise SourceError(self.path, z.line, 1, "zone %s has no rows" % z.short)
            for number, row in z.rows:
                if len(row) != z.width:
                    raise SourceError(self.path, number, min(len(row), z.width) + 1,
                                      "a row has %d cells, not %d" % (len(row), z.width))
            if z.marks and (len(z.marks) != z.height or any(len(r) != z.width for _, r in z.marks)):
                raise SourceError(self.path, z.marks[0][0], 1, "the marks of zone %s are not the size of its rows" % z.short)
        values = self._values(frames)
        if self.header.get("fill") not in values:
            raise SourceError(self.path, 1, 1, "the fill character is not in the legend")
        width, height = self.size()
        fill = values[self.header["fill"]]
        cells = [[[fill[layer] or 0] * width for _ in range(height)] for layer in range(3)]
        owner = [[None] * width for _ in range(height)]
        for z in self.zones:
            # The level's markers are each zone's own: their cells differ.
            markers = {ch: copy.copy(m) for ch, m in self.marks.items()}
            markers.update(z.markers)
            for m in markers.values():
                m.cells = []
            z.markers_all = markers
            col0, row0 = z.at
            for r, (number, row) in enumerate(z.rows):
                for c, ch in enumerate(row):
                    x, y = col0 + c, row0 + r
                    if not (0 <= x < width and 0 <= y < height):
                        raise SourceError(self.path, number, c + 1, "zone %s leaves the map" % z.short)
                    if owner[y][x] is not None:
                        raise SourceError(self.path, number, c + 1, "zone %s overlaps zone %s" % (z.short, owner[y][x]))
                    owner[y][x] = z.short
                    mark = z.marks[r][1][c] if z.marks else "."
                    tile = ch
                    if ch in markers and ch not in values:
                        markers[ch].cells.append((x, y))
                        tile = _surroundings(row, c, markers, values, z.under)
                    if mark != ".":
                        if mark not in markers:
                            raise SourceError(self.path, z.marks[r][0], c + 1, "unknown marker %r" % mark)
                        markers[mark].cells.append((x, y))
                    if tile not in values:
                        raise SourceError(self.path, number, c + 1, "unknown character %r" % ch)
                    for layer, v in enumerate(values[tile]):
                        cells[layer][y][x] = v or 0
        self._check_margins(owner, width, height)
        return cells

    def _check_margins(self, owner, width, height):
        """Around each room, fill: the rooms stand apart in the map, and a
        shaken camera shows rock past a room's edge, never another room."""
        for z in self.zones:
            col0, row0 = z.at
            for y in range(row0 - EDGE_MARGIN, row0 + z.height + EDGE_MARGIN):
                for x in range(col0 - EDGE_MARGIN, col0 + z.width + RIGHT_MARGIN):
                    if 0 <= x < width and 0 <= y < height and owner[y][x] not in (None, z.short):
                        raise SourceError(self.path, z.line, 1, "zone %s lies within the margin of zone %s"
                                          % (owner[y][x], z.short))
            if row0 < EDGE_MARGIN:
                raise SourceError(self.path, z.line, 1, "zone %s needs a row of fill above it" % z.short)


# --- Templates and entities ------------------------------------------------------------

def read_templates(content_dir):
    """Every entity template of the content database as name -> {component:
    {field: value}}, inheritance resolved (the parent's fields first)."""
    raw = {}
    for name in sorted(os.listdir(content_dir)):
        if not name.endswith(".vask") or name == "components.vask":
            continue
        for ident, fields, children in maplib.vask_groups(open(os.path.join(content_dir, name)).read()):
            m = maplib.meta(ident)
            if m.get("t") == "template":
                raw[m.get("n", "").lower()] = (fields.get("specializes", "").lower(), children)

    resolved = {}

    def resolve(name, seen=()):
        if name in resolved:
            return resolved[name]
        if name not in raw or name in seen:
            return None
        parent, children = raw[name]
        out = {}
        if parent:
            base = resolve(parent, seen + (name,))
            if base is None:
                return None
            out = {c: dict(f) for c, f in base.items()}
        for ident, fields, _ in children:
            out.setdefault(ident, {}).update(fields)
        resolved[name] = out
        return out

    for name in raw:
        resolve(name)
    return resolved


def _number(value):
    v = float(value)
    return int(v) if v == int(v) else v


class Entity:
    """One entity instance of a zone's file."""

    def __init__(self, name, template, components, line):
        self.name, self.template, self.components, self.line = name, template, components, line

    def vask(self):
        parts = ["[t:entity, n:%s] {" % self.name, "    specializes = %s;" % self.template]
        for comp, fields in self.components.items():
            body = " ".join("%s = %s;" % (k, v) for k, v in fields.items())
            parts.append("    [%s] { %s }" % (comp, body))
        parts.append("}")
        return "\n".join(parts)


def _single_cell(level, zone, marker):
    if len(marker.cells) != 1:
        raise SourceError(level.path, marker.line, 1, "marker %r of zone %s is in %d cells, not one"
                          % (marker.char, zone.short, len(marker.cells)))
    return marker.cells[0]


def _area(level, zone, marker, name_at=None):
    """The rectangle of a teleporter's cells, in pixels. name_at(layer,
    column, row): the name of the tile drawn there, for an Up exit's door."""
    if not marker.cells:
        raise SourceError(level.path, marker.line, 1, "exit %r of zone %s marks no cell" % (marker.char, zone.short))
    xs = [c for c, _ in marker.cells]
    ys = [r for _, r in marker.cells]
    w, h = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
    if w * h != len(marker.cells):
        raise SourceError(level.path, marker.line, 1, "exit %r of zone %s is not a rectangle" % (marker.char, zone.short))
    if marker.up:
        # A door, hole, arch or vine the player stands before: Up works while
        # the drawn ninja's middle is over the way through it as drawn, else
        # over its cells.
        span = zone_rules.doorway_span(name_at, sorted(set(xs)), sorted(set(ys))) if name_at else None
        if span:
            x, width = zone_rules.up_area(*span)
        else:
            x, width = zone_rules.up_area(min(xs) * TILE, (max(xs) + 1) * TILE, reach=0)
        return x, min(ys) * TILE, width, h * TILE
    # A wall stops the player a little short of its face (up to a step's
    # length): the area reaches 4 px past its cells on either side.
    return min(xs) * TILE - EXIT_REACH, min(ys) * TILE, w * TILE + 2 * EXIT_REACH, h * TILE


def find_zone(levels, level, target):
    """The zone a teleporter names: <short> of its level or <dir>/<short>."""
    dir_, _, short = target.rpartition("/")
    lv = level if not dir_ else next((l for l in levels if l.dir == dir_), None)
    if lv is None:
        return None, None
    return lv, next((z for z in lv.zones if z.short == short), None)


def _substitute(level, zone, marker, value, frames):
    def one(match):
        key = match.group(1)
        if key.startswith("tile:"):
            name = key[5:]
            if name not in frames:
                raise SourceError(level.path, marker.line, 1, "unknown tile " + name)
            return str(frames.index(name) + 1)
        char, _, what = key.partition(".")
        m = zone.markers_all.get(char)
        if m is None or not m.cells or what not in ("col", "row", "len"):
            raise SourceError(level.path, marker.line, 1, "nothing answers {%s}" % key)
        first = min(m.cells, key=lambda c: (c[1], c[0]))
        return str({"col": first[0], "row": first[1], "len": len(m.cells)}[what])
    return re.sub(r"\{([^{}]+)\}", one, value)


def zone_entities(levels, level, zone, templates, frames, cells=None):
    """The entities of a zone's file; cells: the level's built map (its
    doors' art sets the width of the Up exits)."""
    out = []
    counts = {}

    def name_at(layer, column, row):
        v = cells[layer][row][column]
        return frames[v - 1] if 0 < v <= len(frames) else ""
    for m in sorted(zone.markers_all.values(), key=lambda m: (m.line, m.char)):
        if m.kind == "entity":
            t = templates.get(m.template.lower())
            if t is None:
                if m.cells:
                    raise SourceError(level.path, m.line, 1, "no template %s" % m.template)
                continue
            opts = dict(m.options)
            name = opts.pop("name", "")
            if name and len(m.cells) > 1:
                raise SourceError(level.path, m.line, 1, "the named marker %r is in %d cells" % (m.char, len(m.cells)))
            dx, dy = _number(opts.pop("dx", "0")), _number(opts.pop("dy", "0"))
            bx, by = _number(opts.pop("bx", "0")), _number(opts.pop("by", "0"))
            extra = {}
            for key, value in opts.items():
                value = _substitute(level, zone, m, value, frames)
                comp, dot, field = key.partition(".")
                if not dot:
                    raise SourceError(level.path, m.line, 1, "unknown option " + key)
                extra.setdefault(comp, {})[field] = value
            for col, row in sorted(m.cells, key=lambda c: (c[1], c[0])):
                x, y = col * TILE + dx, row * TILE + dy
                comps = {}
                if "render_body" in t:
                    comps["render_body"] = {"x_pos": x, "y_pos": y}
                if "collidable_body" in t:
                    comps["collidable_body"] = {"x_pos": x + bx, "y_pos": y + by}
                for comp, fields in extra.items():
                    comps.setdefault(comp, {}).update(fields)
                if not name:
                    stem = m.template.lower()
                    for suffix in ("_base", "_item"):
                        if stem.endswith(suffix):
                            stem = stem[: -len(suffix)]
                    counts[stem] = counts.get(stem, 0) + 1
                    tag = "%s_%s_%d" % (stem, zone.tag.replace(".", "_"), counts[stem])
                else:
                    tag = name
                out.append(Entity(tag, m.template, comps, m.line))
        elif m.kind == "exit":
            x, y, w, h = _area(level, zone, m, name_at if cells else None)
            lv, target = find_zone(levels, level, m.target)
            if target is None:
                raise SourceError(level.path, m.line, 1, "exit %r names no zone %s" % (m.char, m.target))
            arrival = target.markers_all.get(m.arrival)
            if arrival is None or arrival.kind not in ("arrive", "player"):
                raise SourceError(level.path, m.line, 1, "zone %s has no arrival %r" % (m.target, m.arrival))
            px, py = _single_cell(lv, target, arrival)
            fields = {"x_pos": x, "y_pos": y, "width": w, "height": h,
                      "requires_input": 1 if m.up else 0, "target_zone": target.tag,
                      "player_x": px * TILE, "player_y": py * TILE}
            if lv is not level:
                fields["target_level"] = lv.name
            name = "exit_%s_to_%s" % (zone.tag, target.tag)
            name = name.replace(".", "_").lower()
            while any(e.name == name for e in out):
                name += "_again"
            out.append(Entity(name, "base_zone_teleporter", {"zone_teleporter": fields}, m.line))
    return out


def player_start(level):
    for z in level.zones:
        for m in z.markers_all.values():
            if m.kind == "player" and m.cells:
                return z, m.cells[0]
    raise SourceError(level.path, 1, 1, "no zone marks the player's start")


HEADER = "// Generated by tools/build_maps from %s; do not edit.\n"


def zones_file(level):
    z0, (col, row) = player_start(level)
    if z0.tag != level.header.get("start_zone", z0.tag):
        raise SourceError(level.path, z0.line, 1, "the player starts in %s, not the start zone" % z0.tag)
    out = [HEADER % os.path.relpath(level.path, maplib.ROOT), "// The zones of %s and the player." % level.header["title"], ""]
    for z in level.zones:
        x, y, w, h = z.rect()
        out.append("[t:entity, n:%s] {\n    specializes = base_zone;\n    [zone] { id = %d; name = %s; "
                   "x_pos = %d; y_pos = %d; width = %d; height = %d; entities_file = %s; }\n}\n"
                   % (z.tag, z.id, z.tag, x, y, w, h, z.entities_file))
    out.append("[t:entity, n:player] {\n    specializes = player_base;\n    [render_body] { x_pos = %d; y_pos = %d; }\n}\n"
               % (col * TILE, row * TILE))
    return "\n".join(out)


def entities_file(level, zone, entities):
    out = [HEADER % os.path.relpath(level.path, maplib.ROOT)]
    title = zone.title or zone.short
    out.append("// %s: %s." % (zone.tag, title))
    for line in zone.about:
        out.append("// " + line)
    out.append("")
    for e in entities:
        out.append(e.vask())
        out.append("")
    return "\n".join(out)
