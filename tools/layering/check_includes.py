#!/usr/bin/env python3
"""Checks that every library includes only itself and the libraries below it.

Usage: check_includes.py [ROOT]   (ROOT: the project root; default: this
file's project). Prints each upward include as FILE:LINE and exits 1 when
there is one, 0 when there is none.
"""
import os
import re
import sys

# Each library, the folder it lives in, and what it may include besides
# itself. Order matters for the folder lookup: longer prefixes first.
LIBRARIES = [
    ("platform_media", "platform/media", ["platform"]),
    ("platform", "platform", []),
    ("framework", "framework", ["platform", "platform_media"]),
    ("entities", "entities", ["platform", "platform_media", "framework"]),
    ("content", "content", ["platform", "platform_media", "framework", "entities"]),
    ("gfx", "gfx", ["platform", "platform_media", "framework", "entities", "content"]),
    ("lisp", "lisp", ["platform"]),
    ("net", "net", ["platform", "platform_media", "framework"]),
    ("game_components", "components",
     ["platform", "platform_media", "framework", "entities", "content", "gfx"]),
    ("scripting", "scripting",
     ["platform", "platform_media", "framework", "entities", "content", "gfx", "lisp",
      "game_components"]),
    ("game", "game",
     ["platform", "platform_media", "framework", "entities", "content", "gfx", "lisp",
      "game_components", "scripting"]),
]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def library_of(path):
    """The library whose folder holds the path (relative to the root), or None."""
    for name, folder, _ in LIBRARIES:
        if path == folder or path.startswith(folder + "/"):
            return name
    return None


def allowed(name):
    for lib, _, below in LIBRARIES:
        if lib == name:
            return set(below) | {name}
    return set()


def check(root):
    problems = []
    for name, folder, _ in LIBRARIES:
        base = os.path.join(root, folder)
        for dirpath, _, files in os.walk(base):
            for f in sorted(files):
                if not f.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(dirpath, f)
                rel = os.path.relpath(full, root)
                if library_of(rel) != name:
                    continue  # a sub-library's file, checked under its own name
                with open(full, encoding="utf-8", errors="replace") as src:
                    for number, line in enumerate(src, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = library_of(m.group(1))
                        if target is not None and target not in allowed(name):
                            problems.append(f"{rel}:{number}: {name} includes {m.group(1)} ({target})")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    problems = check(os.path.abspath(root))
    for p in problems:
        print(p)
    print(f"{len(problems)} upward include(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
