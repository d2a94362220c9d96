#!/usr/bin/python3
"""Builds the levels' binary maps, their zones and entity files, the XML tile
sets, every resource file and the level previews from the text sources in
tools/maps/ and the asset tables.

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
import world  # noqa: E402


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


def tile_tables():
    tables = {}
    for name in sorted(os.listdir(os.path.join(HERE, "tilesets"))):
        if name.endswith(".txt"):
            path = os.path.join(HERE, "tilesets", name)
            strip = name[:-4]
            tables[strip] = maplib.TileSetTable(path, maplib.strip_frames(strip))
    return tables


def load_world(tables, levels_dir):
    """Every level source, laid out, with its zones numbered; (level, cells, table)."""
    out = []
    for name in sorted(os.listdir(levels_dir)):
        if not name.endswith(".txt"):
            continue
        level = world.Level(os.path.join(levels_dir, name))
        table = tables[level.header["strip"]]
        cells = level.build(table.frames)
        for number, zone in enumerate(level.zones, 1):
            zone.id = number
        level.header["zones"] = "%s/zones.vask" % level.dir
        level.preview_name = name[:-4]
        out.append((level, cells, table))
    return out


def build(levels_dir, outdir, previews):
    """Every level of levels_dir and the tile sets into outdir; the level
    previews into previews, unless it is None."""
    tables = tile_tables()
    for strip, table in sorted(tables.items()):
        write(os.path.join(outdir, "tilesets", table.name + "_tileset.xml"), table.xml())

    built = load_world(tables, levels_dir)
    levels = [level for level, _, _ in built]
    templates = world.read_templates(os.path.join(ROOT, "data", "content_db"))
    entities = {}
    for level, cells, table in built:
        checks.check_level(level, cells, table)
        base = os.path.join(outdir, "levels")
        write(os.path.join(base, level.header["zones"]), world.zones_file(level))
        for zone in level.zones:
            entities[zone.tag] = world.zone_entities(levels, level, zone, templates, table.frames, cells)
            write(os.path.join(base, zone.entities_file), world.entities_file(level, zone, entities[zone.tag]))
        map_file = level.header["map"].split(".")[-1] + ".vm"
        w, h = level.size()
        write(os.path.join(outdir, "tilesets", map_file), maplib.vm_bytes(w, h, cells))
        level.map_file = map_file
    if previews is not None:
        for level, cells, table in built:
            strip_png = os.path.join(ROOT, "data", "resource_db", table.strip)
            write(os.path.join(previews, level.preview_name + ".png"),
                  preview.render(level, cells, strip_png, table, entities, templates))
        write(os.path.join(previews, "world.png"), preview.world_map(built, entities))

    for category, text in sorted(resources.resource_files(tables, [(l, l.map_file) for l in levels]).items()):
        write(os.path.join(outdir, category, "resources.vask"), text)
    return tables, levels


def main(argv):
    default_out = os.path.join(ROOT, "data", "resource_db")
    outdir = os.path.abspath(argv[1]) if len(argv) > 1 else default_out
    previews = os.path.abspath(argv[2]) if len(argv) > 2 else (
        os.path.join(HERE, "previews") if outdir == default_out else os.path.join(outdir, "_previews"))
    tables, levels = build(os.path.join(HERE, "levels"), outdir, previews)
    print("built %d tile sets, %d levels, %d zones and their files into %s"
          % (len(tables), len(levels), sum(len(l.zones) for l in levels), outdir))


if __name__ == "__main__":
    try:
        main(sys.argv)
    except maplib.SourceError as e:
        sys.exit(str(e))
