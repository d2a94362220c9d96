#include "game/Register.h"

#include "game/KestrixGame.h"
#include "game/resources/GameLevelResource.h"
#include "platform/reflect/Registry.h"
#include "scripting/Register.h"

namespace kestrix {

using namespace vt;

void registerGameTypes()
{
    registerScriptingTypes();
    // After the framework's resource types: a definition's type picks the
    // first class whose resource_type names it.
    registerClass<GameLevelResource>("GameLevelResource", "resource_type=\"game_level\"")
        .field("_title", &GameLevelResource::_title)
        .field("_musicName", &GameLevelResource::_musicName)
        .field("_mapName", &GameLevelResource::_mapName)
        .field("_zonesFile", &GameLevelResource::_zonesFile)
        .field("_tileset", &GameLevelResource::_tileset)
        .field("_tilesetImage", &GameLevelResource::_tilesetImage)
        .field("_background", &GameLevelResource::_background)
        .field("_scriptFile", &GameLevelResource::_scriptFile)
        .field("startZone", &GameLevelResource::startZone)
        .field("startX", &GameLevelResource::startX)
        .field("startY", &GameLevelResource::startY);
    registerClass<EscapeService>("EscapeService", "implements=\"update, render\"");
    registerClass<KestrixGame>("KestrixGame");
}

} // namespace kestrix
