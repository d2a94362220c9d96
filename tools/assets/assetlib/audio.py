"""Sound effects and music (stub)."""


def build_all(outdir):
    return []
