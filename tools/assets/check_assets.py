#!/usr/bin/python3
"""Checks of the built assets, run by CTest.

  check_assets.py reproducible SCRATCH   rebuild into SCRATCH and compare byte for byte
                                         with the committed files (and find stale ones)
  check_assets.py sounds                 every sound and tune plays: format, length,
                                         level, no clipping, loops join smoothly
  check_assets.py pictures               every picture decodes as the game expects and
                                         the parallax layers cover one another
"""
import filecmp
import os
import shutil
import subprocess
import sys
from array import array

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(ROOT, "data", "resource_db")
sys.path.insert(0, HERE)

ASSET_EXT = (".png", ".wav", ".ogg")
failures = []


def fail(msg):
    failures.append(msg)
    print("FAIL: " + msg)


def built_files(tree):
    out = set()
    for d, _, files in os.walk(tree):
        for f in files:
            if f.endswith(ASSET_EXT):
                out.add(os.path.relpath(os.path.join(d, f), tree))
    return out


def reproducible(scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    subprocess.run(["/usr/bin/python3", os.path.join(HERE, "build.py"), scratch], check=True)
    fresh = built_files(scratch) - {os.path.join("_docs", "contact_sheet.png")}
    committed = built_files(DATA)
    for f in sorted(fresh - committed):
        fail("%s is built but not committed" % f)
    for f in sorted(committed - fresh):
        fail("%s is committed but no source builds it (stale?)" % f)
    for f in sorted(fresh & committed):
        if not filecmp.cmp(os.path.join(scratch, f), os.path.join(DATA, f), shallow=False):
            fail("%s differs from what its source builds" % f)
    for f in ("MANIFEST.md", "contact_sheet.png"):
        if not filecmp.cmp(os.path.join(scratch, "_docs", f), os.path.join(HERE, f), shallow=False):
            fail("tools/assets/%s differs from what the sources build" % f)
    print("compared %d files" % len(fresh))


def _soxi(path, flag):
    return subprocess.run(["soxi", flag, path], capture_output=True, text=True, check=True).stdout.strip()


def _stats(path):
    err = subprocess.run(["sox", path, "-n", "stats"], capture_output=True, text=True, check=True).stderr
    out = {}
    for line in err.splitlines():
        parts = line.rsplit(None, 1)
        if len(parts) == 2:
            out[parts[0].strip()] = parts[1]
    return out


def _decode(path):
    raw = subprocess.run(["sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-c", "1", "-"],
                         capture_output=True, check=True).stdout
    return array("h", raw)


def sounds():
    from assetlib import manifest  # noqa: F401  (import proves the tool modules load)
    manifest_text = open(os.path.join(HERE, "MANIFEST.md")).read()
    files = sorted(f for f in built_files(DATA) if f.endswith((".wav", ".ogg")))
    if not files:
        fail("no sounds found under data/resource_db")
    for f in files:
        path = os.path.join(DATA, f)
        music = f.endswith(".ogg")
        looped = ("`%s` |" % f) in manifest_text and "| true |" in next(
            l for l in manifest_text.splitlines() if l.startswith("| `%s`" % f))
        if _soxi(path, "-r") != "44100" or _soxi(path, "-c") != "1":
            fail("%s: expected 44100 Hz mono" % f)
        if not music and (_soxi(path, "-b") != "16" or _soxi(path, "-e") != "Signed Integer PCM"):
            fail("%s: expected 16-bit signed PCM" % f)
        seconds = float(_soxi(path, "-D"))
        lo, hi = (30.0, 60.0) if looped else ((5.0, 60.0) if music else (0.05, 3.0))
        if not lo <= seconds <= hi:
            fail("%s: %.2f s long, expected %g to %g s" % (f, seconds, lo, hi))
        st = _stats(path)
        peak, rms = float(st["Pk lev dB"]), float(st["RMS lev dB"])
        if peak > -1.0:
            fail("%s: peak %.2f dBFS, too close to clipping" % (f, peak))
        if rms < -30.0:
            fail("%s: RMS %.1f dBFS, (nearly) silent" % (f, rms))
        if looped:
            pcm = _decode(path)
            steps = sorted(abs(pcm[i + 1] - pcm[i]) for i in range(0, len(pcm) - 1, 7))
            typical = steps[int(len(steps) * 0.99)]
            seam = abs(pcm[0] - pcm[-1])
            if seam > typical:
                fail("%s: the loop seam jumps by %d, more than 99%% of the tune's own steps (%d)" % (
                    f, seam, typical))
        print("%-34s %6.2f s  peak %6.2f dB  rms %6.1f dB%s" % (f, seconds, peak, rms, "  loop" if looped else ""))


def pictures():
    from PIL import Image
    files = sorted(f for f in built_files(DATA) if f.endswith(".png"))
    for f in files:
        im = Image.open(os.path.join(DATA, f))
        if im.mode != "RGB":
            fail("%s: mode %s, the game expects plain RGB with a magenta mask" % (f, im.mode))
    # Parallax layers are placed by the game at fixed heights; below the horizon the
    # sky (layer 1) must never show through a gap between the landscape layers.
    layouts = {
        "overworld": (96, [(0, 144), (48, 48), (75, 13), (82, 10), (88, 12), (90, 11), (91, 14),
                           (105, 28), (124, 24), (132, 24)]),
        "tower_of_doom": (None, [(0, 144), (10, 142), (0, 150), (40, 104)]),
        "earth_temple": (None, [(0, 144), (40, 120), (70, 100), (90, 140)]),
    }
    for name, (horizon, layers) in layouts.items():
        ims = []
        for i, (y, h) in enumerate(layers, 1):
            im = Image.open(os.path.join(DATA, "backgrounds", "%s_background_%d.png" % (name, i)))
            if im.size != (320, h):
                fail("%s layer %d is %dx%d, expected 320x%d" % (name, i, im.size[0], im.size[1], h))
            ims.append((y, im.load(), im.size[1]))
        if horizon is None:
            continue
        gaps = [(x, sy) for x in range(320) for sy in range(horizon, 144)
                if not any(y <= sy < y + h and px[x, sy - y] != (255, 0, 255) for y, px, h in ims[1:])]
        if gaps:
            fail("%s: %d screen pixels below y %d show the sky, first at %s" % (name, len(gaps), horizon, gaps[0]))
    # The overworld's artifact tiles sit where the game writes them (frames 63-66).
    from assetlib import tiles
    frames = [n for n, _ in tiles.overworld().frames]
    want = ["earth_artifact", "fire_artifact", "water_artifact", "wind_artifact"]
    if frames[63:67] != want:
        fail("overworld artifact tiles are at %s" % [frames.index(w) if w in frames else None for w in want])
    print("checked %d pictures" % len(files))


def main(argv):
    cmd = argv[1] if len(argv) > 1 else ""
    if cmd == "reproducible":
        reproducible(argv[2])
    elif cmd == "sounds":
        sounds()
    elif cmd == "pictures":
        pictures()
    else:
        print(__doc__)
        return 2
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
