#include "scripting/Scripting.h"

#include "gfx/Gfx.h"
#include "platform/reflect/Registry.h"
#include "scripting/AudioService.h"
#include "scripting/ContentDbService.h"
#include "scripting/GameEntityService.h"
#include "scripting/GameSessionService.h"
#include "scripting/MapHelperService.h"
#include "scripting/ResourceService.h"

namespace vt {

void registerScriptingTypes()
{
    registerGfxTypes();

    registerClass<ContentDbService>("ContentDbService")
        .method("getTemplate", &ContentDbService::getTemplate)
        .method("loadContent", &ContentDbService::loadContent);
    registerClass<ResourceService>("ResourceService");
    registerClass<AudioService>("AudioService", "implements=\"update\"")
        .field("_resources", &AudioService::_resources, "injectable=1")
        .method("playSoundResource", &AudioService::playSoundResource)
        .method("playMusic", &AudioService::playMusic)
        .method("stopMusic", &AudioService::stopMusic);
    registerClass<GameSession>("GameSession");
    registerClass<GameSessionService>("GameSessionService")
        .method("getString", &GameSessionService::getString)
        .method("getInt", &GameSessionService::getInt)
        .method("setInt", &GameSessionService::setInt)
        .method("reset", &GameSessionService::reset);
    registerClass<SessionDbService>("SessionDbService");
    registerClass<MapHelperService>("MapHelperService");
    registerClass<ResourceDbService>("ResourceDbService");
    registerClass<GameEntityService>("GameEntityService", "implements=\"update, render\"")
        .field("_kernelInformation", &GameEntityService::_kernelInformation, "injectable=1")
        .method("initializeSystems", &GameEntityService::initializeSystems)
        .method("stopSystem", &GameEntityService::stopSystem)
        .method("startSystem", &GameEntityService::startSystem)
        .method("clearSystems", &GameEntityService::clearSystems)
        .method("clearEntities", &GameEntityService::clearEntities);
}

} // namespace vt
