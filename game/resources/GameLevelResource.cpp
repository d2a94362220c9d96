/*
 * Fills the level's members from its definition, with empty text for a name that the definition
 * lacks.
 */
#include "game/resources/GameLevelResource.h"

#include "gfx/resources/ResourceDefinition.h"
#include "platform/text/Text.h"

namespace kestrix {

void GameLevelResource::_loadDefinition()
{
    const vt::ResourceDefinition& d = *_definition;
    _title = d.getField("title", "");
    _musicName = d.getField("music_name", "");
    _mapName = d.getField("map_name", "");
    _zonesFile = d.getField("zones_file", "");
    _tileset = d.getField("tileset", "");
    _tilesetImage = d.getField("tileset_image", "");
    _background = d.getField("background", "");
    _scriptFile = d.getField("script_file", "");
    startZone = d.getField("start_zone", "");
    // A missing start_x or start_y gives 1, not the 0 that the member holds before the definition
    // is read.
    startX = int32_t(vt::textToInt(d.getField("start_x", "1")));
    startY = int32_t(vt::textToInt(d.getField("start_y", "1")));
}

} // namespace kestrix
