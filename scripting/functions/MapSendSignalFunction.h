#pragma once
// "map:send-signal" (signal, arguments...): sizes, meta data and tiles of
// the current level's tile map and tile set. Scripts give x, y, layer; the
// map takes the layer first. A cell takes any value it can hold: one that
// names no tile of the set is said, as it is in a map file, and set; one
// past 16 bits is refused. A cell outside the map is said too (each once
// per script owner).

#include "scripting/MapHelperService.h"
#include "scripting/ScriptEngineFunction.h"

namespace vt {

class MapSendSignalFunction : public ScriptEngineFunction
{
    VT_CLASS(MapSendSignalFunction, ScriptEngineFunction)
public:
    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override;
    void afterInit() override;

    /// Appends (key symbol . INTEGER) to the list; the new list.
    static Ref<Krell_Atom> addNumberToAssocList(Krell& interpreter, Ref<Krell_Atom> list,
                                                const std::string& key, int64_t value);
    /// Appends (key symbol . STRING) to the list; the new list.
    static Ref<Krell_Atom> addStringToAssocList(Krell& interpreter, Ref<Krell_Atom> list,
                                                const std::string& key, const std::string& value);

    /// ":SET-TILE": INTEGER 1 when set (a tile the set lacks said), 0 for a
    /// cell outside the map (said); NIL for a value no cell holds (refused).
    Ref<Krell_Atom> setTile(TileMap& map, const TileSet* tiles, int x, int y, int layer,
                            int tile) const;

    Ref<MapHelperService> _mapService;
};

} // namespace vt
