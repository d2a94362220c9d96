"""Collects every output picture: drawn art files plus the composed ones."""
import os

from . import grid

# Art files that hold only helpers (motifs, parts) declare no "image"; the
# fonts have their own format and live in art/fonts/.


def all_images():
    images = []
    for name in sorted(os.listdir(grid.ART_DIR)):
        if name.endswith(".txt"):
            images += grid.parse_art(os.path.join(grid.ART_DIR, name))[0]
    from . import composed
    images += composed.images()
    paths = [s.path for s in images]
    assert len(paths) == len(set(paths)), "two pictures share an output path"
    return sorted(images, key=lambda s: s.path)
