#!/usr/bin/env python3
"""Checks that every library includes only itself and the libraries below it.

Prints each upward include as FILE:LINE and exits 1 when there is one, 0
when there is none. A ROOT that is not a readable folder, or holds no
source file of any library, or a file or folder under it that cannot be
read, is refused with status 2: a check of nothing passes nothing.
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


class Unreadable(Exception):
    """A folder or file of the tree that could not be read."""


def check(root):
    """The upward includes under root, and how many source files were read."""
    problems = []
    files_read = 0

    def refuse(error):
        raise Unreadable(f"{error.filename}: {error.strerror}")

    for name, folder, _ in LIBRARIES:
        base = os.path.join(root, folder)
        if not os.path.isdir(base):
            continue  # a tree without that library
        for dirpath, _, files in os.walk(base, onerror=refuse):
            for f in sorted(files):
                if not f.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(dirpath, f)
                rel = os.path.relpath(full, root)
                if library_of(rel) != name:
                    continue  # a sub-library's file, checked under its own name
                try:
                    with open(full, encoding="utf-8", errors="replace") as src:
                        lines = src.readlines()
                except OSError as e:
                    refuse(e)
                files_read += 1
                for number, line in enumerate(lines, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = library_of(m.group(1))
                    if target is not None and target not in allowed(name):
                        problems.append(f"{rel}:{number}: {name} includes {m.group(1)} ({target})")
    return problems, files_read


USAGE = "usage: check_includes.py [ROOT]   (ROOT: the project root; by default this file's project)"


def refused(why):
    print(f"check_includes.py: {why}", file=sys.stderr)
    print(USAGE, file=sys.stderr)
    return 2


def main(argv):
    if argv in (["-h"], ["--help"]):
        print(USAGE)
        print()
        print(__doc__.strip())
        return 0
    if len(argv) > 1:
        return refused(f"one folder at most, not {len(argv)} arguments")
    if argv == [""]:
        return refused("an empty folder name")
    if argv and argv[0].startswith("-"):
        return refused(f"unknown option '{argv[0]}'")
    root = argv[0] if argv else os.path.join(os.path.dirname(__file__), "..", "..")
    root = os.path.abspath(root)
    if not os.path.isdir(root):
        return refused(f"{root} is not a folder")
    if not os.access(root, os.R_OK | os.X_OK):
        return refused(f"{root} cannot be read")
    try:
        problems, files_read = check(root)
    except Unreadable as e:
        print(f"check_includes.py: cannot read {e}", file=sys.stderr)
        return 2
    if files_read == 0:
        folders = ", ".join(folder + "/" for _, folder, _ in LIBRARIES[1:])
        return refused(f"{root} holds no source file in any library folder ({folders})")
    for p in problems:
        print(p)
    print(f"{len(problems)} upward include(s) in {files_read} files")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
