#!/usr/bin/python3
"""Builds every Kestrix picture, sound and tune from the text sources beside this file.

usage: build.py [OUTDIR [DOCSDIR]]
OUTDIR defaults to data/resource_db of the repository; DOCSDIR (manifest and
contact sheet) defaults to tools/assets when OUTDIR is the default, else to
OUTDIR/_docs. The output depends on the sources only: run it twice, get the
same bytes.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

from assetlib import grid, png, sheet, manifest  # noqa: E402
from assetlib import pictures, audio  # noqa: E402


def main(argv):
    default_out = os.path.join(ROOT, "data", "resource_db")
    outdir = os.path.abspath(argv[1]) if len(argv) > 1 else default_out
    if len(argv) > 2:
        docs = os.path.abspath(argv[2])
    elif outdir == default_out:
        docs = HERE
    else:
        docs = os.path.join(outdir, "_docs")
    os.makedirs(docs, exist_ok=True)

    images = pictures.all_images()
    for image in images:
        path = os.path.join(outdir, image.path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        g = image.grid()
        png.write(path, g.w, g.h, g.rgb())

    sounds = audio.build_all(outdir)

    # Small sprites first, the big backgrounds last.
    order = ["title", "ui", "entities", "enemies", "items", "particles", "decorators", "tilesets", "backgrounds"]
    ranked = sorted(images, key=lambda s: (order.index(s.path.split("/")[0]), s.path))
    entries = [(s.path, s.grid(), s.fw, s.fh) for s in ranked]
    w, h, rows = sheet.build(entries)
    png.write(os.path.join(docs, "contact_sheet.png"), w, h, rows)
    with open(os.path.join(docs, "MANIFEST.md"), "w") as f:
        f.write(manifest.render(images, sounds))
    print("built %d pictures and %d sounds into %s" % (len(images), len(sounds), outdir))


if __name__ == "__main__":
    main(sys.argv)
