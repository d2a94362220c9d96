#include "game/Register.h"

#include "game/KestrixGame.h"
#include "game/resources/GameLevelResource.h"
#include "game/systems/EntityLifespanSystem.h"
#include "game/systems/PlayerInputSystem.h"
#include "game/systems/PlayerMovementSystem.h"
#include "game/systems/ResourceLoaderSystem.h"
#include "game/systems/ResourceSweeperSystem.h"
#include "platform/reflect/Registry.h"
#include "scripting/Register.h"

namespace kestrix {

using namespace vt;

namespace {

template <class System>
void registerPlayerLookups(ClassBuilder<System>& builder)
{
    builder
        .field("_attackableLookup", &System::_attackableLookup,
               "component_type=\"AttackableComponent\"")
        .field("_playerLookup", &System::_playerLookup, "component_type=\"PlayerComponent\"")
        .field("_bodyLookup", &System::_bodyLookup, "component_type=\"RenderBodyComponent\"")
        .field("_collideLookup", &System::_collideLookup,
               "component_type=\"CollidableBodyComponent\"")
        .field("_healthLookup", &System::_healthLookup, "component_type=\"HealthComponent\"")
        .field("_damageTimerLookup", &System::_damageTimerLookup,
               "component_type=\"RecentlyDamagedComponent\"")
        .field("_damagesPlayerLookup", &System::_damagesPlayerLookup,
               "component_type=\"DamagesPlayerComponent\"")
        .field("_genLookup", &System::_genLookup, "component_type=\"ParticleGeneratorComponent\"");
}

void registerSystems()
{
    const char* const playerTypes = "component_types=\"PlayerComponent, RenderBodyComponent\"";
    auto input = registerClass<PlayerInputSystem>("PlayerInputSystem", playerTypes);
    registerPlayerLookups(input);
    input
        .field("_itemLookup", &PlayerInputSystem::_itemLookup,
               "component_type=\"CollectableItemComponent\"")
        .field("_pathFollowerLookup", &PlayerInputSystem::_pathFollowerLookup,
               "component_type=\"PathFollowerComponent\"")
        .field("_projectileLookup", &PlayerInputSystem::_projectileLookup,
               "component_type=\"ProjectileComponent\"");
    auto movement = registerClass<PlayerMovementSystem>("PlayerMovementSystem", playerTypes);
    registerPlayerLookups(movement);
    registerClass<ResourceLoaderSystem>("ResourceLoaderSystem",
                                        "component_types=\"RenderBodyComponent\"")
        .field("_bodyLookup", &ResourceLoaderSystem::_bodyLookup,
               "component_type=\"RenderBodyComponent\"");
    registerClass<ResourceSweeperSystem>("ResourceSweeperSystem",
                                         "component_types=\"RenderBodyComponent\"")
        .field("_bodyLookup", &ResourceSweeperSystem::_bodyLookup,
               "component_type=\"RenderBodyComponent\"");
    registerClass<EntityLifespanSystem>("EntityLifespanSystem",
                                        "component_types=\"LifespanComponent\"")
        .field("_lifespanLookup", &EntityLifespanSystem::_lifespanLookup,
               "component_type=\"LifespanComponent\"");
}

} // namespace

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
    registerSystems();
    registerClass<EscapeService>("EscapeService", "implements=\"update, render\"");
    registerClass<KestrixGame>("KestrixGame");
}

} // namespace kestrix
