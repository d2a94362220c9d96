"""What the game's Vask reader passes over without a word, found by reading
a file byte by byte by the reader's own rules (content/VaskFile.cpp):

  - a field that a "}" cuts off: text before the "}" that closes a group,
    with no ";" to end it, is lost;
  - text between two ";" that is no field: a name holding blanks, or no "="
    at all, is what a ";" inside a value leaves of the value's rest;
  - text outside every group: what follows a group closed early, by a "}"
    inside a value;
  - a file that ends inside a group, which is lost with all it holds.

Text holding ";", "}" or quotes belongs in a raw block, [[ ... ]].
"""

RAW_HINT = "write such text in [[ ... ]]"


def _identifier(text):
    """The identifier a group's "[...]" text gives it, as the reader's
    SetIdentifier makes it: a meta identifier is named by its "n" value."""
    if text == "":
        return "*"
    if not any(c in text for c in ":,;"):
        return text
    name = ""
    for part in text.replace(" ", "").replace(";", ",").split(","):
        key, _, value = part.partition(":")
        if key.lower() == "n":
            name = value
    return name


class _Group:
    def __init__(self, line):
        self.line = line
        self.identifier = ""
        self.shown = ""  # the identifier as written, for messages
        self.name = ""
        self.value = ""
        self.reading_value = False
        self.in_string = False
        self.field_line = 0  # where the field being read began
        self.current = 0

    def add(self, c, line):
        if not self.field_line and c != " ":
            self.field_line = line
        if self.reading_value:
            self.value += c
        else:
            self.name += c

    def end_field(self):
        self.name = self.value = ""
        self.reading_value = self.in_string = False
        self.field_line = 0


class _Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.line = 1
        self.found = []
        self.unclosed = 0  # the line of the group the file ends inside

    def read(self):
        if self.pos >= len(self.data):
            return -1
        c = self.data[self.pos]
        self.pos += 1
        if c == 10:
            self.line += 1
        return c

    def peek(self):
        return self.data[self.pos] if self.pos < len(self.data) else -1

    def step_back(self):
        if self.pos > 0:
            self.pos -= 1

    def say(self, line, text):
        self.found.append((line, text))

    def skip_line(self):
        c = self.read()
        while c not in (-1, 10):
            c = self.read()

    def skip_block_comment(self):
        previous = 0
        c = self.read()
        while c != -1:
            if previous == 42 and c == 47:  # "*/": the "/" is read again
                self.step_back()
                return
            previous, c = c, self.read()

    def skip_control_bytes(self):
        c = self.read()
        while c != -1:
            if c > 30:
                self.step_back()
                return
            c = self.read()

    def outside(self):
        """Up to the next "[", skipping comments; stray text is said once a run."""
        previous, stray = 0, 0
        while True:
            c = self.read()
            if c == -1 or c == 91:
                if c == 91:
                    self.step_back()
                return
            if c == 47 and previous == 47:
                self.skip_line()
                previous = 0
                continue
            if c == 42 and previous == 47:
                self.skip_block_comment()
                previous = 42
                continue
            if c > 32 and c != 47 and not stray:
                stray = self.line
                self.say(stray, "text outside every group (a group before it was closed early, "
                                "by a '}' inside a value?), which is not read; " + RAW_HINT)
            if c == 10:
                stray = 0
            previous = c

    def store(self, g):
        name = g.name.strip()
        if not name:
            return
        if " " in name or not g.reading_value:
            what = "holds blanks" if " " in name else "has no '='"
            self.say(g.field_line, "in [%s], the field name '%s' %s: it is what a ';' inside a "
                                   "value leaves of the value's rest; %s" % (g.shown, name, what, RAW_HINT))

    def group(self):
        """One top-level group from its "["; False when the file ends inside it."""
        stack = [_Group(self.line)]
        while True:
            g = stack[-1]
            previous = g.current
            c = self.read()
            g.current = c
            if c == -1:
                self.unclosed = stack[0].line
                self.say(stack[0].line, "the file ends inside the group begun here (a '}' is "
                                        "missing), so nothing from there on is read")
                return False
            if c == 91:  # [
                if g.in_string:
                    g.add("[", self.line)
                elif self.peek() == 91:
                    self.read()
                    raw = bytearray()
                    while True:
                        d = self.read()
                        if d == -1:
                            break
                        if d == 93 and self.peek() == 93:
                            self.read()
                            break
                        raw.append(d)
                    g.value = raw.decode("latin-1")
                    g.field_line = g.field_line or self.line
                elif g.identifier == "":
                    text = bytearray()
                    d = self.read()
                    while d not in (-1, 93):
                        text.append(d)
                        d = self.read()
                    shown = text.decode("latin-1")
                    g.shown = shown.replace("*", "")
                    g.identifier = _identifier(g.shown)
                else:
                    self.step_back()
                    stack.append(_Group(self.line))
            elif c == 47:  # /
                if not g.in_string and previous == 47:
                    self.skip_line()
                    g.current = 0
                elif g.reading_value:
                    g.add("/", self.line)
            elif c == 42:  # *
                if g.in_string:
                    g.add("*", self.line)
                elif previous == 47:
                    self.skip_block_comment()
                    g.current = 42
                elif g.reading_value:
                    g.add("*", self.line)
            elif c == 59:  # ;
                self.store(g)
                g.end_field()
            elif c == 61:  # =
                g.reading_value = True
            elif c == 34:  # "
                if previous == 92:
                    g.add('"', self.line)
                else:
                    g.in_string = not g.in_string
            elif c == 123:  # {
                if g.reading_value or g.in_string:
                    g.add("{", self.line)
            elif c == 125:  # }
                if g.in_string:
                    g.add("}", self.line)
                    continue
                left = (g.name + ("=" + g.value if g.reading_value else "")).strip()
                if left:
                    self.say(g.field_line, "in [%s], '%s' is cut off by the '}' at line %d, which "
                                           "closes the group before a ';' ends it, so it is lost; "
                                           "end it with a ';', or %s" % (g.shown, left, self.line, RAW_HINT))
                stack.pop()
                if not stack:
                    return True
            elif c == 10:
                self.skip_control_bytes()
            elif c >= 32:
                g.add(chr(c), self.line)


def _read(data):
    reader = _Reader(bytes(data))
    while reader.pos < len(reader.data):
        reader.outside()
        if reader.pos >= len(reader.data):
            break
        if not reader.group():
            break
    return reader


def slips(data):
    """(line, text) of every slip in a Vask file's bytes, in file order."""
    return sorted(_read(data).found, key=lambda f: f[0])


def unclosed_group(data):
    """The line where the group begins that a Vask file's bytes end inside;
    0 when the file closes every group."""
    return _read(data).unclosed
