"""MANIFEST.md: every output file with its suggested resource name and type."""


def render(specs, sounds):
    return ""
