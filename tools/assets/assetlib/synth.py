"""A small deterministic synthesiser: oscillators, envelopes, drums, mixing.

All sound is computed from the text sources with plain arithmetic; the only
randomness is a fixed linear-feedback noise register, so output never varies.
"""
import math
from array import array

RATE = 44100


def note_freq(name):
    """'A4' -> 440.0; sharps '#', flats 'b' (C#5, Bb4)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    n = steps[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        n += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((n + (octave - 4) * 12) / 12)


class Noise:
    """15-bit LFSR, the classic game-console noise channel; clocked at a given rate."""

    def __init__(self, seed=0x4A3F):
        self.reg = seed

    def samples(self, n, rate_hz):
        out, acc, step, reg = [], 0.0, rate_hz / RATE, self.reg
        level = 1.0 if reg & 1 else -1.0
        for _ in range(n):
            acc += step
            while acc >= 1.0:
                acc -= 1.0
                bit = (reg ^ (reg >> 1)) & 1
                reg = (reg >> 1) | (bit << 14)
                level = 1.0 if reg & 1 else -1.0
            out.append(level)
        self.reg = reg
        return out


def envelope(n, a=2.0, d=0.0, s=1.0, r=10.0, hold=None):
    """ADSR in milliseconds over n samples; the release starts at `hold` samples
    (default: so that it ends with the note)."""
    A, D, R = int(a * RATE / 1000), int(d * RATE / 1000), int(r * RATE / 1000)
    rel_start = n - R if hold is None else hold
    env = []
    for i in range(n):
        if i < A:
            v = i / A
        elif i < A + D:
            v = 1.0 - (1.0 - s) * (i - A) / D
        else:
            v = s
        if i >= rel_start:
            v *= max(0.0, 1.0 - (i - rel_start) / max(1, n - rel_start))
        env.append(v)
    return env


def tone(wave, n, f0, f1=None, duty=0.5, vib=(0.0, 0.0), vib_delay=0.0, phase=0.0):
    """One oscillator over n samples, the pitch sliding exponentially from f0 to f1."""
    f1 = f0 if f1 is None else f1
    out = []
    ph = phase
    depth, rate = vib
    delay = int(vib_delay * RATE / 1000)
    ratio = math.log(f1 / f0) / max(1, n)
    for i in range(n):
        f = f0 * math.exp(ratio * i)
        if depth and i > delay:
            f *= 1.0 + depth * math.sin(2 * math.pi * rate * (i - delay) / RATE)
        ph += f / RATE
        ph -= int(ph)
        if wave == "square":
            v = 1.0 if ph < duty else -1.0
        elif wave == "triangle":
            v = 4.0 * ph - 1.0 if ph < 0.5 else 3.0 - 4.0 * ph
        elif wave == "saw":
            v = 2.0 * ph - 1.0
        else:
            v = math.sin(2 * math.pi * ph)
        out.append(v)
    return out


def mix_into(buf, start, samples, gain=1.0, wrap=False):
    """Adds samples at start; with wrap, what runs past the end continues at the beginning."""
    n = len(buf)
    for i, v in enumerate(samples):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        buf[j] += v * gain


def lowpass(buf, cutoff_hz, loop=False):
    """One-pole low-pass. For a loop the filter runs over it twice so that its
    state at the seam is the state it has in steady play."""
    a = 1.0 - math.exp(-2 * math.pi * cutoff_hz / RATE)
    y = 0.0
    if loop:
        for v in buf:
            y += a * (v - y)
    out = array("d", bytes(8 * len(buf)))
    for i, v in enumerate(buf):
        y += a * (v - y)
        out[i] = y
    return out


def normalise(buf, peak):
    m = max(1e-9, max(abs(v) for v in buf))
    g = peak / m
    return array("d", (v * g for v in buf))


def level(buf, rms, peak):
    """Scales to the wanted loudness (RMS) unless that would push the peak past `peak`."""
    m = max(1e-9, max(abs(v) for v in buf))
    r = max(1e-9, (sum(v * v for v in buf) / len(buf)) ** 0.5)
    g = min(peak / m, rms / r)
    return array("d", (v * g for v in buf))


def to_pcm16(buf):
    out = array("h")
    for v in buf:
        s = int(round(v * 32767))
        out.append(max(-32767, min(32767, s)))
    return out


# ------------------------------------------------------------------ drums

def kick(n, noise):
    env = [math.exp(-i / (RATE * 0.045)) for i in range(n)]
    body = tone("sine", n, 140.0, 42.0)
    return [b * e for b, e in zip(body, env)]


def snare(n, noise):
    nz = noise.samples(n, 9000.0)
    body = tone("triangle", n, 190.0, 150.0)
    return [(0.75 * a * math.exp(-i / (RATE * 0.06)) + 0.45 * b * math.exp(-i / (RATE * 0.03)))
            for i, (a, b) in enumerate(zip(nz, body))]


def hat(n, noise, open_=False):
    nz = noise.samples(n, 30000.0)
    t = 0.09 if open_ else 0.018
    return [a * math.exp(-i / (RATE * t)) * 0.5 for i, a in enumerate(nz)]
