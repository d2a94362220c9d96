#!/usr/bin/python3
"""Checks of the map tools.

  check_maps.py reproducible SCRATCH   rebuild into SCRATCH; every output
                                       equals the committed file
  check_maps.py refusals               small broken sources are each refused
                                       with the file, line and column
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "assets"))

import checks  # noqa: E402
import maplib  # noqa: E402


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


def _grid(w, h, floor_row=None, walls=(), pit=None):
    rows = []
    for y in range(h):
        row = ["."] * w
        if floor_row is not None and y >= floor_row:
            row = ["G"] * w
            if pit is not None:
                row[pit] = "."
        for c in walls:
            row[c] = "S"
        rows.append("".join(row))
    return rows


def _level(w, h, layers, extra_legend="", level="test"):
    text = ("level %s\ntitle T\nmap trevok.tilesets.m\ntileset t\nimage i\nbackground b\n"
            "zones z.vask\nstart_zone a\nstrip overworld\nsize %d %d\n\nlegend\n. empty\n"
            "G grass_t\nS stone_block\np pedestal_empty\n%s\n" % (level, w, h, extra_legend))
    for i, rows in enumerate(layers):
        text += "layer %d\n%s\n" % (i, "\n".join(rows))
    return text


def _zones(x, y, w, h):
    return "[t:entity, n:a] { specializes = base_zone; [zone] { name = a; x_pos = %d; y_pos = %d; width = %d; height = %d; } }\n" % (x, y, w, h)


def refusals():
    table = maplib.TileSetTable(os.path.join(HERE, "tilesets", "overworld.txt"), maplib.strip_frames("overworld"))
    good = _grid(16, 10, floor_row=8, walls=(0, 15))
    empty = _grid(16, 10)
    cases = [
        # (name, level text, zones text, the line and column expected, words expected)
        ("unknown character", _level(16, 10, [good[:3] + ["S....x........GS"] + good[4:], empty, empty]),
         _zones(0, 0, 256, 72), (22, 6), "unknown character"),
        ("short row", _level(16, 10, [good[:2] + ["S...GS"] + good[3:], empty, empty]),
         _zones(0, 0, 256, 72), (21, 7), "a row has 6 cells"),
        ("two layers", _level(16, 10, [good, empty]), _zones(0, 0, 256, 72), (29, 1), "three layers"),
        ("short layer", _level(16, 10, [good, empty[:9], empty]), _zones(0, 0, 256, 72), (29, 1), "has 9 rows"),
        ("unknown tile", _level(16, 10, [good, empty, empty], extra_legend="q no_such_tile"),
         _zones(0, 0, 256, 72), (17, 3), "unknown tile"),
        ("narrow zone", _level(16, 10, [good, empty, empty]), _zones(0, 0, 200, 72), (1, 1), "under 220"),
        ("band outside", _level(16, 10, [good, empty, empty]), _zones(0, 40, 256, 72), (1, 1), "leaves the map"),
        ("pit", _level(16, 10, [_grid(16, 10, floor_row=8, walls=(0, 15), pit=7), empty, empty]),
         _zones(0, 0, 256, 72), (27, 8), "no floor"),
        ("open edge", _level(16, 10, [_grid(16, 10, floor_row=8, walls=(0,)), empty, empty]),
         _zones(0, 0, 256, 72), (19, 1), "open edge"),
    ]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, level_text, zones_text, (line, column), words in cases:
            path = os.path.join(tmp, "level.txt")
            zones = os.path.join(tmp, "z.vask")
            open(path, "w").write(level_text)
            open(zones, "w").write(zones_text)
            try:
                level = maplib.Level(path)
                cells = level.cells(table.frames)
                checks.check_level(level, cells, table, zones)
                message = "(accepted)"
            except maplib.SourceError as e:
                message = str(e)
            where = os.path.basename(path) if "zone" not in words and "map" not in words and "220" not in words else "z.vask"
            expected = "%s:%d:%d:" % (zones if where == "z.vask" else path, line, column)
            ok = message.startswith(expected) and words in message
            print("%s %s: %s" % ("ok  " if ok else "FAIL", name, message.replace(tmp + "/", "")))
            failures += 0 if ok else 1
    # The overworld's pedestals are where the gameplay screen writes the artifacts.
    with tempfile.TemporaryDirectory() as tmp:
        rows = _grid(16, 36, floor_row=33, walls=(0, 15))
        path = os.path.join(tmp, "level.txt")
        open(path, "w").write(_level(16, 36, [rows, _grid(16, 36), _grid(16, 36)], level="trevok.levels.overworld"))
        open(os.path.join(tmp, "z.vask"), "w").write("")
        try:
            level = maplib.Level(path)
            checks.check_level(level, level.cells(table.frames), table, os.path.join(tmp, "z.vask"))
            message = "(accepted)"
        except maplib.SourceError as e:
            message = str(e)
        ok = "pedestal_empty" in message and ":5" in message
        print("%s pedestals: %s" % ("ok  " if ok else "FAIL", message.replace(tmp + "/", "")))
        failures += 0 if ok else 1
    print("%d passed, %d failed" % (len(cases) + 1 - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["reproducible"]:
        sys.exit(reproducible(sys.argv[2]))
    if sys.argv[1:2] == ["refusals"]:
        sys.exit(refusals())
    sys.exit(__doc__)
