"""Builds all sound effects and tunes; tunes render in parallel (they are the slow part)."""
import os
from multiprocessing import Pool

from . import music, sfx

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AUDIO = os.path.join(HERE, "audio")


def _tune(args):
    path, outdir, serial = args
    return music.build(path, outdir, serial)


def build_all(outdir):
    tunes = sorted(os.listdir(os.path.join(AUDIO, "music")))
    # Each tune gets its own fixed stream serial number.
    jobs = [(os.path.join(AUDIO, "music", t), outdir, 7100 + i) for i, t in enumerate(tunes)]
    with Pool(min(len(jobs), max(2, os.cpu_count() or 2))) as pool:
        done = pool.map(_tune, jobs)
    done += sfx.build_all(os.path.join(AUDIO, "sfx.txt"), outdir)
    return sorted(done, key=lambda d: d["path"])
