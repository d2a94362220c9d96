"""Collects every output picture: drawn art files plus the composed ones."""
import os

from . import grid

# Files in art/ that hold helpers (fonts, motifs) rather than pictures still go
# through the parser: they simply declare no "image".


def all_images():
    specs = []
    for name in sorted(os.listdir(grid.ART_DIR)):
        if name.endswith(".txt") and name != "font5x7.txt":
            specs += grid.parse_art(os.path.join(grid.ART_DIR, name))[0]
    from . import composed
    specs += composed.images()
    paths = [s.path for s in specs]
    assert len(paths) == len(set(paths)), "two pictures share an output path"
    return sorted(specs, key=lambda s: s.path)
