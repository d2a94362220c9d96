"""Letter grids: the pictures' source form, and the art-file reader.

A grid is a list of strings of palette letters; "." is transparent. Pictures
are assembled from grids into frames, and frames into strips (left to right).
"""
import os

from . import palette


class Grid:
    def __init__(self, rows):
        self.rows = [list(r) for r in rows]
        self.h = len(self.rows)
        self.w = len(self.rows[0]) if self.rows else 0
        for r in self.rows:
            assert len(r) == self.w, "ragged grid"

    @classmethod
    def blank(cls, w, h, fill="."):
        return cls([fill * w] * h)

    def copy(self):
        return Grid(["".join(r) for r in self.rows])

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.rows[y][x]
        return "."

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h and c != ".":
            self.rows[y][x] = c

    def put(self, x, y, c):
        """Like set, but may also write transparency."""
        if 0 <= x < self.w and 0 <= y < self.h:
            self.rows[y][x] = c

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                self.set(ox + x, oy + y, other.rows[y][x])
        return self

    def flip(self):
        return Grid(["".join(reversed(r)) for r in self.rows])

    def flipv(self):
        return Grid(["".join(r) for r in reversed(self.rows)])

    def rot90(self):
        """Quarter turn clockwise."""
        return Grid(["".join(self.rows[self.h - 1 - y][x] for y in range(self.h)) for x in range(self.w)])

    def shift(self, dx, dy):
        out = Grid.blank(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                out.put(x + dx, y + dy, self.rows[y][x])
        return out

    def recolor(self, mapping):
        return Grid(["".join(mapping.get(c, c) for c in r) for r in self.rows])

    def crop(self, x, y, w, h):
        return Grid(["".join(self.get(x + i, y + j) for i in range(w)) for j in range(h)])

    def outline(self, colour="k"):
        """Adds a one-pixel outline around everything opaque (4-neighbourhood)."""
        out = self.copy()
        for y in range(self.h):
            for x in range(self.w):
                if self.rows[y][x] == "." and any(
                        self.get(x + dx, y + dy) != "." for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                    out.rows[y][x] = colour
        return out

    def rgb(self):
        cols = palette.COLOURS
        return [[cols[c] for c in r] for r in self.rows]

    def text(self):
        return ["".join(r) for r in self.rows]


def hstrip(frames):
    """Frames side by side, left to right, in one row."""
    h = frames[0].h
    out = Grid.blank(sum(f.w for f in frames), h)
    x = 0
    for f in frames:
        assert f.h == h, "frames of a strip must share a height"
        out.blit(f, x, 0)
        x += f.w
    return out


class ImageSpec:
    """One output picture described by an art file: frames, names for the manifest."""

    def __init__(self, path, fw, fh):
        self.path, self.fw, self.fh = path, fw, fh
        self.frames = []          # (name, Grid)
        self.resources = []       # (name, type)
        self.anims = []           # (name, {field: value}, [(set, frames)])
        self.use = ""
        self.handle = None

    def grid(self):
        return hstrip([g for _, g in self.frames])

    def frame_index(self, name):
        for i, (n, _) in enumerate(self.frames):
            if n == name:
                return i
        raise KeyError(name)


def _apply(op, args, lookup):
    src = lookup(args[0])
    if op == "flip":
        return src.flip()
    if op == "flipv":
        return src.flipv()
    if op == "rot90":
        return src.rot90()
    if op == "shift":
        return src.shift(int(args[1]), int(args[2]))
    if op == "recolor":
        return src.recolor({p[0]: p[2] for p in args[1:]})
    if op == "over":
        out = src.copy()
        for name in args[1:]:
            out.blit(lookup(name), 0, 0)
        return out
    if op == "splice":
        # Columns left of X from SRC, the rest from the second grid.
        other, cut = lookup(args[1]), int(args[2])
        return Grid(["".join(src.rows[y][:cut]) + "".join(other.rows[y][cut:]) for y in range(src.h)])
    if op == "copy":
        return src.copy()
    raise ValueError("unknown frame operation " + op)


def parse_art(path):
    """Reads an art file. Returns (images, defs) where defs maps names to Grids.

    Syntax, one statement a line ("#" starts a comment line):
      image PATH FW FH          a new output picture made of FW x FH frames
      res NAME TYPE             suggested resource name (manifest)
      anim NAME key=v ... set=1,2,3 ...   an animation over this picture's frames;
                                a value naming frames may use frame names
      use TEXT                  who uses the picture (manifest)
      handle X Y                suggested drawing handle (manifest)
      frame NAME [= OP ARGS]    the next frame, drawn below or derived
      def NAME [= OP ARGS]      a helper grid (any size) that is not output
    Drawn grids follow their frame/def line, one row a line.
    Operations: flip, flipv, rot90, shift SRC DX DY, recolor SRC a>b ..., over SRC TOP ...,
    splice SRC OTHER X, copy SRC.
    """
    images, defs, cur = [], {}, None
    pending = None  # (kind, name) waiting for grid lines
    rows = []

    def finish():
        nonlocal pending, rows
        if pending is None:
            return
        kind, name = pending
        assert rows, "%s: %s %s has no grid" % (path, kind, name)
        g = Grid(rows)
        store(kind, name, g)
        pending, rows = None, []

    def store(kind, name, g):
        # Frame names belong to their picture; defs are shared by the whole file.
        scope = local if kind == "frame" else defs
        assert name not in scope, "%s: duplicate name %s" % (path, name)
        scope[name] = g
        if kind == "frame":
            assert (g.w, g.h) == (cur.fw, cur.fh), "%s: frame %s is %dx%d, expected %dx%d" % (
                path, name, g.w, g.h, cur.fw, cur.fh)
            cur.frames.append((name, g))

    local = {}
    lookup = lambda n: local[n] if n in local else defs[n]
    for raw in open(path):
        line = raw.rstrip("\n")
        s = line.strip()
        if not s or s.startswith("#"):
            continue
        word = s.split()[0]
        if word in ("image", "res", "anim", "use", "frame", "def", "handle"):
            finish()
            parts = s.split()
            if word == "image":
                cur = ImageSpec(parts[1], int(parts[2]), int(parts[3]))
                images.append(cur)
                local = {}
            elif word == "res":
                cur.resources.append((parts[1], parts[2]))
            elif word == "use":
                cur.use = s[4:].strip()
            elif word == "handle":
                cur.handle = (int(parts[1]), int(parts[2]))
            elif word == "anim":
                fields, sets = {}, []
                for kv in parts[2:]:
                    k, v = kv.split("=", 1)
                    if k in ("frame_time", "loop"):
                        fields[k] = v
                    else:
                        sets.append((k, v))
                cur.anims.append((parts[1], fields, sets))
            else:
                name = parts[1]
                if len(parts) > 2 and parts[2] == "=":
                    store(word, name, _apply(parts[3], parts[4:], lookup))
                else:
                    pending = (word, name)
            continue
        assert pending is not None, "%s: grid line outside a frame: %r" % (path, line)
        rows.append(s)
    finish()
    # Animation frame lists may name frames; resolve them to indices now.
    for img in images:
        resolved = []
        for name, fields, sets in img.anims:
            rs = []
            for k, v in sets:
                idx = [str(int(t)) if t.isdigit() else str(img.frame_index(t)) for t in v.split(",")]
                rs.append((k, ",".join(idx)))
            resolved.append((name, fields, rs))
        img.anims = resolved
    return images, defs


ART_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "art")


def load_defs(name):
    return parse_art(os.path.join(ART_DIR, name))[1]
