/*
 * Answers a script's questions about the current tile map and tile set, and changes single cells.
 * call() rejects unknown signals first, then handles each known one, reading its arguments before
 * it looks at whether a map or tile set exists. The map and tile set are fetched anew from the
 * service on each call, so nothing here outlives a level change. Association lists are built by
 * appending pairs, and writing a cell goes through setTile(), which checks the cell and then the
 * value.
 */
#include "scripting/functions/MapSendSignalFunction.h"

#include "framework/GameKernel.h"
#include "gfx/tilemap/Tile.h"
#include "platform/Exception.h"
#include "scripting/functions/SignalArgs.h"

#include <map>

namespace vt {

using namespace signal_args;

namespace {

/// The meta fields as an association list in ascending key order, each key
/// a symbol ":" + key; NIL without fields.
Ref<Krell_Atom> metaList(Krell& interpreter, const std::map<std::string, std::string>& meta)
{
    Ref<Krell_Atom> list = Krell::makeNil();
    for (const auto& [key, value] : meta)
        list = MapSendSignalFunction::addStringToAssocList(interpreter, list, ":" + key, value);
    return list;
}

} // namespace

void MapSendSignalFunction::afterInit()
{
    _mapService = GameKernel::serviceNamed<MapHelperService>(getKernel(), "MapHelperService");
}

Ref<Krell_Atom> MapSendSignalFunction::addNumberToAssocList(Krell& interpreter,
                                                            Ref<Krell_Atom> list,
                                                            const std::string& key, int64_t value)
{
    // The result must replace the caller's list: a list that starts as NIL has no last cell to
    // hang the pair on.
    return Krell::append(std::move(list),
                         Krell::cons(interpreter.makeSymbol(key), Krell::MakeInt(value)));
}

Ref<Krell_Atom> MapSendSignalFunction::addStringToAssocList(Krell& interpreter,
                                                            Ref<Krell_Atom> list,
                                                            const std::string& key,
                                                            const std::string& value)
{
    return Krell::append(std::move(list),
                         Krell::cons(interpreter.makeSymbol(key), Krell::MakeString(value)));
}

Ref<Krell_Atom> MapSendSignalFunction::setTile(TileMap& map, const TileSet* tiles, int x, int y,
                                               int layer, int tile) const
{
    const std::string op = "map:send-signal :SET-TILE";
    // Cells count from 0, so on a map 20 cells wide x = 19 is the last column and x = 20 is
    // outside. The cell is judged before the value: tile 70000 at an outside cell answers 0 and is
    // not refused.
    if (x < 0 || y < 0 || layer < 0 || x >= map.getWidth() || y >= map.getHeight() ||
        layer >= map.countLayers()) {
        sayOnce(op, "outside",
                "the cell x = " + intToText(x) + ", y = " + intToText(y) + ", layer " +
                    intToText(layer) + " is outside the map (" + intToText(map.getWidth()) + " x " +
                    intToText(map.getHeight()) + " cells in " + intToText(map.countLayers()) +
                    (map.countLayers() == 1 ? " layer" : " layers") + "), so nothing is set");
        return Krell::MakeInt(0);
    }
    // A cell holds 16 bits, so 65535 is the largest value and 65536 is refused here before it
    // could wrap to 0.
    if (tile < 0 || tile > 65535)
        return refuse(op, "tile", "tile = " + intToText(tile) + " is out of range (0 to 65535)");
    // Kept, as a map file's cell is: such a cell draws and blocks nothing.
    const int count = tiles ? tiles->countTiles() + tiles->countAnimatedTiles() : 0;
    // The test is > and not >= because value v names tile v - 1: with 10 tiles, 10 is the last one
    // and 11 is missing. Without a tile set there is nothing to compare with, and the value is set
    // unremarked.
    if (tiles && tile > count)
        sayOnce(op, "missing tile",
                "tile = " + intToText(tile) + " names a tile the tile set does not have (it has " +
                    intToText(count) +
                    "; a cell's value v names tile v - 1); it is set all the same, and such a cell "
                    "draws nothing and blocks nothing");
    return Krell::MakeInt(map.setTile(layer, x, y, tile));
}

Ref<Krell_Atom> MapSendSignalFunction::call(Krell& interpreter, const Ref<Krell_Atom>& args)
{
    const std::string signal = signalOf(argAt(args.get(), 0));
    // Either pointer may be null, and each signal below tests just the one it needs.
    TileMap* map = _mapService ? _mapService->getCurrentTilemap() : nullptr;
    TileSet* tiles = _mapService ? _mapService->getCurrentTileset() : nullptr;
    // Past the int range a number is clamped to it, and so still lies
    // outside the map (or the tile set) instead of wrapping onto a cell.
    auto integer = [&](const std::string& op, int index, const char* name) {
        const Krell_Atom* atom = argAt(args.get(), index);
        requireArgType("map:send-signal " + op, name, atom, Krell_Atom::ATOM_TYPE_INTEGER);
        return numberOf(atom);
    };
    // Before a level has set them, every map signal answers NIL.
    const bool known = signal == ":COUNT-LAYERS" || signal == ":MAP-DIMENSIONS" ||
                       signal == ":TILE-DIMENSIONS" || signal == ":GET-MAP-INFO" ||
                       signal == ":GET-TILESET-INFO" || signal == ":GET-TILE-INFO" ||
                       signal == ":SET-TILE" || signal == ":GET-TILE";
    // Tested ahead of the null checks, so a misspelt signal throws even when no level is loaded. A
    // new signal has to be added to the list above as well as given a branch below.
    if (!known)
        throw Exception("Unknown signal: (map:send-signal :" + signal + ")");

    if (signal == ":GET-TILE-INFO") {
        // The number goes to the tile set as given; no shift between a cell's value and a tile's
        // number is made here.
        const int index = integer(":GET-TILE-INFO", 1, "tile");
        Ref<Tile> tile = tiles ? tiles->getTileInfo(index) : nullptr;
        if (!tile)
            return Krell::makeNil();
        Ref<Krell_Atom> list = Krell::makeNil();
        list = addNumberToAssocList(interpreter, list, ":COLLIDE-UP", tile->collideUp);
        list = addNumberToAssocList(interpreter, list, ":COLLIDE-RIGHT", tile->collideRight);
        list = addNumberToAssocList(interpreter, list, ":COLLIDE-DOWN", tile->collideDown);
        return addNumberToAssocList(interpreter, list, ":COLLIDE-LEFT", tile->collideLeft);
    }
    if (signal == ":SET-TILE") {
        // Each argument is read in its own statement, which fixes the order of the checks: inside
        // one call's argument list C++ would leave it open which bad argument is met first.
        // Reading them before the map test also checks their types when there is no map.
        const int x = integer(":SET-TILE", 1, "x");
        const int y = integer(":SET-TILE", 2, "y");
        const int layer = integer(":SET-TILE", 3, "layer");
        const int tile = integer(":SET-TILE", 4, "tile");
        return map ? setTile(*map, tiles, x, y, layer, tile) : Krell::makeNil();
    }
    if (signal == ":GET-TILE") {
        const int x = integer(":GET-TILE", 1, "x");
        const int y = integer(":GET-TILE", 2, "y");
        const int layer = integer(":GET-TILE", 3, "layer");
        return map ? Krell::MakeInt(map->getTile(layer, x, y)) : Krell::makeNil();
    }
    if (signal == ":GET-TILESET-INFO")
        return tiles ? metaList(interpreter, tiles->metaData()) : Krell::makeNil();
    // A dotted pair, not a list: tiles 32 wide and 16 high give (32 . 16), so the height is the
    // cdr itself.
    if (signal == ":TILE-DIMENSIONS")
        return tiles ? Krell::cons(Krell::MakeInt(tiles->getTileWidth()),
                                   Krell::MakeInt(tiles->getTileHeight()))
                     : Krell::makeNil();
    // The tile set signals are answered above and need no map; the three signals left all do.
    if (!map)
        return Krell::makeNil();
    if (signal == ":COUNT-LAYERS")
        return Krell::MakeInt(map->countLayers());
    if (signal == ":MAP-DIMENSIONS")
        return Krell::cons(Krell::MakeInt(map->getWidth()), Krell::MakeInt(map->getHeight()));
    // Reached by elimination, so a signal marked as known but given no branch of its own would be
    // answered with the map's meta data.
    return metaList(interpreter, map->metaData()); // :GET-MAP-INFO
}

} // namespace vt
