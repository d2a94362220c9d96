"""The two tile strips. Frame n draws tile index n (map value n + 1); frame 0
is never drawn by the map layers, so it stays empty.

Ground and stone pieces come from one drawn texture each; their outlines are
added here so that the nine pieces of a block always agree with each other.
"""
from . import arches
from .grid import Grid, ImageSpec, load_defs


def roll(g, dx, dy):
    """Shift with wrap-around, for seamless animation frames of tiling textures."""
    return Grid(["".join(g.get((x - dx) % g.w, (y - dy) % g.h) for x in range(g.w)) for y in range(g.h)])


def edged(tex, top=False, left=False, right=False, bottom=False, cap=None, line="k", shade="e"):
    t = tex.copy()
    if cap is not None:
        t.blit(cap, 0, 0)
    body_top = 6 if cap is not None else 0
    for y in range(16):
        if left:
            t.put(0, y, line)
            if y >= body_top:
                t.put(1, y, shade)
        if right:
            t.put(15, y, line)
            if y >= body_top:
                t.put(14, y, shade)
    if bottom:
        for x in range(16):
            t.put(x, 15, line)
            if (not left or x > 0) and (not right or x < 15):
                t.put(x, 14, shade)
    if top and cap is None:
        for x in range(16):
            t.put(x, 0, line)
    # Round off the outer corners.
    if top and left:
        t.put(0, 0, ".")
    if top and right:
        t.put(15, 0, ".")
    if bottom and left:
        t.put(0, 15, ".")
    if bottom and right:
        t.put(15, 15, ".")
    return t


def nine(tex, cap=None, line="k", shade="e"):
    """tl, t, tr, l, m, r, bl, b, br pieces of one block texture."""
    out = []
    for row in ("top", "mid", "bottom"):
        for col in ("left", "mid", "right"):
            out.append(edged(tex, top=row == "top", bottom=row == "bottom", left=col == "left",
                             right=col == "right", cap=cap if row == "top" else None, line=line, shade=shade))
    return out


def _spec(path, res, use, frames):
    image = ImageSpec(path, 16, 16)
    image.resources.append((res, "imagestrip"))
    image.use = use
    image.frames = frames
    return image


def overworld():
    d = load_defs("tiles_overworld.txt")
    cap = d["grass_cap"]
    f = [("empty", Grid.blank(16, 16))]
    names = ["grass_tl", "grass_t", "grass_tr", "dirt_l", "dirt", "dirt_r", "dirt_bl", "dirt_b", "dirt_br"]
    f += list(zip(names, nine(d["dirt"], cap=cap)))
    f += [("grass_column_top", edged(d["dirt"], top=True, left=True, right=True, cap=cap)),
          ("dirt_column", edged(d["dirt"], left=True, right=True)),
          ("dirt_column_bottom", edged(d["dirt"], left=True, right=True, bottom=True)),
          ("grass_block", edged(d["dirt"], top=True, left=True, right=True, bottom=True, cap=cap)),
          ("grass_flowers_t", edged(d["dirt"], top=True, cap=d["flower_cap"])),
          ("dirt_stones", d["dirt_stones"]),
          ("dirt_roots", d["dirt_roots"])]
    plank = d["plank"]
    f += [("plank_l", edged(plank, left=True)), ("plank_m", plank),
          ("plank_r", edged(plank, right=True)), ("plank_single", edged(plank, left=True, right=True)),
          ("bridge", d["bridge"])]
    for g in (f[-5][1], f[-3][1], f[-2][1]):
        for y in range(6, 16):  # the edge outline belongs to the plank only, not the air below
            for x in (0, 1, 14, 15):
                g.put(x, y, plank.get(x, y))
    snames = ["stone_tl", "stone_t", "stone_tr", "stone_l", "stone", "stone_r", "stone_bl", "stone_b", "stone_br"]
    f += list(zip(snames, nine(d["stone"], line="k", shade="a")))
    f += [("stone_mossy_t", edged(d["stone"], top=True).blit(d["moss"], 0, 1)),
          ("stone_block", edged(d["stone"], top=True, left=True, right=True, bottom=True, shade="a")),
          ("brick_back", d["brick_back"]), ("crate", d["crate"])]
    w = d["water_top0"]
    f += [("water_top%d" % i, roll(w, 4 * i, 0)) for i in range(4)]
    f += [("water_deep", d["water_deep"]), ("waterfall0", d["waterfall0"]),
          ("waterfall1", roll(d["waterfall0"], 0, 8))]
    f += [("spikes", d["spikes"]), ("spikes_down", d["spikes"].flipv()), ("thorns", d["thorns"])]
    for n in ("grass_tuft", "flowers_red", "flowers_yellow", "bush_l", "bush_r", "mushroom", "rock",
              "sign", "fence", "lantern", "trunk", "trunk_base"):
        f.append((n, d[n]))
    leaves = d["leaves"]
    top = leaves.copy()
    for x in range(16):
        top.put(x, 0, ".")
        top.put(x, 1, "d")
    bottom = leaves.copy()
    for x in range(16):
        bottom.put(x, 15, "d")
    f += [("leaves", leaves), ("leaves_top", top), ("leaves_bottom", bottom),
          ("vine", d["vine"]), ("bamboo", d["bamboo"]), ("cave", d["cave"])]
    assert len(f) == 63, "artifact tiles must stay at frames 63-66 (map values 64-67), not %d" % len(f)
    ped = d["pedestal"]
    core = load_defs("items.txt")
    for a in ("earth", "fire", "water", "wind"):
        t = ped.copy()
        t.blit(core["setting"].copy().blit(core[a + "_core"], 0, 0).shift(0, -3), 0, 0)
        f.append((a + "_artifact", t))
    f.append(("pedestal_empty", ped))
    # The way into the earth temple: its own sandstone arch, grown over outside.
    door = arches.doorway("Y", "T", "t", "E", key=("D", "L"), growth=d["temple_arch_growth"])
    f += list(zip(["temple_arch_tl", "temple_arch_tr", "temple_arch_bl", "temple_arch_br"], arches.quarters(door)))
    stone_back = d["stone"].recolor({"z": "g", "A": "a", "G": "x", "a": "K"})
    f.append(("stone_back", stone_back))
    f += _switch_tiles()
    # Planks in a cave, drawn on its back wall: no sky shows under them.
    names = ("plank_l", "plank_m", "plank_r")
    planks = dict(f)
    f += [(n + "_back", _over(stone_back, planks[n])) for n in names]
    return _spec("tilesets/overworld_tiles.png", "trevok.tilesets.overworld_image",
                 "tile image of the overworld (tileset_image of the level)", f)


def tower():
    d = load_defs("tiles_tower.txt")
    ow = load_defs("tiles_overworld.txt")
    f = [("empty", Grid.blank(16, 16))]
    names = ["block_tl", "block_t", "block_tr", "block_l", "block", "block_r", "block_bl", "block_b", "block_br"]
    f += list(zip(names, nine(d["block"], line="k", shade="x")))
    f += [("block_single", edged(d["block"], top=True, left=True, right=True, bottom=True, shade="x")),
          ("block_cracked", d["cracked"])]
    ledge = d["ledge"]
    l = ledge.copy()
    r = ledge.copy()
    s = ledge.copy()
    for y in range(0, 6):
        l.put(0, y, "k")
        r.put(15, y, "k")
        s.put(0, y, "k")
        s.put(15, y, "k")
    # Every tower ledge juts from the hall's back wall: drawn on it, it leaves
    # no hole in the wall around its thin plank.
    f += [(n, _over(d["wall_back"], g)) for n, g in
          (("ledge_l", l), ("ledge_m", ledge), ("ledge_r", r), ("ledge_single", s))]
    back = d["wall_back"]
    f += [("wall_back", back), ("wall_back_moss", back.copy().blit(d["moss_back"], 0, 0)),
          ("window_top", d["window_top"]), ("window_bottom", d["window_bottom"]),
          ("pillar_top", d["pillar_top"]), ("pillar", d["pillar"]), ("pillar_base", d["pillar_top"].flipv())]
    f += [("spikes", ow["spikes"]), ("spikes_down", ow["spikes"].flipv())]
    lava = d["lava_top0"]
    f += [("lava_top%d" % i, roll(lava, 4 * i, 0)) for i in range(4)]
    f += [("lava_deep", d["lava_deep"])]
    w = ow["water_top0"]
    f += [("water_top%d" % i, roll(w, 4 * i, 0)) for i in range(4)]
    f += [("water_deep", ow["water_deep"])]
    f += [("chain", d["chain"]), ("torch0", d["torch0"]), ("torch1", d["torch1"]), ("torch2", d["torch2"]),
          ("banner_top", d["banner_top"]), ("banner_bottom", d["banner_bottom"]), ("skulls", d["skulls"]),
          ("iron_crate", d["iron_crate"]), ("grate", d["grate"]), ("bones", d["bones"])]
    door = arches.stairs(arches.doorway("z", "A", "a", "x"))
    f += list(zip(["door_tl", "door_tr", "door_bl", "door_br"], arches.quarters(door)))
    return _spec("tilesets/tower_tiles.png", "trevok.tilesets.tower_of_doom_image",
                 "tile image of the tower of doom (tileset_image of the level)", f)


def _over(back, top):
    """A tile drawn over a back wall."""
    return back.copy().blit(top, 0, 0)


def _switch_tiles():
    """switch_off and switch_on: the switch picture's two frames as tiles, for
    a switch the map draws and a script lights (its entity has only a box)."""
    from .grid import ART_DIR, parse_art
    import os
    image = parse_art(os.path.join(ART_DIR, "switch.txt"))[0][0]
    frames = dict(image.frames)
    return [("switch_off", frames["dim"].copy()), ("switch_on", frames["lit"].copy())]


def _ledges(ledge):
    """ledge_l, ledge_m, ledge_r and ledge_single: the ends get an outline."""
    l, r, s = ledge.copy(), ledge.copy(), ledge.copy()
    for y in range(0, 6):
        for g, xs in ((l, (0,)), (r, (15,)), (s, (0, 15))):
            for x in xs:
                g.put(x, y, "k")
    return [l, ledge, r, s]


def temple():
    d = load_defs("tiles_temple.txt")
    ow = load_defs("tiles_overworld.txt")
    tw = load_defs("tiles_tower.txt")
    f = [("empty", Grid.blank(16, 16))]
    names = ["tblock_tl", "tblock_t", "tblock_tr", "tblock_l", "tblock", "tblock_r", "tblock_bl", "tblock_b",
             "tblock_br"]
    f += list(zip(names, nine(d["tblock"], line="k", shade="t")))
    f += [("tblock_single", edged(d["tblock"], top=True, left=True, right=True, bottom=True, shade="t")),
          ("tblock_carved", d["tblock_carved"]), ("tblock_cracked", d["tblock_cracked"])]
    f += [("earth_t", edged(d["earth"], top=True, cap=d["earth_cap"])), ("earth", d["earth"])]
    # Ledges, planks and the bridge stand before the temple's back wall.
    f += [(n, _over(d["back"], g)) for n, g in zip(["ledge_l", "ledge_m", "ledge_r", "ledge_single"],
                                                   _ledges(d["ledge"]))]
    f += [(n, _over(d["back"], g)) for n, g in zip(["plank_l", "plank_m", "plank_r"], _ledges(d["plank"])[:3])]
    f += [("bridge", _over(d["back"], d["bridge"]))]
    back = d["back"]
    f += [("back", back), ("back_moss", back.copy().blit(d["moss_back"], 0, 0)),
          ("back_glyph", back.copy().blit(d["glyph_back"], 0, 2)),
          ("back_crack", back.copy().blit(d["crack_back"], 0, 0))]
    f += [("roots_top", d["roots_top"]), ("roots", d["roots"]), ("vine", ow["vine"])]
    f += [("torch%d" % i, d["torch%d" % i]) for i in range(3)]
    f += [("pillar_top", d["pillar_top"]), ("pillar", d["pillar"]), ("pillar_base", d["pillar_top"].flipv()),
          ("idol", d["idol"]), ("urn", d["urn"]), ("bones", tw["bones"])]
    f += [("spikes", d["spikes"])]
    # Still water under the earth: the overworld's surface, a shade deeper.
    deeper = {"C": "c", "c": "B", "B": "b", "b": "N"}
    w = ow["water_top0"].recolor(deeper)
    f += [("water_top%d" % i, roll(w, 4 * i, 0)) for i in range(4)]
    f += [("water_deep", ow["water_deep"].recolor(deeper))]
    arch = arches.doorway("Y", "T", "t", "E", key=("D", "L"))
    f += list(zip(["arch_tl", "arch_tr", "arch_bl", "arch_br"], arches.quarters(arch)))
    f += [("shrine", d["shrine"])]
    f += [(n, _over(back, g)) for n, g in _switch_tiles()]
    return _spec("tilesets/earth_temple_tiles.png", "trevok.tilesets.earth_temple_image",
                 "tile image of the earth temple (tileset_image of the level)", f)


def images():
    return [overworld(), tower(), temple()]
