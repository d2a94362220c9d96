#!/usr/bin/python3
"""Builds the levels' binary maps, the XML tile sets, every resource file and
the level previews from the text sources in tools/maps/ and the asset tables.

usage: build.py [OUTDIR [PREVIEWDIR]]
OUTDIR defaults to data/resource_db of the repository, PREVIEWDIR to
tools/maps/previews (or OUTDIR/_previews for another OUTDIR). The output
depends on the sources only: run it twice, get the same bytes.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "assets"))

import maplib  # noqa: E402
import checks  # noqa: E402
import preview  # noqa: E402
import resources  # noqa: E402

TABLES = {"overworld": "overworld.txt", "tower": "tower.txt"}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


def main(argv):
    default_out = os.path.join(ROOT, "data", "resource_db")
    outdir = os.path.abspath(argv[1]) if len(argv) > 1 else default_out
    previews = os.path.abspath(argv[2]) if len(argv) > 2 else (
        os.path.join(HERE, "previews") if outdir == default_out else os.path.join(outdir, "_previews"))

    tables = {}
    for strip, name in sorted(TABLES.items()):
        table = maplib.TileSetTable(os.path.join(HERE, "tilesets", name), maplib.strip_frames(strip))
        tables[strip] = table
        write(os.path.join(outdir, "tilesets", table.name + "_tileset.xml"), table.xml())

    levels = []
    for name in sorted(os.listdir(os.path.join(HERE, "levels"))):
        if not name.endswith(".txt"):
            continue
        level = maplib.Level(os.path.join(HERE, "levels", name))
        table = tables[level.header["strip"]]
        cells = level.cells(table.frames)
        zones_path = os.path.join(ROOT, "data", "resource_db", "levels", level.header["zones"])
        checks.check_level(level, cells, table, zones_path)
        map_file = level.header["map"].split(".")[-1] + ".vm"
        write(os.path.join(outdir, "tilesets", map_file), maplib.vm_bytes(level.width, level.height, cells))
        strip_png = os.path.join(ROOT, "data", "resource_db", table.strip)
        write(os.path.join(previews, name[:-4] + ".png"),
              preview.render(level, cells, strip_png, zones_path, table))
        levels.append((level, map_file))

    for category, text in sorted(resources.resource_files(tables, levels).items()):
        write(os.path.join(outdir, category, "resources.vask"), text)
    print("built %d tile sets, %d levels and their resource files into %s" % (len(tables), len(levels), outdir))


if __name__ == "__main__":
    try:
        main(sys.argv)
    except maplib.SourceError as e:
        sys.exit(str(e))
