#!/usr/bin/python3
"""Checks of the map tools and of the world they build.

  check_maps.py reproducible SCRATCH   rebuild into SCRATCH; every output
                                       equals the committed file
  check_maps.py refusals               small broken sources are each refused
                                       with the file, line and column
  check_maps.py content [DATA]         the world the game reads from DATA
                                       (default: the committed data/): every
                                       zone reachable, arrivals where they
                                       belong, names, boxes, projectiles, the
                                       totals the victory counts against, the
                                       rules of fair play of zone_rules.py,
                                       the names templates and entities give
                                       (components and fields that exist),
                                       every resource a level names there to
                                       load, and the Vask slips the game's
                                       reader passes over (vask_slips.py); a
                                       file it cannot read is named, and the
                                       check stops there
  check_maps.py planted                two rooms that keep those rules pass,
                                       and each with one broken is refused
  check_maps.py planted-data           the committed data passes, and a copy
                                       with one misspelt name, missing file
                                       or door to nowhere is refused
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "assets"))

import checks  # noqa: E402
import maplib  # noqa: E402
import vask_slips  # noqa: E402
import world  # noqa: E402
import zone_rules  # noqa: E402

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


# --- Planted rooms --------------------------------------------------------------------------

# Two rooms side by side that keep every rule of play: a launcher on the wall
# of a short lane behind a buttress, a rice ball in a pool, a cave mouth as
# wide as its teleporter, an arch whose teleporter spans its opening, a slime
# clear of the arrivals. Each planted case changes one thing and must be
# refused with its words; the rooms as they are must pass.
PLANTED = r"""level trevok.levels.planted
title Planted
map trevok.tilesets.planted_map
tileset trevok.tilesets.overworld_tileset
image trevok.tilesets.overworld_image
background b
dir planted
start_zone planted.a
strip overworld
fill #

legend
. empty
# stone
G grass_t
X empty - water_deep
C crate
P plank_m
& stone_back cave
( empty temple_arch_tl
) empty temple_arch_tr
{ empty temple_arch_bl
} empty temple_arch_br

mark s slime_base
mark r health_restore_item
mark l launcher_base dy=7 render_body.frame=1 projectile_launcher.direction=left

zone a
at 1 1
player @
arrive x
exit > b w
exit o b w up
rows
#............................#
#............................#
#............................#
#...........................>#
#...........................>#
#.......()..................>#
#..@....{}.......x..........>#
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
##############################
end
marks
..............................
..............................
..............................
..............................
..............................
........oo....................
........oo....................
..............................
..............................
end
zone b
at 37 1
arrive w
exit < a x
exit d a x up
rows
#............................#
#............................#
#............................#
#<...........................#
#<...........................#
#<...&&.................#..l.#
#<...&&.....w.......s...#....#
GGGGGGGGGGGGGGXrXXGGGGGGGGGGGG
##############################
end
marks
..............................
..............................
..............................
..............................
..............................
.....dd.......................
.....dd.......................
..............................
..............................
end
"""
A6 = "#..@....{}.......x..........>#"
B5 = "#<...&&.................#..l.#"
B6 = "#<...&&.....w.......s...#....#"
DOOR_MARKS = ".....dd.......................\n.....dd......................."
ARCH_MARKS = "........oo....................\n........oo...................."


def _put(row, **at):
    """The row with the given text at columns: _put(B6, c26="C")."""
    cells = list(row)
    for key, text in at.items():
        column = int(key[1:])
        cells[column:column + len(text)] = list(text)
    return "".join(cells)


def _dry_cell(data):
    """The pool's cell under the rice ball loses its water (layer 2)."""
    path = os.path.join(data, "resource_db", "tilesets", "planted_map.vm")
    raw = bytearray(open(path, "rb").read())
    w, h, n = struct.unpack("<HHH", raw[2:8])
    col, row = 37 + 15, 1 + 7
    at = 8 + 2 * (2 * w * h + row * w + col)
    raw[at:at + 2] = b"\0\0"
    open(path, "wb").write(bytes(raw))


def _opening_only(data):
    """The arch's teleporter spans its opening for the box's middle alone."""
    path = os.path.join(data, "resource_db", "levels", "planted", "a.vask")
    text = open(path).read()
    wide = re.search(r"x_pos = 143; (y_pos = \d+;) width = 18;", text)
    assert wide, "the arch's teleporter is not where the rooms put it"
    open(path, "w").write(text.replace(wide.group(0), "x_pos = 144; %s width = 16;" % wide.group(1)))


PLANTED_CASES = [
    # (name, replacements in the rooms' text, a change to the built tree, words expected)
    ("the rooms as they are", [], None, None),
    ("a launcher's line over a door",
     [(B5, _put(B5, c5="..", c25="&&")), (B6, _put(B6, c5="..", c25="&&")),
      (DOOR_MARKS, "." * 25 + "dd...\n" + "." * 25 + "dd...")],
     None, "crosses the teleporter"),
    ("a launcher's line over a crate to climb", [(B6, _put(B6, c25="C"))], None, "crosses a step"),
    ("a launcher's line under a plank to jump up to",
     [("#<...........................#\n#<...&&", "#<......................PPP..#\n#<...&&")], None,
     "crosses a floor to jump up through"),
    ("a launcher whose bolts fly out of sight", [(B5, _put(B5, c24=".")), (B6, _put(B6, c24="."))],
     None, "where the camera may not show it"),
    ("a slime by the way in", [(B6, _put(B6, c13="s", c20="."))], None, "in his first second"),
    ("a way in by the way back", [(B6, _put(B6, c4="w", c12="."))], None, "which leads back"),
    ("a golden heart by the way in", [("exit o b w up\n", "exit o b w up\nmark h health_increase_item "
                                       "collectable_item.session_identifier=heart_planted\n"),
                                      (A6, _put(A6, c15="h"))], None, "before the screen has faded in"),
    ("a dry cell in the pool", [], _dry_cell, "shows nothing on layer 2"),
    ("a cave mouth wider than its teleporter", [(DOOR_MARKS, DOOR_MARKS.replace(".....dd", ".....d."))],
     None, "its door is drawn from"),
    ("an arch whose opening is wider than its teleporter", [(ARCH_MARKS, ARCH_MARKS.replace("oo", "o."))],
     None, "its door is drawn from x 152 to 168"),
    ("an arch taken only while the box's middle is over it", [], _opening_only,
     "covers x 144 to 160; its door is drawn from x 152 to 168, so Up works from x 143 to 161"),
]


def _map_builder():
    """tools/maps/build.py (tools/assets has a build.py of its own on the path)."""
    import runpy
    import types
    return types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, "build.py"), run_name="map_build"))


def planted():
    build = _map_builder()
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, replacements, change, words in PLANTED_CASES:
            text = PLANTED
            for old, new in replacements:
                assert old in text, (name, old)
                text = text.replace(old, new, 1)
            levels, data = os.path.join(tmp, "levels"), os.path.join(tmp, "data")
            for d in (levels, data):
                shutil.rmtree(d, ignore_errors=True)
            os.makedirs(levels)
            os.makedirs(data)
            open(os.path.join(levels, "planted.txt"), "w").write(text)
            os.symlink(os.path.join(ROOT, "data", "content_db"), os.path.join(data, "content_db"))
            build.build(levels, os.path.join(data, "resource_db"), None)
            if change:
                change(data)
            with open(os.devnull, "w") as quiet:
                saved, sys.stdout = sys.stdout, quiet
                try:
                    problems = content(data, whole_world=False)
                finally:
                    sys.stdout = saved
            ok = not problems if words is None else any(words in p for p in problems)
            failures += 0 if ok else 1
            shown = "; ".join(p.replace(data + "/resource_db/levels/", "") for p in problems) or "(no problem)"
            print("%s %s: %s" % ("ok  " if ok else "FAIL", name, shown))
    print("%d passed, %d failed" % (len(PLANTED_CASES) - failures, failures))
    return 1 if failures else 0


# --- Planted data ---------------------------------------------------------------------------

def _replace(rel, old, new):
    def change(data):
        path = os.path.join(data, rel)
        text = open(path).read()
        assert text.count(old) == 1, (rel, old)
        open(path, "w").write(text.replace(old, new))
    return change


def _remove(rel):
    return lambda data: os.remove(os.path.join(data, rel))


def _cut(rel, size):
    def change(data):
        path = os.path.join(data, rel)
        raw = open(path, "rb").read()
        open(path, "wb").write(raw[:size])
    return change


PLANTED_DATA = [
    # (name, a change to a copy of the committed data, words expected)
    ("the committed data", None, None),
    ("a template's group naming no schema",
     _replace("content_db/base.vask", "[render_body] { sprite_name = trevok.entities.player;",
              "[render_bdoy] { sprite_name = trevok.entities.player;"),
     "base.vask:13: template 'player_base': the group [render_bdoy] names no component schema "
     "(the closest is render_body)"),
    ("a template's field its schema lacks",
     _replace("content_db/base.vask", "sprite_name = trevok.entities.player;", "sprite_nmae = trevok.entities.player;"),
     "base.vask:13: template 'player_base': the component render_body has no field sprite_nmae "
     "(the closest is sprite_name)"),
    ("an entity's field its schema lacks",
     _replace("resource_db/levels/overworld/zones.vask", "[render_body] { x_pos = 32; y_pos = 512; }",
              "[render_body] { x_pos = 32; ypos = 512; }"),
     "entity 'player': the component render_body has no field ypos (the closest is y_pos)"),
    ("another level's tile set deleted", _remove("resource_db/tilesets/tower_of_doom_tileset.xml"),
     "tower_of_doom_tileset.xml cannot load: it is missing"),
    ("a level's tune deleted", _remove("resource_db/music/overworld.ogg"),
     "overworld.ogg cannot load: it is missing"),
    ("a level naming no tune",
     _replace("resource_db/levels/resources.vask", "music_name = trevok.music.overworld;",
              "music_name = trevok.music.nowhere;"),
     "the level trevok.levels.overworld: its tune trevok.music.nowhere names no resource"),
    ("a door to no level in a zone not yet entered",
     _replace("resource_db/levels/overworld/zone_05.vask", "target_level = trevok.levels.earth_temple;",
              "target_level = trevok.levels.no_such_level;"),
     "zone_05.vask: exit_overworld_zone_05_to_earth_temple_zone_01 leads to earth_temple.zone_01 of "
     "trevok.levels.no_such_level, which is no zone"),
    # What the game's Vask reader passes over without a word.
    ("a field a '}' cuts off",
     _replace("resource_db/levels/overworld/zones.vask", "[render_body] { x_pos = 32; y_pos = 512; }",
              "[render_body] { x_pos = 32; y_pos = 512 }"),
     "zones.vask:52: in [render_body], 'y_pos = 512' is cut off by the '}' at line 52"),
    ("a ';' inside a value",
     _replace("content_db/items.vask", "doc = Something to pick up, bobbing where it lies;",
              "doc = Something to pick up; bobbing where it lies;"),
     "items.vask:6: in [t:template, n:item_base], the field name 'bobbing where it lies' holds blanks"),
    ("a group closed early by a '}' inside a value",
     _replace("resource_db/levels/overworld/start_zone.vask", "text2 = S jumps.", "text2 = S jumps}"),
     "start_zone.vask:28: text outside every group (a group before it was closed early"),
    # Files the check cannot read: each named, and nothing else checked.
    ("a tile map cut short", _cut("resource_db/tilesets/overworld_map.vm", 1000),
     "overworld_map.vm: it ends at byte 1000, inside the 272 x 36 x 3 cells (58752 bytes expected "
     "from byte 8)"),
    ("a zone's entities file cut short", _cut("resource_db/levels/overworld/start_zone.vask", 700),
     "start_zone.vask: it ends inside the group begun at line 18 (a '}' is missing)"),
]


def planted_data():
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, change, words in PLANTED_DATA:
            data = os.path.join(tmp, "data")
            shutil.rmtree(data, ignore_errors=True)
            shutil.copytree(os.path.join(ROOT, "data"), data)
            if change:
                change(data)
            with open(os.devnull, "w") as quiet:
                saved, sys.stdout = sys.stdout, quiet
                try:
                    problems = content(data)
                finally:
                    sys.stdout = saved
            ok = not problems if words is None else any(words in p for p in problems)
            failures += 0 if ok else 1
            shown = [p.replace(data + "/", "") for p in problems]
            print("%s %s: %s" % ("ok  " if ok else "FAIL", name, "; ".join(shown[:4]) or "(no problem)"))
    print("%d passed, %d failed" % (len(PLANTED_DATA) - failures, failures))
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


def read_paths(content_dir):
    """template name -> its path's points [(x_speed, y_speed, x_distance,
    y_distance)], inherited from the parent when it has none of its own."""
    own, parent = {}, {}
    for name in sorted(os.listdir(content_dir)):
        if not name.endswith(".vask") or name == "components.vask":
            continue
        for ident, fields, children in maplib.vask_groups(open(os.path.join(content_dir, name)).read()):
            m = maplib.meta(ident)
            if m.get("t") != "template":
                continue
            tname = m.get("n", "").lower()
            parent[tname] = fields.get("specializes", "").lower()
            for cid, _, sub in children:
                if cid == "path_follower":
                    points = [p for pid, _, ps in sub if pid == "points" for p in ps]
                    own[tname] = [tuple(_num(f, k) for k in ("x_speed", "y_speed", "x_distance", "y_distance"))
                                  for _, f, _ in points]

    def resolve(tname, depth=0):
        if tname in own or depth > 20:
            return own.get(tname, [])
        return resolve(parent.get(tname, ""), depth + 1) if parent.get(tname) else []
    return {t: resolve(t) for t in parent}


def _png_size(path):
    data = open(path, "rb").read(24)
    return struct.unpack(">II", data[16:24])


def read_shots(data, templates):
    """template name -> zone_rules.Shot of every projectile template."""
    images = {}
    for category in ("entities", "items", "enemies"):
        for name, f in _resources(data, category).items():
            if f.get("type") == "imagestrip":
                images[name] = (_num(f, "width"), _num(f, "height"))
            elif f.get("type") == "image":
                path = os.path.join(data, "resource_db", category, f.get("file", ""))
                if os.path.isfile(path):
                    images[name] = _png_size(path)
    out = {}
    for name, comps in templates.items():
        p = comps.get("projectile")
        if p is None:
            continue
        w, h = images.get(comps.get("render_body", {}).get("sprite_name", ""), (0, 0))
        out[name] = zone_rules.Shot(_num(p, "x_velocity"), _num(p, "lifespan"),
                                    p.get("can_ignore_tiles", "false") == "true", w, h)
    return out


def load(data, problems):
    """Every zone of the data tree as a zone_rules.Zone, by (level, tag), with
    its teleporters and the arrivals the others and the level starts lead to."""
    templates = world.read_templates(os.path.join(data, "content_db"))
    levels = _resources(data, "levels")
    tilesets = _resources(data, "tilesets")
    zones, starts = {}, []
    for lname, lf in sorted(levels.items()):
        zpath = os.path.join(data, "resource_db", "levels", lf.get("zones_file", ""))
        if not os.path.isfile(zpath):
            problems.add(lname, "no zones file %s" % zpath)
            continue
        tdir = os.path.join(data, "resource_db", "tilesets")
        map_path = os.path.join(tdir, tilesets.get(lf.get("map_name", ""), {}).get("file", ""))
        tiles_path = os.path.join(tdir, tilesets.get(lf.get("tileset", ""), {}).get("file", ""))
        if not (_readable(map_path) and _readable(tiles_path)):
            continue  # _check_level_resources says why
        w, h, layers = _read_map(map_path)
        flags = zone_rules.read_flags(open(tiles_path).read())
        image = tilesets.get(lf.get("tileset_image", ""), {}).get("file", "")
        try:
            frames = maplib.strip_frames(image.replace("_tiles.png", ""))
        except KeyError:
            frames = []
        grid = zone_rules.Grid(w, h, layers, flags, frames)
        for ident, fields, children in maplib.vask_groups(open(zpath).read()):
            tag = maplib.meta(ident).get("n", "")
            comps = _entity(templates, ident, fields, children)
            if "player" in comps and tag == "player":
                body = comps.get("render_body", {})
                starts.append((lname, lf.get("start_zone", ""), _num(body, "x_pos"), _num(body, "y_pos")))
            zone = comps.get("zone")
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
                    entities.append((maplib.meta(eid).get("n", ""), ef.get("specializes", "").lower(),
                                     _entity(templates, eid, ef, ec)))
                if not entities:
                    problems.add(efile, "holds no entity")
            rect = tuple(_num(zone, k) for k in ("x_pos", "y_pos", "width", "height"))
            zones[(lname, tag)] = zone_rules.Zone(lname, tag, rect, grid, entities, efile)
    for key, z in zones.items():
        for name, _, comps in z.entities:
            t = comps.get("zone_teleporter")
            if t:
                z.teleporters.append(zone_rules.Teleporter(
                    name, tuple(_num(t, k) for k in ("x_pos", "y_pos", "width", "height")),
                    _num(t, "requires_input") != 0, (t.get("target_level", "") or z.level, t.get("target_zone", "")),
                    _num(t, "player_x"), _num(t, "player_y")))
    level, tag, area, target = DOOR
    if (level, tag) in zones:
        zones[(level, tag)].teleporters.append(zone_rules.Teleporter("the open door's teleporter", area, True, target, 0, 0))
    for z in zones.values():
        for t in z.teleporters:
            if t.target in zones and t.px != 0:
                # A side exit is walked into: the player comes on the way he went.
                heading = 0 if t.up else (1 if t.area[0] + t.area[2] / 2 > z.rect[0] + z.rect[2] / 2 else -1)
                zones[t.target].arrivals.append((t.px, t.py, z.key, t.name, heading))
    for lname, start, x, y in starts:
        if (lname, start) in zones:
            zones[(lname, start)].arrivals.append((x, y, None, "the start of " + lname, 0))
    return zones, templates


def _door_drawings(z):
    """The final door is drawn by its entity, 32 pixels wide."""
    for name, _, comps in z.entities:
        if name == "final_zone_door_instance" and "render_body" in comps:
            return {"the open door's teleporter": (_num(comps["render_body"], "x_pos"), 32)}
    return {}


def content(data, whole_world=True):
    """The problems of the data tree, printed and returned. Without
    whole_world, only each zone's own rules (for a tree of a few rooms).
    Files it cannot read are all the problems said: the rest needs them."""
    problems = Problems()
    if not _check_readable(problems, data):
        for p in problems:
            print(p)
        print("%d file(s) or folder(s) cannot be read, so nothing else is checked" % len(problems))
        return problems
    if whole_world:
        _check_slips(problems, data)
        _check_names(problems, data)
        _check_level_resources(problems, data)
    zones, templates = load(data, problems)
    shots, paths = read_shots(data, templates), read_paths(os.path.join(data, "content_db"))
    for key, z in sorted(zones.items()):
        carries = lambda x, y, g=z.grid: g.carries(int(x // 16), int(y // 16))
        for name, _, comps in z.entities:
            _check_box(problems, z.efile, name, comps, carries)
        zone_rules.check_launchers(problems, z, shots)
        zone_rules.check_arrivals(problems, z, paths)
        zone_rules.check_marker_cells(problems, z)
        zone_rules.check_doorways(problems, z, _door_drawings(z))
    _check_travel(problems, zones)
    if whole_world:
        _check_projectiles(problems, templates)
        _check_reach(problems, zones)
        _check_totals(problems, zones)
    for p in problems:
        print(p)
    print("%d zones, %d problem(s)" % (len(zones), len(problems)))
    return problems


# --- Names nothing reads, and files not there ----------------------------------------------

def _readable(path):
    """A regular file this user can read, and not empty: what the game loads."""
    return os.path.isfile(path) and os.access(path, os.R_OK) and os.path.getsize(path) > 0


def _why_unreadable(path):
    if not os.path.lexists(path):
        return "it is missing"
    if not os.path.isfile(path):
        return "it is not a regular file"
    if not os.access(path, os.R_OK):
        return "it cannot be read"
    return "it is empty" if os.path.getsize(path) == 0 else ""


def _data_files(data):
    """Every file of the tree the check reads: the Vask files of content_db/
    and resource_db/, and the tile maps and tile sets."""
    out = []
    for sub in ("content_db", "resource_db"):
        for dirpath, dirs, names in os.walk(os.path.join(data, sub)):
            dirs.sort()
            out += [os.path.join(dirpath, n) for n in sorted(names)
                    if n.endswith((".vask", ".vm", ".xml"))]
    return out


def _map_fault(raw):
    """Where a binary tile map stops short, in the game's words; "" when whole."""
    if raw[:2] != b"VM":
        return "it is no tile map (no \"VM\" at its head)"
    if len(raw) < 8:
        return "it ends at byte %d, inside its header (8 bytes expected from byte 0)" % len(raw)
    w, h, n = struct.unpack("<HHH", raw[2:8])
    if len(raw) < 8 + 2 * w * h * n:
        return "it ends at byte %d, inside the %d x %d x %d cells (%d bytes expected from byte 8)" % (
            len(raw), w, h, n, 2 * w * h * n)
    return ""


def _file_fault(path):
    """Why the check cannot read the file; "" when it can."""
    why = _why_unreadable(path)
    if why:
        return why
    try:
        raw = open(path, "rb").read()
    except OSError as e:
        return "it cannot be read (%s)" % e.strerror
    if path.endswith(".vm"):
        return _map_fault(raw)
    if path.endswith(".xml"):
        try:
            ElementTree.fromstring(raw)
        except ElementTree.ParseError as e:
            return "it is no whole XML document (%s)" % e
        return ""
    try:
        raw.decode("utf-8")
    except UnicodeDecodeError as e:
        return "it is not text (byte %d is no UTF-8)" % (e.start + 1)
    line = vask_slips.unclosed_group(raw)
    if line:
        return ("it ends inside the group begun at line %d (a '}' is missing), so nothing from "
                "there on is read" % line)
    return ""


def _check_readable(problems, data):
    """The data folder and every file the check reads are there to read;
    False, each named with why, when one is not."""
    if not os.path.isdir(data):
        problems.add(data, "the data folder cannot be read: %s" % (
            "it is not a folder" if os.path.lexists(data) else "it is missing"))
        return False
    for sub in ("content_db", "resource_db"):
        if not os.path.isdir(os.path.join(data, sub)):
            problems.add(os.path.join(data, sub), "it is missing, or not a folder")
    components = os.path.join(data, "content_db", "components.vask")
    if not problems and not os.path.lexists(components):
        problems.add(components, "it is missing")
    for path in _data_files(data):
        why = _file_fault(path)
        if why:
            problems.add(path, why)
    return not problems


def _check_slips(problems, data):
    """What the game's Vask reader passes over without a word: fields a "}"
    cuts off, text a ";" inside a value leaves, groups closed early."""
    for path in _data_files(data):
        if path.endswith(".vask"):
            for line, text in vask_slips.slips(open(path, "rb").read()):
                problems.add("%s:%d" % (path, line), text)


def _vask_tree(text):
    """Top-level groups of a Vask text as (identifier, line, fields, children),
    fields as [(name, value, line)], children in the same form; comments keep
    their lines, so every line is the file's own."""
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)

    def line_at(i):
        return text.count("\n", 0, i) + 1

    def group(i):
        j = text.index("]", i)
        ident, line = text[i + 1:j], line_at(i)
        k = text.index("{", j) + 1
        fields, children, cur, cur_at = [], [], "", k
        while k < len(text):
            if text.startswith("[[", k):  # a script's source, up to its "]]"
                end = text.index("]]", k + 2)
                cur += " " * (end + 2 - k)
                k = end + 2
                continue
            c = text[k]
            if c == "[":
                child, k = group(k)
                children.append(child)
                cur, cur_at = "", k
                continue
            if c == "}":
                return (ident, line, fields, children), k + 1
            if c == ";":
                name, _, value = cur.partition("=")
                name = name.strip().rstrip("*").strip()
                if name:
                    lead = len(cur) - len(cur.lstrip())
                    fields.append((name, value.strip(), line_at(cur_at + lead)))
                cur, cur_at = "", k + 1
            else:
                cur += c
            k += 1
        raise ValueError("unclosed group " + ident)

    out, pos = [], 0
    while True:
        i = text.find("[", pos)
        if i < 0:
            return out
        g, pos = group(i)
        out.append(g)


def _distance(a, b):
    """Edits from one name to the other (a swap of neighbours is one), as the
    game counts them for its "closest is" hint."""
    a, b = a.lower(), b.lower()
    d = [[i + j if i * j == 0 else 0 for j in range(len(b) + 1)] for i in range(len(a) + 1)]
    for i in range(1, len(a) + 1):
        for j in range(1, len(b) + 1):
            d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1]))
            if i > 1 and j > 1 and a[i - 1] == b[j - 2] and a[i - 2] == b[j - 1]:
                d[i][j] = min(d[i][j], d[i - 2][j - 2] + 1)
    return d[len(a)][len(b)]


def _closest(name, known):
    best, best_d = "", 3
    for k in known:
        dist = _distance(name, k)
        if dist < best_d and 2 * dist < len(name):
            best, best_d = k, dist
    return " (the closest is %s)" % best if best else ""


def _schemas(data):
    """component name (lower case) -> (name, fields, internals)."""
    out = {}
    path = os.path.join(data, "content_db", "components.vask")
    for ident, _, fields, children in _vask_tree(open(path).read()):
        m = maplib.meta(ident)
        if m.get("t") == "component":
            internals = [value for name, value, _ in fields if name == "internal"]
            out[m.get("n", "").lower()] = (m.get("n", ""), [c[0] for c in children], internals)
    return out


def _instance_files(data):
    """Every template file and every instance file of the levels."""
    content_dir = os.path.join(data, "content_db")
    files = [os.path.join(content_dir, n) for n in sorted(os.listdir(content_dir))
             if n.endswith(".vask") and n != "components.vask"]
    levels = os.path.join(data, "resource_db", "levels")
    for dirpath, _, names in sorted(os.walk(levels)):
        files += [os.path.join(dirpath, n) for n in sorted(names) if n.endswith(".vask") and dirpath != levels]
    return files


def _check_names(problems, data):
    """Every component group of a template or entity names a schema, and every
    field in it is one of its schema's (a schema without fields takes any):
    the game skips the others, and its factory never reads them."""
    schemas = _schemas(data)
    names = [s[0] for s in schemas.values()]
    for path in _instance_files(data):
        for ident, _, _, children in _vask_tree(open(path).read()):
            m = maplib.meta(ident)
            kind = {"template": "template", "entity": "entity"}.get(m.get("t"))
            if not kind:
                continue
            who = "%s '%s'" % (kind, m.get("n", ""))
            for cid, cline, cfields, cchildren in children:
                schema = schemas.get(cid.lower())
                where = "%s:%d" % (path, cline)
                if schema is None:
                    problems.add(where, "%s: the group [%s] names no component schema%s"
                                 % (who, cid, _closest(cid, names)))
                    continue
                sname, fields, internals = schema
                if not fields:
                    continue
                for fname, _, fline in cfields:
                    if fname not in fields and fname not in internals:
                        problems.add("%s:%d" % (path, fline), "%s: the component %s has no field %s%s"
                                     % (who, sname, fname, _closest(fname, fields + internals)))
                for gid, gline, _, _ in cchildren:
                    if gid not in internals:
                        problems.add("%s:%d" % (path, gline), "%s: the component %s has no field [%s]%s"
                                     % (who, sname, gid, _closest(gid, internals)))


def _all_resources(data):
    """full name -> (category folder, fields, line) of every resource file."""
    out = {}
    base = os.path.join(data, "resource_db")
    for category in sorted(os.listdir(base)):
        path = os.path.join(base, category, "resources.vask")
        if not os.path.isfile(path):
            continue
        for ident, _, fields, children in _vask_tree(open(path).read()):
            if ident != "resources":
                continue
            ns = dict((n, v) for n, v, _ in fields).get("namespace", "")
            for cid, cline, cfields, _ in children:
                meta = maplib.meta(cid)
                if meta.get("t"):
                    out["%s.%s" % (ns, meta.get("n", ""))] = (category, dict((n, v) for n, v, _ in cfields),
                                                              path, cline)
    return out


def _check_level_resources(problems, data):
    """Every level's tile map, tile set, tile image, background layers and
    tune: defined as that kind of resource, with a file the game can load."""
    resources = _all_resources(data)
    for lname, (_, lf, lpath, lline) in sorted(resources.items()):
        if lf.get("type") != "game_level":
            continue
        needed = [("tile map", lf.get("map_name", ""), ("tilemap",)),
                  ("tile set", lf.get("tileset", ""), ("tileset",)),
                  ("tile image", lf.get("tileset_image", ""), ("image", "imagestrip"))]
        background = lf.get("background", "")
        layer = 1
        while "%s_background_%d" % (background, layer) in resources:
            needed.append(("background layer image", "%s_background_%d" % (background, layer), ("image",)))
            layer += 1
        if background and layer == 1:
            problems.add("%s:%d" % (lpath, lline), "the level %s: the background %s has no layer image %s_background_1"
                         % (lname, background, background))
        if lf.get("music_name"):
            needed.append(("tune", lf["music_name"], ("sound",)))
        for what, name, types in needed:
            where = "%s:%d" % (lpath, lline)
            if name not in resources:
                problems.add(where, "the level %s: its %s %s names no resource" % (lname, what, name))
                continue
            category, fields, rpath, rline = resources[name]
            if fields.get("type") not in types:
                problems.add(where, "the level %s: its %s %s is of type %s, not %s"
                             % (lname, what, name, fields.get("type"), " or ".join(types)))
                continue
            file = os.path.join(data, "resource_db", category, fields.get("file", ""))
            why = _why_unreadable(file) if fields.get("file") else ""
            if why:
                problems.add("%s:%d" % (rpath, rline), "the %s %s of the level %s: its file %s cannot load: %s"
                             % (what, name, lname, file, why))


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
    """Every teleporter leads to a zone, and puts the player inside it and
    clear of its teleporters."""
    for z in zones.values():
        for t in z.teleporters:
            if t.target not in zones:
                problems.add(z.efile, "%s leads to %s of %s, which is no zone" % (t.name, t.target[1], t.target[0]))
                continue
            if t.px == 0:
                continue  # the level's start
            target = zones[t.target]
            zx, zy, zw, zh = target.rect
            if not _inside((zx, zy, zw, zh + CAMERA_BELOW), t.px, t.py):
                problems.add(z.efile, "%s puts the player at (%g, %g), outside %s" % (t.name, t.px, t.py, t.target[1]))
            for other in target.teleporters:
                if _inside(other.area, t.px, t.py):
                    problems.add(z.efile, "%s puts the player at (%g, %g), inside a teleporter of %s"
                                 % (t.name, t.px, t.py, t.target[1]))


def _check_reach(problems, zones):
    seen, todo = set(), [("trevok.levels.overworld", "overworld.start_zone")]
    while todo:
        key = todo.pop()
        if key in seen or key not in zones:
            continue
        seen.add(key)
        todo += [t.target for t in zones[key].teleporters]
    for key in sorted(zones):
        if key not in seen:
            problems.add(key[1], "no way leads here from the start")


def _check_totals(problems, zones):
    if len(zones) != TOTAL_ZONES:
        problems.add("the world", "%d zones, not %d" % (len(zones), TOTAL_ZONES))
    counted, keys = 0, {}
    for z in zones.values():
        for name, _, comps in z.entities:
            item = comps.get("collectable_item")
            if not item or item.get("item_type") not in COUNTED:
                continue
            counted += 1
            key = item.get("session_identifier", "")
            if item.get("single_use") != "true" or not key:
                problems.add(z.efile, "%s is counted but not single use under a key" % name)
            elif key in keys:
                problems.add(z.efile, "%s shares the key %s with %s" % (name, key, keys[key]))
            keys[key] = name
    if counted != TOTAL_ITEMS:
        problems.add("the world", "%d counted items, not %d" % (counted, TOTAL_ITEMS))


# --- The command line ------------------------------------------------------------------

# Each check, what it takes after its name, and the most it takes.
COMMANDS = {
    "reproducible": ("SCRATCH", 1, 1),
    "refusals": ("", 0, 0),
    "content": ("[DATA]", 0, 1),
    "planted": ("", 0, 0),
    "planted-data": ("", 0, 0),
}
USAGE = "check_maps.py " + " | ".join((name + " " + args).strip()
                                      for name, (args, _, _) in COMMANDS.items())


def described(name):
    """The docstring's paragraph on one check."""
    lines, inside = [], False
    for line in __doc__.splitlines():
        if line.startswith("  check_maps.py "):
            inside = line.split()[1] == name
        if inside:
            lines.append(line)
    return "\n".join(lines)


def refused(why, usage=USAGE):
    print("check_maps.py: %s" % why, file=sys.stderr)
    print("usage: %s" % usage, file=sys.stderr)
    return 2


def arguments(argv):
    """The check asked for and its arguments; or the status to end with
    once --help is answered or the command line refused (before any check
    builds or reads anything)."""
    if argv in (["-h"], ["--help"]):
        print("usage: %s\n\n%s" % (USAGE, __doc__.strip()))
        return 0
    if not argv:
        return refused("which check?")
    if argv[0] not in COMMANDS:
        return refused("unknown %s '%s'" % ("option" if argv[0].startswith("-") else "check", argv[0]))
    name, rest = argv[0], argv[1:]
    takes, least, most = COMMANDS[name]
    usage = ("check_maps.py %s %s" % (name, takes)).strip()
    if rest in (["-h"], ["--help"]):
        print("usage: %s\n\n%s" % (usage, described(name)))
        return 0
    for arg in rest:
        if arg == "":
            return refused("an empty folder name", usage)
        if arg.startswith("-"):
            return refused("unknown option '%s'" % arg, usage)
    if not least <= len(rest) <= most:
        wanted = "no arguments" if most == 0 else "one folder" if least else "one folder at most"
        return refused("%s takes %s, not %d" % (name, wanted, len(rest)), usage)
    if name == "reproducible" and os.path.exists(rest[0]) and not os.path.isdir(rest[0]):
        return refused("'%s' is not a folder" % rest[0], usage)
    return name, rest


def main(argv):
    asked = arguments(argv)
    if isinstance(asked, int):
        return asked
    name, rest = asked
    if name == "reproducible":
        return reproducible(rest[0])
    if name == "refusals":
        return refusals()
    if name == "planted":
        return planted()
    if name == "planted-data":
        return planted_data()
    try:
        return 1 if content(rest[0] if rest else os.path.join(ROOT, "data")) else 0
    except OSError as e:  # a file changed or went while the check read it
        return "%s: it cannot be read (%s)" % (e.filename, e.strerror)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
