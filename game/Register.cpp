/*
 * Describes the game's classes to the reflection registry, so that code working by name can find
 * their fields, methods and component needs. Each registerClass call returns a builder, and the
 * chained field and method calls add a string name paired with a member pointer. Text attributes
 * carry the rest: component_types on a class, component_type on a lookup field, injectable=1 on a
 * service field. registerGameTypes is the one way in: it runs the scripting registration, then the
 * level resource, the systems, the screens and the game object. The compiler checks the member
 * pointers but not the strings, so a renamed component has to be changed here by hand.
 */
#include "game/Register.h"

#include "components/ZoneTeleporterComponent.h"
#include "game/KestrixGame.h"
#include "game/resources/GameLevelResource.h"
#include "game/screens/CreditsScreen.h"
#include "game/screens/GameOverOverlay.h"
#include "game/screens/GameplayLoadingScreen.h"
#include "game/screens/GameplayScreen.h"
#include "game/screens/LevelIntroOverlay.h"
#include "game/screens/TitleScreen.h"
#include "game/screens/VictoryOverlay.h"
#include "game/systems/DamageTimerSystem.h"
#include "game/systems/EntityHealthSystem.h"
#include "game/systems/EntityLifespanSystem.h"
#include "game/systems/EventEntitySystem.h"
#include "game/systems/FollowPathSystem.h"
#include "game/systems/HealthBarSystems.h"
#include "game/systems/ParticleGeneratorSystem.h"
#include "game/systems/ParticleSweeperSystem.h"
#include "game/systems/PlayerAbilitiesInitializerSystem.h"
#include "game/systems/PlayerHealthSystem.h"
#include "game/systems/PlayerInputSystem.h"
#include "game/systems/PlayerMovementSystem.h"
#include "game/systems/PowerupInitializerSystem.h"
#include "game/systems/ProjectileLauncherSystem.h"
#include "game/systems/ProjectileSystem.h"
#include "game/systems/ResourceLoaderSystem.h"
#include "game/systems/ResourceSweeperSystem.h"
#include "game/systems/ScriptInitializerSystem.h"
#include "game/systems/ScriptableDestroySystem.h"
#include "game/systems/ScriptableEventSweeperSystem.h"
#include "game/systems/ScriptableEventSystem.h"
#include "game/systems/VictoryCheckerSystem.h"
#include "game/systems/ZoneTeleporterSystem.h"
#include "platform/reflect/Registry.h"
#include "scripting/Register.h"

namespace kestrix {

using namespace vt;

namespace {

// Adds the eight lookups that PlayerInputSystem and PlayerMovementSystem have in common. It is a
// template because each member pointer is formed from the concrete System, so a class used here
// must have all eight members under exactly these names or the build fails. The builder comes in
// by non-const reference, so the caller needs a named one, not the temporary of a chained call.
template <class System>
void registerPlayerLookups(ClassBuilder<System>& builder)
{
    // Several names differ from their component: _bodyLookup goes with RenderBodyComponent,
    // _damageTimerLookup with RecentlyDamagedComponent and _genLookup with
    // ParticleGeneratorComponent. The attribute, not the member's name, states the component.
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

// One link of a builder chain: it starts with a dot and has no semicolon, so it must follow a
// registerClass call or another link, and the last use ends the statement. The registered name is
// made from the member itself, so the two cannot drift apart. The component must be a quoted
// literal, since it is joined to its neighbours at compile time: _bossLookup with "BossComponent"
// gives the field "_bossLookup" the attribute component_type="BossComponent".
#define KX_LOOKUP(System, member, component)                                                       \
    .field(#member, &System::member, "component_type=\"" component "\"")

// Registers the systems whose lookups fit the short macro form, along with a few that have no
// lookups. In each, component_types on the class is one comma-separated string, while
// component_type on a field names a single component; the two spellings differ by one letter and
// are not interchangeable.
void registerCombatSystems()
{
    // The lookup is called _powerupLookup, yet it is declared over CollectableItemComponent, the
    // same type the class lists.
    registerClass<PowerupInitializerSystem>("PowerupInitializerSystem",
                                            "component_types=\"CollectableItemComponent\"")
        KX_LOOKUP(PowerupInitializerSystem, _powerupLookup, "CollectableItemComponent");
    // Health is reached through a lookup only. The class list names PlayerComponent alone, so a
    // missing HealthComponent is not ruled out by the list.
    registerClass<PlayerAbilitiesInitializerSystem>("PlayerAbilitiesInitializerSystem",
                                                    "component_types=\"PlayerComponent\"")
        KX_LOOKUP(PlayerAbilitiesInitializerSystem, _playerLookup, "PlayerComponent")
            KX_LOOKUP(PlayerAbilitiesInitializerSystem, _healthLookup, "HealthComponent");
    registerClass<VictoryCheckerSystem>("VictoryCheckerSystem", "component_types=\"BossComponent\"")
        KX_LOOKUP(VictoryCheckerSystem, _bossLookup, "BossComponent");
    // Lists both the player and the recent damage, unlike EntityHealthSystem below, which lists
    // the damage alone. The body and the particle generator are not in the list and come through
    // lookups.
    registerClass<PlayerHealthSystem>(
        "PlayerHealthSystem", "component_types=\"PlayerComponent, RecentlyDamagedComponent\"")
        KX_LOOKUP(PlayerHealthSystem, _bodyLookup, "RenderBodyComponent")
            KX_LOOKUP(PlayerHealthSystem, _healthLookup, "HealthComponent")
                KX_LOOKUP(PlayerHealthSystem, _damagedLookup, "RecentlyDamagedComponent")
                    KX_LOOKUP(PlayerHealthSystem, _genLookup, "ParticleGeneratorComponent");
    // RecentlyDamagedComponent is looked up as _damagedLookup here but as _damageTimerLookup in
    // ProjectileSystem and the player systems. The name has to follow the member of the class
    // being registered.
    registerClass<DamageTimerSystem>("DamageTimerSystem",
                                     "component_types=\"RecentlyDamagedComponent\"")
        KX_LOOKUP(DamageTimerSystem, _damagedLookup, "RecentlyDamagedComponent");
    // The list asks only for RecentlyDamagedComponent, so nothing in it sets the player apart from
    // other damaged entities; _playerLookup gives the system the means to tell. The other eight
    // lookups cover what a damaged entity may or may not carry, so none of them can be taken for
    // granted from the list.
    registerClass<EntityHealthSystem>("EntityHealthSystem",
                                      "component_types=\"RecentlyDamagedComponent\"")
        KX_LOOKUP(EntityHealthSystem, _bodyLookup, "RenderBodyComponent")
            KX_LOOKUP(EntityHealthSystem, _healthLookup, "HealthComponent")
                KX_LOOKUP(EntityHealthSystem, _damagedLookup, "RecentlyDamagedComponent")
                    KX_LOOKUP(EntityHealthSystem, _genLookup, "ParticleGeneratorComponent")
                        KX_LOOKUP(EntityHealthSystem, _playerLookup, "PlayerComponent")
                            KX_LOOKUP(EntityHealthSystem, _attackableLookup, "AttackableComponent")
                                KX_LOOKUP(EntityHealthSystem, _damagesPlayerLookup,
                                          "DamagesPlayerComponent")
                                    KX_LOOKUP(EntityHealthSystem, _collideLookup,
                                              "CollidableBodyComponent")
                                        KX_LOOKUP(EntityHealthSystem, _pathFollowerLookup,
                                                  "PathFollowerComponent");
    // The health bar is a lookup and not part of the list, so entities that follow a path without
    // having a bar still fit the list.
    registerClass<FollowPathSystem>(
        "FollowPathSystem", "component_types=\"PathFollowerComponent, RenderBodyComponent\"")
        KX_LOOKUP(FollowPathSystem, _healthBarLookup, "HealthBarComponent");
    // HealthBarComponent is left out of the list but has a lookup. Adding it to the list would ask
    // for entities that have a bar already, which defeats a system meant to work on those with a
    // body and health alone.
    registerClass<HealthBarInitializerSystem>(
        "HealthBarInitializerSystem", "component_types=\"RenderBodyComponent, HealthComponent\"")
        KX_LOOKUP(HealthBarInitializerSystem, _bodyLookup, "RenderBodyComponent")
            KX_LOOKUP(HealthBarInitializerSystem, _healthLookup, "HealthComponent")
                KX_LOOKUP(HealthBarInitializerSystem, _healthBarLookup, "HealthBarComponent");
    // Has no lookup fields, so the list is all that is declared. It includes
    // RecentlyDamagedComponent, which ties this system to damaged entities, where the visibility
    // system next to it names the body instead.
    registerClass<HealthBarSyncSystem>(
        "HealthBarSyncSystem",
        "component_types=\"HealthComponent, HealthBarComponent, RecentlyDamagedComponent\"");
    registerClass<HealthBarVisibilitySystem>(
        "HealthBarVisibilitySystem",
        "component_types=\"HealthComponent, HealthBarComponent, RenderBodyComponent\"");
    // Here the lookup over HealthBarComponent is _barLookup, not _healthBarLookup as in the two
    // systems above that have one.
    registerClass<HealthBarSweeperSystem>("HealthBarSweeperSystem",
                                          "component_types=\"HealthBarComponent\"")
        KX_LOOKUP(HealthBarSweeperSystem, _barLookup, "HealthBarComponent");
    // The list describes the player's side only. Zones and teleporters belong to other component
    // types and are reached through their own lookups, so an entity with just a
    // ZoneTeleporterComponent does not fit the list.
    registerClass<ZoneTeleporterSystem>("ZoneTeleporterSystem",
                                        "component_types=\"PlayerComponent, RenderBodyComponent\"")
        KX_LOOKUP(ZoneTeleporterSystem, _zoneLookup, "ZoneComponent")
            KX_LOOKUP(ZoneTeleporterSystem, _zoneTeleporterLookup, "ZoneTeleporterComponent")
                KX_LOOKUP(ZoneTeleporterSystem, _playerLookup, "PlayerComponent")
                    KX_LOOKUP(ZoneTeleporterSystem, _bodyLookup, "RenderBodyComponent");
    // The list names the launcher alone; a launcher's body and the ProjectileComponent are reached
    // by lookup.
    registerClass<ProjectileLauncherSystem>("ProjectileLauncherSystem",
                                            "component_types=\"ProjectileLauncherComponent\"")
        KX_LOOKUP(ProjectileLauncherSystem, _launcherLookup, "ProjectileLauncherComponent")
            KX_LOOKUP(ProjectileLauncherSystem, _bodyLookup, "RenderBodyComponent")
                KX_LOOKUP(ProjectileLauncherSystem, _projectileLookup, "ProjectileComponent");
    // Six lookups against two listed types: collision, recent damage, health and the player are
    // not promised by the list.
    registerClass<ProjectileSystem>("ProjectileSystem",
                                    "component_types=\"ProjectileComponent, RenderBodyComponent\"")
        KX_LOOKUP(ProjectileSystem, _projectileLookup, "ProjectileComponent")
            KX_LOOKUP(ProjectileSystem, _bodyLookup, "RenderBodyComponent")
                KX_LOOKUP(ProjectileSystem, _collideLookup, "CollidableBodyComponent")
                    KX_LOOKUP(ProjectileSystem, _damageTimerLookup, "RecentlyDamagedComponent")
                        KX_LOOKUP(ProjectileSystem, _healthLookup, "HealthComponent")
                            KX_LOOKUP(ProjectileSystem, _playerLookup, "PlayerComponent");
    // The same component is _genLookup in the health and player systems but _generatorLookup here
    // and in the sweeper below.
    registerClass<ParticleGeneratorSystem>("ParticleGeneratorSystem",
                                           "component_types=\"ParticleGeneratorComponent\"")
        KX_LOOKUP(ParticleGeneratorSystem, _generatorLookup, "ParticleGeneratorComponent");
    registerClass<ParticleSweeperSystem>("ParticleSweeperSystem",
                                         "component_types=\"ParticleGeneratorComponent\"")
        KX_LOOKUP(ParticleSweeperSystem, _generatorLookup, "ParticleGeneratorComponent");
    // Declares no component_types and no lookups. Its state and its three handler methods are
    // registered by name instead, and _eventService carries no injectable mark, unlike the
    // services of the screens.
    registerClass<EventEntitySystem>("EventEntitySystem")
        .field("_eventService", &EventEntitySystem::_eventService)
        .field("_eventFired", &EventEntitySystem::_eventFired)
        .field("_event", &EventEntitySystem::_event)
        .method("handle", &EventEntitySystem::handle)
        .method("removeHandler", &EventEntitySystem::removeHandler)
        .method("handleEvent", &EventEntitySystem::handleEvent);
    // Has two lookups but no component_types, so the class itself states no component needs. The
    // macro links and the plain field and method calls can be mixed because both act on the same
    // builder. The three makeLisp methods are registered under their own names.
    registerClass<ScriptableEventSystem>("ScriptableEventSystem")
        KX_LOOKUP(ScriptableEventSystem, _scriptableLookup, "ScriptableComponent")
            KX_LOOKUP(ScriptableEventSystem, _bodyLookup, "RenderBodyComponent")
                .field("_scriptEngine", &ScriptableEventSystem::_scriptEngine)
                .method("makeLispSymbol", &ScriptableEventSystem::makeLispSymbol)
                .method("makeLispNil", &ScriptableEventSystem::makeLispNil)
                .method("makeLispString", &ScriptableEventSystem::makeLispString);
    // Only the class and its component list are registered; with no lookup or engine field named
    // here, by-name access finds none.
    registerClass<ScriptableDestroySystem>("ScriptableDestroySystem",
                                           "component_types=\"ScriptableComponent\"");
    registerClass<ScriptInitializerSystem>("ScriptInitializerSystem",
                                           "component_types=\"ScriptableComponent\"")
        KX_LOOKUP(ScriptInitializerSystem, _scriptableLookup, "ScriptableComponent")
            .field("_scriptEngine", &ScriptInitializerSystem::_scriptEngine);
    // Declares the event service as well as the script engine, where ScriptInitializerSystem has
    // only the engine. Its lookup is _scriptLookup, not _scriptableLookup as in the other two.
    registerClass<ScriptableEventSweeperSystem>("ScriptableEventSweeperSystem",
                                                "component_types=\"ScriptableComponent\"")
        KX_LOOKUP(ScriptableEventSweeperSystem, _scriptLookup, "ScriptableComponent")
            .field("_scriptEngine", &ScriptableEventSweeperSystem::_scriptEngine)
            .field("_eventService", &ScriptableEventSweeperSystem::_eventService);
}

#undef KX_LOOKUP

// Covers the player's systems and those for resources and lifespans. KX_LOOKUP is already
// undefined at this point, so the lookups are written out, and each name string must be kept equal
// to its member by hand.
void registerSystems()
{
    // Shared by both player systems, so that they keep declaring the same component needs; a
    // change here changes both.
    const char* const playerTypes = "component_types=\"PlayerComponent, RenderBodyComponent\"";
    // The builder is kept in a variable because registerPlayerLookups takes it by reference and
    // more fields follow afterwards.
    auto input = registerClass<PlayerInputSystem>("PlayerInputSystem", playerTypes);
    registerPlayerLookups(input);
    // Three lookups that only the input system adds, which makes eleven with the eight shared
    // ones.
    input
        .field("_itemLookup", &PlayerInputSystem::_itemLookup,
               "component_type=\"CollectableItemComponent\"")
        .field("_pathFollowerLookup", &PlayerInputSystem::_pathFollowerLookup,
               "component_type=\"PathFollowerComponent\"")
        .field("_projectileLookup", &PlayerInputSystem::_projectileLookup,
               "component_type=\"ProjectileComponent\"");
    // Gets the shared lookups and nothing more. A lookup added to registerPlayerLookups therefore
    // needs a member in this class too.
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

// Registers the screens and overlays. Fields marked injectable=1 are the services and helpers;
// unmarked fields are the screen's own state, such as timers and animations. The mark is text, so
// leaving it out still compiles.
void registerScreens()
{
    // Ten injectable fields, then _currentLevel, which is unmarked because it is the screen's own
    // state. The four methods are reachable by these exact names, so renaming one also changes the
    // name that callers going through the registry must use.
    registerClass<GameplayScreen>("GameplayScreen")
        .field("_audioService", &GameplayScreen::_audioService, "injectable=1")
        .field("_resourcesDbService", &GameplayScreen::_resourcesDbService, "injectable=1")
        .field("_screenManager", &GameplayScreen::_screenManager, "injectable=1")
        .field("_sessionManager", &GameplayScreen::_sessionManager, "injectable=1")
        .field("_entityManager", &GameplayScreen::_entityManager, "injectable=1")
        .field("_renderService", &GameplayScreen::_renderService, "injectable=1")
        .field("_contentDbService", &GameplayScreen::_contentDbService, "injectable=1")
        .field("_backgroundActionsService", &GameplayScreen::_backgroundActionsService,
               "injectable=1")
        .field("_mapHelper", &GameplayScreen::_mapHelper, "injectable=1")
        .field("_eventService", &GameplayScreen::_eventService, "injectable=1")
        .field("_currentLevel", &GameplayScreen::_currentLevel)
        .method("moveToZone", &GameplayScreen::moveToZone)
        .method("onPlayerDied", &GameplayScreen::onPlayerDied)
        .method("onPlayerWon", &GameplayScreen::onPlayerWon)
        .method("onArtifactCollected", &GameplayScreen::onArtifactCollected);
    registerClass<GameOverOverlay>("GameOverOverlay")
        .field("_resourcesDbService", &GameOverOverlay::_resourcesDbService, "injectable=1")
        .field("_screenService", &GameOverOverlay::_screenService, "injectable=1")
        .field("_audioService", &GameOverOverlay::_audioService, "injectable=1")
        .field("_actionsService", &GameOverOverlay::_actionsService, "injectable=1")
        .field("_renderService", &GameOverOverlay::_renderService, "injectable=1")
        .field("_backgroundHiderAnim", &GameOverOverlay::_backgroundHiderAnim)
        .field("_backgroundTimer", &GameOverOverlay::_backgroundTimer);
    // Beyond the five services of GameOverOverlay it takes _bgService and _sessionDb. The helper
    // _percentage is registered as a method despite its underscore, which elsewhere in this
    // function marks fields.
    registerClass<VictoryOverlay>("VictoryOverlay")
        .field("_resourcesDbService", &VictoryOverlay::_resourcesDbService, "injectable=1")
        .field("_screenService", &VictoryOverlay::_screenService, "injectable=1")
        .field("_audioService", &VictoryOverlay::_audioService, "injectable=1")
        .field("_actionsService", &VictoryOverlay::_actionsService, "injectable=1")
        .field("_renderService", &VictoryOverlay::_renderService, "injectable=1")
        .field("_bgService", &VictoryOverlay::_bgService, "injectable=1")
        .field("_sessionDb", &VictoryOverlay::_sessionDb, "injectable=1")
        .field("_windowAppearing", &VictoryOverlay::_windowAppearing)
        .field("_allDone", &VictoryOverlay::_allDone)
        .field("_textTimer", &VictoryOverlay::_textTimer)
        .method("_percentage", &VictoryOverlay::_percentage);
    registerClass<LevelIntroOverlay>("LevelIntroOverlay")
        .field("_resourcesDbService", &LevelIntroOverlay::_resourcesDbService, "injectable=1")
        .field("_audioService", &LevelIntroOverlay::_audioService, "injectable=1")
        .field("_renderService", &LevelIntroOverlay::_renderService, "injectable=1")
        .field("_titleText", &LevelIntroOverlay::_titleText)
        .field("_timer", &LevelIntroOverlay::_timer);
    // All its registered fields are injectable; it exposes no state and no methods.
    registerClass<GameplayLoadingScreen>("GameplayLoadingScreen")
        .field("_contentService", &GameplayLoadingScreen::_contentService, "injectable=1")
        .field("_resourceService", &GameplayLoadingScreen::_resourceService, "injectable=1")
        .field("_sessionDbService", &GameplayLoadingScreen::_sessionDbService, "injectable=1")
        .field("_scriptDbService", &GameplayLoadingScreen::_scriptDbService, "injectable=1")
        .field("_screenManager", &GameplayLoadingScreen::_screenManager, "injectable=1");
    // The five methods and the seven unmarked fields that follow the services include the menu
    // state: _currentButton, _doNext and _animFinished.
    registerClass<TitleScreen>("TitleScreen")
        .field("_resourcesDbService", &TitleScreen::_resourcesDbService, "injectable=1")
        .field("_screenService", &TitleScreen::_screenService, "injectable=1")
        .field("_audioService", &TitleScreen::_audioService, "injectable=1")
        .field("_actionsService", &TitleScreen::_actionsService, "injectable=1")
        .field("_renderService", &TitleScreen::_renderService, "injectable=1")
        .field("_sessionDb", &TitleScreen::_sessionDb, "injectable=1")
        .field("_backgroundHiderAnim", &TitleScreen::_backgroundHiderAnim)
        .field("_logoAnim", &TitleScreen::_logoAnim)
        .field("_backgroundTimer", &TitleScreen::_backgroundTimer)
        .field("_logoTimer", &TitleScreen::_logoTimer)
        .field("_animFinished", &TitleScreen::_animFinished)
        .field("_doNext", &TitleScreen::_doNext)
        .field("_currentButton", &TitleScreen::_currentButton)
        .method("moveUp", &TitleScreen::moveUp)
        .method("moveDown", &TitleScreen::moveDown)
        .method("hideEverything", &TitleScreen::hideEverything)
        .method("doSelection", &TitleScreen::doSelection)
        .method("highlightCurrentButton", &TitleScreen::highlightCurrentButton);
    registerClass<CreditsScreen>("CreditsScreen")
        .field("_resourcesDbService", &CreditsScreen::_resourcesDbService, "injectable=1")
        .field("_screenService", &CreditsScreen::_screenService, "injectable=1")
        .method("addLine", &CreditsScreen::addLine);
}

} // namespace

// The helpers return nothing and their builders end with them, so what they leave behind is in the
// registry alone. A new class belongs in the helper of its kind; one that no helper reaches from
// here is never registered by this code.
void registerGameTypes()
{
    // Has to stay first: the level resource below depends on the framework's resource types being
    // there already.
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
    registerCombatSystems();
    registerScreens();
    // Registered by name only, with no fields, methods or attributes.
    registerClass<KestrixGame>("KestrixGame");
}

} // namespace kestrix
