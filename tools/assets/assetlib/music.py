"""Tunes written as sections of chords, melody and drum steps.

Source format (audio/music/*.txt), one statement a line, "#" starts a comment line:
  out PATH            output file under the resource tree (.ogg)
  res NAME            suggested resource name;  use TEXT  who plays it
  loop 1|0            a loop is rendered so that its end runs into its start
  tempo BPM           four steps to a beat
  voice NAME WAVE key=value ...   lead / bass / arp / pad settings:
                      vol, duty, a, d, s, r (ms), vib=depth:rate, oct (arp, pad)
  section NAME BARS   starts a section of BARS bars of 16 steps; inside it:
    chords C:16 Am:16 ...        chord symbol and length in steps
    lead E5:4 r:2 ...            notes (or r for rest) and lengths in steps
    bass STYLE                   pulse (8ths root/octave), walk (root fifth), hold
    arp STYLE                    up (16ths through the chord), none
    drums PATTERN                one character a step, repeated: k s h o .
  song A B A ...      section order
"""
import math
import os
import subprocess
import tempfile
import wave

from . import synth
from .synth import RATE

QUALITIES = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10),
             "maj7": (0, 4, 7, 11), "dim": (0, 3, 6), "sus4": (0, 5, 7), "5": (0, 7)}


def chord_notes(symbol, octave):
    root = symbol[0]
    rest = symbol[1:]
    if rest[:1] in ("#", "b"):
        root += rest[0]
        rest = rest[1:]
    base = synth.note_freq(root + str(octave))
    return [base * 2 ** (i / 12) for i in QUALITIES[rest]]


class Tune:
    def __init__(self, path):
        self.name = os.path.splitext(os.path.basename(path))[0]
        self.out, self.res, self.use, self.loop, self.tempo = "", "", "", True, 120
        self.voices, self.sections, self.song = {}, {}, []
        cur = None
        for raw in open(path):
            s = raw.strip()  # "#" comments take whole lines: sharps use the same sign
            if not s or s.startswith("#"):
                continue
            word, _, rest = s.partition(" ")
            parts = rest.split()
            if word == "out":
                self.out = rest.strip()
            elif word == "res":
                self.res = rest.strip()
            elif word == "use":
                self.use = rest.strip()
            elif word == "loop":
                self.loop = rest.strip() == "1"
            elif word == "tempo":
                self.tempo = float(rest)
            elif word == "voice":
                opts = dict(p.split("=", 1) for p in parts[2:])
                self.voices[parts[0]] = (parts[1], opts)
            elif word == "section":
                cur = {"bars": int(parts[1]), "chords": [], "lead": [], "bass": "pulse", "arp": "none",
                       "drums": ""}
                self.sections[parts[0]] = cur
            elif word == "chords":
                cur["chords"] += [(t.split(":")[0], int(t.split(":")[1])) for t in parts]
            elif word == "lead":
                cur["lead"] += [(t.split(":")[0], int(t.split(":")[1])) for t in parts if t != "|"]
            elif word in ("bass", "arp"):
                cur[word] = parts[0]
            elif word == "drums":
                cur["drums"] = rest.replace(" ", "")
            elif word == "song":
                self.song += parts
            else:
                raise ValueError("%s: unknown statement %s" % (path, word))
        for name in self.song:
            sec = self.sections[name]
            for key in ("chords", "lead"):
                total = sum(n for _, n in sec[key])
                assert total == sec["bars"] * 16, "%s section %s: %s cover %d steps, expected %d" % (
                    path, name, key, total, sec["bars"] * 16)

    # Whole samples per step, so that a loop is a whole number of samples long.
    def step_samples(self):
        return int(round(RATE * 60.0 / self.tempo / 4))

    def render(self):
        sp = self.step_samples()
        steps = sum(self.sections[n]["bars"] * 16 for n in self.song)
        tail = 0 if self.loop else RATE * 2
        length = steps * sp + tail
        buf = [0.0] * length
        noise = synth.Noise()
        pos = 0
        for name in self.song:
            sec = self.sections[name]
            self._section(buf, sec, pos, sp, noise)
            pos += sec["bars"] * 16 * sp
        out = synth.lowpass(buf, 7000.0, loop=self.loop)
        return synth.normalise(out, 0.70)

    def _voice(self, name):
        wave_, o = self.voices.get(name, ("square", {}))
        f = lambda k, d: float(o.get(k, d))
        vib = tuple(float(x) for x in o.get("vib", "0:0").split(":"))
        return wave_, f, vib

    def _note(self, buf, voice, start, n, freq, gain_scale=1.0):
        wave_, f, vib = self._voice(voice)
        env = synth.envelope(n, a=f("a", 3), d=f("d", 60), s=f("s", 0.7), r=min(f("r", 40), n * 1000.0 / RATE))
        t = synth.tone(wave_, n, freq, duty=f("duty", 0.5), vib=vib, vib_delay=f("vib_delay", 120))
        synth.mix_into(buf, start, [a * b for a, b in zip(t, env)], f("vol", 0.3) * gain_scale, wrap=self.loop)

    def _section(self, buf, sec, pos, sp, noise):
        # Lead: each note sounds for its length, released slightly early so repeats re-strike.
        t = pos
        for pitch, n in sec["lead"]:
            if pitch != "r":
                self._note(buf, "lead", t, n * sp - sp // 8, synth.note_freq(pitch))
            t += n * sp
        # Chords drive bass, arpeggio and pad.
        t = pos
        for symbol, n in sec["chords"]:
            bass = chord_notes(symbol, 2)
            if sec["bass"] == "pulse":
                for k in range(0, n, 2):
                    f0 = bass[0] * (2 if (k // 2) % 2 else 1)
                    self._note(buf, "bass", t + k * sp, 2 * sp - sp // 4, f0)
            elif sec["bass"] == "walk":
                for k in range(0, n, 4):
                    f0 = bass[0] if (k // 4) % 2 == 0 else bass[0] * 2 ** (7 / 12)
                    self._note(buf, "bass", t + k * sp, 4 * sp - sp // 2, f0)
            elif sec["bass"] == "hold":
                self._note(buf, "bass", t, n * sp, bass[0])
            if sec["arp"] == "up":
                wave_, f, _ = self._voice("arp")
                tones = chord_notes(symbol, int(f("oct", 5)))
                for k in range(n):
                    self._note(buf, "arp", t + k * sp, sp, tones[k % len(tones)])
            if "pad" in self.voices:
                wave_, f, _ = self._voice("pad")
                for fr in chord_notes(symbol, int(f("oct", 4))):
                    self._note(buf, "pad", t, n * sp, fr, gain_scale=0.5)
            t += n * sp
        # Drums.
        pat = sec["drums"]
        if pat:
            for k in range(sec["bars"] * 16):
                c = pat[k % len(pat)]
                if c == ".":
                    continue
                n = sp * 4 if c in "ko" else sp * 2
                s = {"k": lambda: synth.kick(n, noise), "s": lambda: synth.snare(n, noise),
                     "h": lambda: synth.hat(n, noise), "o": lambda: synth.hat(n, noise, True)}[c]()
                gain = {"k": 0.55, "s": 0.30, "h": 0.10, "o": 0.10}[c]
                synth.mix_into(buf, pos + k * sp, s, gain, wrap=self.loop)


def write_wav(path, pcm):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def encode_ogg(pcm, out_path, serial):
    """Through Debian's oggenc; a fixed serial number keeps the stream bytes stable."""
    with tempfile.TemporaryDirectory() as tmp:
        wav_path = os.path.join(tmp, "in.wav")
        write_wav(wav_path, pcm)
        subprocess.run(["oggenc", "-Q", "-q", "2", "-s", str(serial), "-o", out_path, wav_path], check=True)


def build(path, outdir, serial):
    tune = Tune(path)
    pcm = synth.to_pcm16(tune.render())
    dest = os.path.join(outdir, tune.out)
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    encode_ogg(pcm, dest, serial)
    return {"path": tune.out, "res": tune.res, "use": tune.use, "kind": "music", "loop": tune.loop,
            "samples": len(pcm), "seconds": len(pcm) / RATE}
