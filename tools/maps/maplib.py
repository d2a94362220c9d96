"""Tile-set tables and the formats the game reads (the level sources are
world.py's).

A tile-set table (tilesets/<strip>.txt) gives each tile's collision flags,
alpha and meta, and the animated tiles. A map cell holds its tile's frame +
1, 0 for empty.
"""
import os
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


class SourceError(Exception):
    """A refusal with the place it concerns: file, line and column (1-based)."""

    def __init__(self, path, line, column, message):
        super().__init__("%s:%d:%d: %s" % (path, line, column, message))


# --- Tile strips ------------------------------------------------------------------

def strip_frames(strip):
    """Frame names of a tile strip, in frame order, from the art tables."""
    import sys
    sys.path.insert(0, os.path.join(ROOT, "tools", "assets"))
    from assetlib import tiles  # noqa: E402
    for picture in tiles.images():
        if picture.path == "tilesets/%s_tiles.png" % strip:
            return [name for name, _ in picture.frames]
    raise KeyError(strip)


# --- Tile-set tables ---------------------------------------------------------------

class TileSetTable:
    def __init__(self, path, frames):
        self.path = path
        self.frames = frames
        self.strip = ""
        self.name = ""
        self.tiles = {}   # frame name -> (cup, cdown, cleft, cright, alpha, meta dict)
        self.anims = []   # (name, loop, [(frame name, ms)])
        for number, raw in enumerate(open(path), 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            word, *rest = line.split()
            if word == "strip":
                self.strip = rest[0]
            elif word == "name":
                self.name = rest[0]
            elif word == "tile":
                if rest[0] not in frames:
                    raise SourceError(path, number, 6, "unknown tile " + rest[0])
                flags = [int(v) for v in rest[1:5]]
                meta = dict(kv.split("=", 1) for kv in rest[6:])
                self.tiles[rest[0]] = (*flags, rest[5], meta)
            elif word == "anim":
                steps = [(f, int(ms)) for f, ms in (s.split(":") for s in rest[2:])]
                for f, _ in steps:
                    if f not in frames:
                        raise SourceError(path, number, 6, "unknown tile " + f)
                self.anims.append((rest[0], rest[1], steps))
            else:
                raise SourceError(path, number, 1, "unknown line " + word)

    def flags(self, frame_name):
        t = self.tiles.get(frame_name)
        return (0, 0, 0, 0) if t is None else t[:4]

    def xml(self):
        """The tile set as the XML reader takes it: each tag on one line, since
        a read joins the lines with nothing between them."""
        animated = {}
        for name, _, steps in self.anims:
            for f, _ in steps:
                animated[f] = name
        out = ['<?xml version="1.0" encoding="ISO-8859-1"?>', "<Tileset>",
               "<Info><width>16</width><height>16</height><name>%s</name></Info>" % self.name, "<Tiles>"]
        for index, frame in enumerate(self.frames):
            cup, cdown, cleft, cright, alpha, meta = self.tiles.get(frame, (0, 0, 0, 0, "1", {}))
            if index == 0:
                cup = cdown = cleft = cright = 0
                meta = {}
            meta = dict(meta)
            if frame in animated:
                meta["animation_name"] = animated[frame]
            extra = "".join(' %s="%s"' % (k, meta[k]) for k in sorted(meta))
            out.append('<Tile id="%d" cleft="%d" cup="%d" cdown="%d" cright="%d" alpha="%s"%s/>' % (
                index, cleft, cup, cdown, cright, alpha, extra))
        out.append("</Tiles>")
        out.append("<AnimatedTiles>")
        for name, loop, steps in self.anims:
            frames = "".join('<Frame tile="%d" time="%d"/>' % (self.frames.index(f), ms) for f, ms in steps)
            out.append('<Animated name="%s" loop="%s">%s</Animated>' % (name, loop, frames))
        out.append("</AnimatedTiles>")
        out.append("</Tileset>")
        return "\n".join(out) + "\n"


# --- Maps --------------------------------------------------------------------------------

def vm_bytes(width, height, layers):
    """A tile map as the binary reader takes it: "VM", width, height, layer
    count (uint16 little-endian), the cells by layer and row, no meta."""
    out = bytearray(b"VM") + struct.pack("<HHH", width, height, len(layers))
    for grid in layers:
        for row in grid:
            for v in row:
                out += struct.pack("<H", v)
    return bytes(out)


# --- A small Vask reader, for the zones and entity files ---------------------------------

def vask_groups(text):
    """Top-level groups of a Vask text as (identifier, fields, children),
    children in the same form. Enough for the data tree's instance files."""
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    pos = 0

    def group(i):
        j = text.index("]", i)
        ident = text[i + 1:j]
        k = text.index("{", j)
        fields, children, cur = {}, [], ""
        k += 1
        while k < len(text):
            c = text[k]
            if text.startswith("[[", k):  # a script's source, up to its "]]"
                end = text.index("]]", k + 2)
                cur += text[k + 2:end]
                k = end + 2
                continue
            if c == "[":
                child, k = group(k)
                children.append(child)
                continue
            if c == "}":
                return (ident, fields, children), k + 1
            if c == ";":
                name, _, value = cur.partition("=")
                if name.strip():
                    fields[name.strip()] = value.strip()
                cur = ""
            else:
                cur += c
            k += 1
        raise ValueError("unclosed group " + ident)

    out = []
    while True:
        i = text.find("[", pos)
        if i < 0:
            return out
        g, pos = group(i)
        out.append(g)


def meta(ident):
    """'t:entity, n:player' -> {'t': 'entity', 'n': 'player'}."""
    out = {}
    for part in ident.split(","):
        key, _, value = part.strip().partition(":")
        out[key.strip()] = value.strip()
    return out
