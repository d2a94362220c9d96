"""The rules every room keeps: wide enough for the screen, walled at both
sides from top to bottom, a floor under every column (pits have floors: no
fall leaves the screen), and the overworld's artifact pedestals where the
game writes them."""
import maplib
import world

MIN_ZONE_WIDTH = 220


def _flags(cells, table, column, row):
    v = cells[0][row][column]
    return table.flags(table.frames[v - 1]) if v > 0 else (0, 0, 0, 0)


def check_level(level, cells, table):
    for zone in level.zones:
        col0, row0 = zone.at
        x, y, w, h = zone.rect()
        line = zone.line
        if w < MIN_ZONE_WIDTH:
            raise maplib.SourceError(level.path, line, 1, "zone %s is %d px wide, under %d" % (zone.short, w, MIN_ZONE_WIDTH))
        if h < 72:
            raise maplib.SourceError(level.path, line, 1, "zone %s is %d rows high, under 9" % (zone.short, zone.height))
        for edge in (col0, col0 + zone.width - 1):
            for r in range(row0, row0 + zone.height):
                f = _flags(cells, table, edge, r)
                if not (f[2] and f[3]):
                    number = zone.rows[r - row0][0]
                    raise maplib.SourceError(level.path, number, edge - col0 + 1,
                                             "zone %s has an open edge: its first and last columns are wall" % zone.short)
        for c in range(col0 + 1, col0 + zone.width - 1):
            if not any(_flags(cells, table, c, r)[0] for r in range(row0, row0 + zone.height)):
                number = zone.rows[-1][0]
                raise maplib.SourceError(level.path, number, c - col0 + 1,
                                         "column %d of zone %s has no floor (a pit without a bottom)" % (c - col0, zone.short))
    if level.name == "trevok.levels.overworld":
        pedestal = table.frames.index("pedestal_empty") + 1
        start = next((z for z in level.zones if z.tag == "overworld.start_zone"), None)
        if start is None:
            raise maplib.SourceError(level.path, 1, 1, "the overworld has no zone start_zone")
        for column in range(4, 8):
            if cells[1][30][column] != pedestal:
                r = 30 - start.at[1]
                number = start.rows[r][0] if 0 <= r < len(start.rows) else start.line
                raise maplib.SourceError(level.path, number, column - start.at[0] + 1,
                                         "layer 1, row 30, column %d must hold pedestal_empty" % column)
