"""Sound effects written as lists of tones with pitch slides and envelopes.

Source format (audio/sfx.txt):
  sound NAME          starts a sound; then
  out PATH / res NAME / use TEXT   as for tunes
  rms DB              loudness of the finished sound in dBFS (default -12); the
                      peak is always held at or below -1.5 dBFS
  WAVE START DUR F0 F1 VOL key=value ...
      WAVE is square, triangle, saw, sine or noise; START and DUR in ms; F0 -> F1
      the pitch slide in Hz (for noise, the noise clock); VOL the level;
      keys: duty, a (attack ms), r (release ms), vib=depth:rate
"""
import os

from . import synth
from .synth import RATE
from .music import write_wav

RMS = 10 ** (-12 / 20)
PEAK = 10 ** (-1.5 / 20)


def parse(path):
    sounds, cur = [], None
    for raw in open(path):
        s = raw.strip()
        if not s or s.startswith("#"):
            continue
        word, _, rest = s.partition(" ")
        if word == "sound":
            cur = {"name": rest.strip(), "out": "", "res": "", "use": "", "rms": RMS, "parts": []}
            sounds.append(cur)
        elif word in ("out", "res", "use"):
            cur[word] = rest.strip()
        elif word == "rms":
            cur["rms"] = 10 ** (float(rest) / 20)
        else:
            p = s.split()
            opts = dict(x.split("=", 1) for x in p[6:])
            cur["parts"].append((p[0], float(p[1]), float(p[2]), float(p[3]), float(p[4]), float(p[5]), opts))
    return sounds


def render(snd):
    end = max(st + du for _, st, du, *_ in snd["parts"])
    buf = [0.0] * (int(end * RATE / 1000) + RATE // 100)
    noise = synth.Noise()
    for wave_, st, du, f0, f1, vol, o in snd["parts"]:
        n = int(du * RATE / 1000)
        env = synth.envelope(n, a=float(o.get("a", 2)), r=float(o.get("r", du * 0.5)))
        if wave_ == "noise":
            # The noise clock slides in short chunks from f0 to f1.
            t, chunk = [], 256
            for k in range(0, n, chunk):
                rate = f0 * (f1 / f0) ** (k / max(1, n))
                t += noise.samples(min(chunk, n - k), rate)
        else:
            vib = tuple(float(x) for x in o.get("vib", "0:0").split(":"))
            t = synth.tone(wave_, n, f0, f1, duty=float(o.get("duty", 0.5)), vib=vib, vib_delay=0)
        synth.mix_into(buf, int(st * RATE / 1000), [a * b for a, b in zip(t, env)], vol)
    out = synth.lowpass(buf, 9000.0)
    # Effects are matched by loudness, so a buzzy square is not louder than a soft chime.
    return synth.level(out, snd["rms"], PEAK)


def build_all(path, outdir):
    done = []
    for snd in parse(path):
        pcm = synth.to_pcm16(render(snd))
        dest = os.path.join(outdir, snd["out"])
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        write_wav(dest, pcm)
        done.append({"path": snd["out"], "res": snd["res"], "use": snd["use"], "kind": "sound",
                     "loop": False, "samples": len(pcm), "seconds": len(pcm) / RATE})
    return done
