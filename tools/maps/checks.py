"""The rules a level must keep: every zone wide enough, inside the map, with
a floor under every column of its visible band (no pit, no fall death), walled
at both sides, and the overworld's artifact pedestals where the game writes."""
import maplib

CAMERA_BELOW = 72  # the camera shows 72 px below a zone's rectangle
MIN_ZONE_WIDTH = 220


def zones_of(zones_path):
    out = []
    for ident, fields, children in maplib.vask_groups(open(zones_path).read()):
        entity = (ident, fields, children)
        zone = maplib.component(entity, "zone")
        if zone is not None:
            out.append({k: zone.get(k, "0") for k in ("name", "x_pos", "y_pos", "width", "height")})
    return out


def check_level(level, cells, table, zones_path):
    frames = table.frames
    layer0 = cells[0]

    def flags(column, row):
        v = layer0[row][column]
        return table.flags(frames[v - 1]) if v > 0 else (0, 0, 0, 0)

    header_line = 1
    for zone in zones_of(zones_path):
        name = zone["name"]
        x, y, w, h = (int(zone[k]) for k in ("x_pos", "y_pos", "width", "height"))
        where = "zone %s" % name
        if w < MIN_ZONE_WIDTH:
            raise maplib.SourceError(zones_path, header_line, 1, "%s is %d px wide, under %d" % (where, w, MIN_ZONE_WIDTH))
        bottom = y + h + CAMERA_BELOW
        if x < 0 or y < 0 or x + w > level.width * 16 or bottom > level.height * 16:
            raise maplib.SourceError(zones_path, header_line, 1, "the visible band of %s leaves the map" % where)
        first_row, last_row = y // 16, (bottom - 1) // 16
        first_col, last_col = x // 16, (x + w - 1) // 16
        for column in range(first_col, last_col + 1):
            if not any(flags(column, row)[0] for row in range(first_row, last_row + 1)):
                raise maplib.SourceError(level.path, level.row_line(0, last_row), column + 1,
                                         "column %d of %s has no floor in its visible band (a pit)" % (column, where))

        # Walls stand in the zone's own rows, above its floor.
        def walled(columns):
            return any(0 <= c < level.width and flags(c, row)[2] and flags(c, row)[3]
                       for c in columns for row in range(first_row, (y + h - 1) // 16 + 1))
        if not walled((first_col - 1, first_col)) or not walled((last_col, last_col + 1)):
            raise maplib.SourceError(level.path, level.row_line(0, first_row), first_col + 1,
                                     "%s has an open edge: a wall must close each side" % where)
    if level.header.get("level") == "trevok.levels.overworld":
        pedestal = frames.index("pedestal_empty") + 1
        for column in range(4, 8):
            if cells[1][30][column] != pedestal:
                raise maplib.SourceError(level.path, level.row_line(1, 30), column + 1,
                                         "layer 1, row 30, column %d must hold pedestal_empty" % column)
