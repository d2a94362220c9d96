"""Collects every output picture: drawn art files plus the composed ones."""
import os

from . import grid

# Art files that hold only helpers (motifs, parts) declare no "image"; the
# fonts have their own format and live in art/fonts/.


def all_images():
    specs = []
    for name in sorted(os.listdir(grid.ART_DIR)):
        if name.endswith(".txt"):
            specs += grid.parse_art(os.path.join(grid.ART_DIR, name))[0]
    from . import composed
    specs += composed.images()
    paths = [s.path for s in specs]
    assert len(paths) == len(set(paths)), "two pictures share an output path"
    return sorted(specs, key=lambda s: s.path)
