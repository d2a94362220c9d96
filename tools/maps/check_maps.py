#!/usr/bin/python3
"""Checks of the map tools and of the world they build.

  check_maps.py reproducible SCRATCH   rebuild into SCRATCH; every output
                                       equals the committed file
  check_maps.py refusals               small broken sources are each refused
                                       with the file, line and column
  check_maps.py content [DATA]         the world the game reads from DATA
                                       (default: the committed data/): every
                                       zone reachable, arrivals where they
                                       belong, names, boxes, projectiles and
                                       the totals the victory counts against
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "assets"))

import checks  # noqa: E402
import maplib  # noqa: E402
import world  # noqa: E402

# What the victory counts against, and what counts.
TOTAL_ZONES = 22
TOTAL_ITEMS = 9
COUNTED = {"earth_artifact", "wind_artifact", "fire_artifact", "water_artifact", "shuriken", "double_jump",
           "health_increase"}
CAMERA_BELOW = 72
# The teleporter the open door of the overworld's start zone gets.
DOOR = ("trevok.levels.overworld", "overworld.start_zone", (80, 496, 32, 32),
        ("trevok.levels.tower_of_doom", "tower_of_doom.zone_01"))


def reproducible(scratch):
    out = os.path.join(scratch, "resource_db")
    previews = os.path.join(scratch, "previews")
    subprocess.check_call(["/usr/bin/python3", os.path.join(HERE, "build.py"), out, previews])
    bad = []
    for base, committed in ((out, os.path.join(ROOT, "data", "resource_db")),
                            (previews, os.path.join(HERE, "previews"))):
        for dirpath, _, files in os.walk(base):
            for f in files:
                path = os.path.join(dirpath, f)
                rel = os.path.relpath(path, base)
                other = os.path.join(committed, rel)
                if not os.path.exists(other) or open(other, "rb").read() != open(path, "rb").read():
                    bad.append(rel)
    for rel in bad:
        print("differs from the committed file:", rel)
    print("%d file(s) differ" % len(bad))
    return 1 if bad else 0


# --- Refusals ---------------------------------------------------------------------------

HEAD = """level test
title T
map trevok.tilesets.m
tileset t
image i
background b
dir test
strip overworld
fill #

legend
. empty
# stone
G grass_t
Z empty pedestal_empty

"""


def _room(w=16, floor=True, walls=True, pit=None):
    rows = []
    for r in range(9):
        row = ["."] * w
        if floor and r >= 7:
            row = ["G"] * w
            if pit is not None:
                row[pit] = "."
        if walls:
            row[0] = row[w - 1] = "#"
        rows.append("".join(row))
    return rows


def _zone(name, at, rows, extra=""):
    return "zone %s\nat %d %d\n%srows\n%s\nend\n" % (name, at[0], at[1], extra, "\n".join(rows))


def refusals():
    table = maplib.TileSetTable(os.path.join(HERE, "tilesets", "overworld.txt"), maplib.strip_frames("overworld"))
    good = _room()
    start = "player @\n"
    with_player = list(good)
    with_player[6] = "#@" + good[6][2:]
    cases = [
        # (name, level text, the line and column expected, words expected)
        ("unknown character", HEAD + _zone("a", (1, 1), good[:3] + ["#....x.........#"] + good[4:], start),
         (24, 6), "unknown character"),
        ("short row", HEAD + _zone("a", (1, 1), good[:2] + ["#...G#"] + good[3:], start), (23, 7), "a row has 6 cells"),
        ("unknown tile", HEAD.replace("Z empty", "q no_such_tile\nZ empty") + _zone("a", (1, 1), with_player, start),
         (15, 3), "unknown tile"),
        ("narrow zone", HEAD + _zone("a", (1, 1), [r[:10] + r[-1] for r in with_player], start), (17, 1), "under 220"),
        ("pit", HEAD + _zone("a", (1, 1), [r if i < 7 else r[:7] + "." + r[8:] for i, r in enumerate(with_player)],
                             start), (29, 8), "no floor"),
        ("open edge", HEAD + _zone("a", (1, 1), [r[:-1] + "." if i < 7 else r for i, r in enumerate(with_player)],
                                   start), (21, 16), "open edge"),
        ("no fill above", HEAD + _zone("a", (1, 0), with_player, start), (17, 1), "a row of fill above"),
        ("zones too close", HEAD + _zone("a", (1, 1), with_player, start) + _zone("b", (19, 1), good),
             (17, 1), "within the margin"),
        ("exit not a rectangle", HEAD + _zone("a", (1, 1), with_player[:5] + ["#>............>#"] + with_player[6:],
                                              start + "exit > a @\n"), (20, 1), "not a rectangle"),
        ("exit to nowhere", HEAD + _zone("a", (1, 1), with_player[:5] + ["#>.............#"] + with_player[6:],
                                         start + "exit > b w\n"), (20, 1), "names no zone"),
    ]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "level.txt")
        for name, text, (line, column), words in cases:
            open(path, "w").write(text)
            try:
                level = world.Level(path)
                cells = level.build(table.frames)
                checks.check_level(level, cells, table)
                for z in level.zones:
                    world.zone_entities([level], level, z, {}, table.frames)
                message = "(accepted)"
            except maplib.SourceError as e:
                message = str(e)
            expected = "%s:%d:%d:" % (path, line, column)
            ok = message.startswith(expected) and words in message
            print("%s %s: %s" % ("ok  " if ok else "FAIL", name, message.replace(tmp + "/", "")))
            failures += 0 if ok else 1
        # The overworld's pedestals are where the gameplay screen writes the artifacts.
        rows = [r.replace("Z", ".") for r in with_player]
        head = HEAD.replace("level test", "level trevok.levels.overworld").replace("dir test", "dir overworld")
        open(path, "w").write(head + _zone("start_zone", (0, 26), rows, start))
        try:
            level = world.Level(path)
            checks.check_level(level, level.build(table.frames), table)
            message = "(accepted)"
        except maplib.SourceError as e:
            message = str(e)
        ok = "pedestal_empty" in message and ":5:" in message
        print("%s pedestals: %s" % ("ok  " if ok else "FAIL", message.replace(tmp + "/", "")))
        failures += 0 if ok else 1
    print("%d passed, %d failed" % (len(cases) + 1 - failures, failures))
    return 1 if failures else 0


# --- The world the game reads ------------------------------------------------------------

class Problems(list):
    def add(self, where, text):
        self.append("%s: %s" % (where, text))


def _num(fields, key, default=0):
    try:
        return float(fields.get(key, default))
    except ValueError:
        return default


def _read_map(path):
    data = open(path, "rb").read()
    w, h, n = struct.unpack("<HHH", data[2:8])
    cells = struct.unpack("<%dH" % (w * h * n), data[8:8 + 2 * w * h * n])
    return w, h, [cells[i * w * h:(i + 1) * w * h] for i in range(n)]


def _carrying_tiles(xml_path):
    """Tile indexes whose top carries the player."""
    out = set()
    for m in re.finditer(r'<Tile id="(\d+)"[^>]*cup="(\d)"', open(xml_path).read()):
        if m.group(2) == "1":
            out.add(int(m.group(1)))
    return out


def _resources(data, category):
    """name -> fields of a category's resource file."""
    out = {}
    for ident, fields, children in maplib.vask_groups(open(os.path.join(data, "resource_db", category, "resources.vask")).read()):
        ns = fields.get("namespace", "")
        for cid, cf, _ in children:
            m = maplib.meta(cid)
            out["%s.%s" % (ns, m.get("n", ""))] = cf
    return out


def _entity(templates, ident, fields, children):
    """Instance components merged over its template's."""
    comps = {c: dict(f) for c, f in templates.get(fields.get("specializes", "").lower(), {}).items()}
    for cid, cf, _ in children:
        comps.setdefault(cid, {}).update(cf)
    return comps


def content(data):
    problems = Problems()
    templates = world.read_templates(os.path.join(data, "content_db"))
    levels = _resources(data, "levels")
    tilesets = _resources(data, "tilesets")
    zones = {}        # (level, tag) -> (zone fields, [entity components], file)
    for lname, lf in sorted(levels.items()):
        zpath = os.path.join(data, "resource_db", "levels", lf.get("zones_file", ""))
        if not os.path.isfile(zpath):
            problems.add(lname, "no zones file %s" % zpath)
            continue
        mapres = tilesets.get(lf.get("map_name", ""), {})
        setres = tilesets.get(lf.get("tileset", ""), {})
        w, h, layers = _read_map(os.path.join(data, "resource_db", "tilesets", mapres.get("file", "")))
        carrying = _carrying_tiles(os.path.join(data, "resource_db", "tilesets", setres.get("file", "")))

        def carries(x, y, w=w, h=h, layers=layers, carrying=carrying):
            col, row = int(x // 16), int(y // 16)
            if not (0 <= col < w and 0 <= row < h):
                return False
            v = layers[0][row * w + col]
            return v > 0 and (v - 1) in carrying

        for ident, fields, children in maplib.vask_groups(open(zpath).read()):
            tag = maplib.meta(ident).get("n", "")
            zone = _entity(templates, ident, fields, children).get("zone")
            if zone is None:
                continue
            if zone.get("name") != tag:
                problems.add(zpath, "zone %s is named %s, not its tag" % (tag, zone.get("name")))
            efile = os.path.join(data, "resource_db", "levels", zone.get("entities_file", ""))
            entities = []
            if not os.path.isfile(efile):
                problems.add(tag, "no entities file %s" % efile)
            else:
                for eid, ef, ec in maplib.vask_groups(open(efile).read()):
                    entities.append((maplib.meta(eid).get("n", ""), _entity(templates, eid, ef, ec)))
                if not entities:
                    problems.add(efile, "holds no entity")
            zones[(lname, tag)] = (zone, entities, efile)
            for name, comps in entities:
                _check_box(problems, efile, name, comps, carries)
    _check_projectiles(problems, templates)
    _check_travel(problems, zones)
    _check_totals(problems, zones)
    for p in problems:
        print(p)
    print("%d zones, %d problem(s)" % (len(zones), len(problems)))
    return 1 if problems else 0


def _check_box(problems, efile, name, comps, carries):
    """Items and enemies lie in the player's row: a 16 px high box whose top
    is on the tile grid and whose bottom rests on a tile that carries."""
    box = comps.get("collidable_body")
    touchable = any(c in comps for c in ("collectable_item", "damages_player", "attackable"))
    if box is None or not touchable:
        return
    x, y, bw, bh = (_num(box, k) for k in ("x_pos", "y_pos", "width", "height"))
    if bh != 16 or y % 16 != 0:
        problems.add(efile, "%s: its box (%g, %g, %g x %g) is not in a 16 px row" % (name, x, y, bw, bh))
    elif not any(carries(x + dx, y + 16) for dx in (4, bw - 4)):
        problems.add(efile, "%s: nothing carries its box at (%g, %g)" % (name, x, y))


def _check_projectiles(problems, templates):
    for name, comps in sorted(templates.items()):
        p = comps.get("projectile")
        if p and p.get("fade_out", "false") == "true" and _num(comps.get("render_body", {}), "sprite_alpha") == 0:
            problems.add(name, "fades out, but its sprite has no alpha to fade from (sprite_alpha 0)")


def _inside(area, x, y):
    ax, ay, aw, ah = area
    return ax <= x < ax + aw and ay <= y < ay + ah


def _check_travel(problems, zones):
    edges = {key: [] for key in zones}
    areas = {key: [] for key in zones}
    for (level, tag), (zone, entities, efile) in zones.items():
        for name, comps in entities:
            t = comps.get("zone_teleporter")
            if t:
                areas[(level, tag)].append(tuple(_num(t, k) for k in ("x_pos", "y_pos", "width", "height")))
                target = (t.get("target_level", "") or level, t.get("target_zone", ""))
                edges[(level, tag)].append((efile, name, target, _num(t, "player_x"), _num(t, "player_y")))
    level, tag, area, target = DOOR
    if (level, tag) in zones:
        areas[(level, tag)].append(area)
        edges[(level, tag)].append(("the open door", "its teleporter", target, 0, 0))
    for key, out in edges.items():
        for efile, name, target, px, py in out:
            if target not in zones:
                problems.add(efile, "%s leads to %s of %s, which is no zone" % (name, target[1], target[0]))
                continue
            if px == 0:
                continue  # the level's start
            zx, zy, zw, zh = (_num(zones[target][0], k) for k in ("x_pos", "y_pos", "width", "height"))
            if not _inside((zx, zy, zw, zh + CAMERA_BELOW), px, py):
                problems.add(efile, "%s puts the player at (%g, %g), outside %s" % (name, px, py, target[1]))
            for a in areas[target]:
                if _inside(a, px, py):
                    problems.add(efile, "%s puts the player at (%g, %g), inside a teleporter of %s"
                                 % (name, px, py, target[1]))
    seen, todo = set(), [("trevok.levels.overworld", "overworld.start_zone")]
    while todo:
        key = todo.pop()
        if key in seen or key not in zones:
            continue
        seen.add(key)
        todo += [target for _, _, target, _, _ in edges[key]]
    for key in sorted(zones):
        if key not in seen:
            problems.add(key[1], "no way leads here from the start")


def _check_totals(problems, zones):
    if len(zones) != TOTAL_ZONES:
        problems.add("the world", "%d zones, not %d" % (len(zones), TOTAL_ZONES))
    counted, keys = 0, {}
    for (level, tag), (zone, entities, efile) in zones.items():
        for name, comps in entities:
            item = comps.get("collectable_item")
            if not item or item.get("item_type") not in COUNTED:
                continue
            counted += 1
            key = item.get("session_identifier", "")
            if item.get("single_use") != "true" or not key:
                problems.add(efile, "%s is counted but not single use under a key" % name)
            elif key in keys:
                problems.add(efile, "%s shares the key %s with %s" % (name, key, keys[key]))
            keys[key] = name
    if counted != TOTAL_ITEMS:
        problems.add("the world", "%d counted items, not %d" % (counted, TOTAL_ITEMS))


if __name__ == "__main__":
    if sys.argv[1:2] == ["reproducible"]:
        sys.exit(reproducible(sys.argv[2]))
    if sys.argv[1:2] == ["refusals"]:
        sys.exit(refusals())
    if sys.argv[1:2] == ["content"]:
        sys.exit(content(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "data")))
    sys.exit(__doc__)
