"""The shared palette: one letter per colour, read from palette.txt."""
import os

MASK = (255, 0, 255)
_HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def load(path=os.path.join(_HERE, "palette.txt")):
    colours, names = {}, {}
    for line in open(path):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        letter, hexrgb, *desc = line.split()
        assert len(letter) == 1 and letter not in colours, "duplicate palette letter " + letter
        colours[letter] = tuple(int(hexrgb[i:i + 2], 16) for i in (0, 2, 4))
        names[letter] = " ".join(desc)
    assert colours["."] == MASK, "'.' must be the mask colour"
    return colours, names


COLOURS, NAMES = load()
