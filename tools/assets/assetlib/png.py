"""Minimal deterministic PNG writer and reader (8-bit RGB, no ancillary chunks).

Written by hand instead of through an imaging library so that the bytes depend
only on the pixels and on zlib: no timestamps, no library version strings.
"""
import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode(width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b) tuples."""
    raw = bytearray()
    for row in pixels:
        assert len(row) == width, "row width mismatch"
        raw.append(0)  # filter type None: pixel art compresses well without prediction
        for r, g, b in row:
            raw += bytes((r, g, b))
    assert len(pixels) == height, "height mismatch"
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", ihdr)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


def write(path, width, height, pixels):
    with open(path, "wb") as f:
        f.write(encode(width, height, pixels))


def read(path):
    """Reads back what `encode` writes (RGB, filter 0 only). Returns (w, h, rows)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    w = h = 0
    while pos < len(data):
        (n,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    rows, stride = [], 1 + 3 * w
    for y in range(h):
        line = raw[y * stride + 1:(y + 1) * stride]
        rows.append([tuple(line[i:i + 3]) for i in range(0, len(line), 3)])
    return w, h, rows
