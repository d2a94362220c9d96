/*
 * Runs one level: loads its parts, spawns its zones and their entities, sets up drawing and moves
 * the player between zones. loadResources has to succeed before enter, which uses the level, map,
 * tiles and zone templates stored there without testing them. The session carries state between
 * levels: which level to load, which zone to enter first, and which artifacts are collected. Data
 * that the level cannot start without is reported and then thrown as an exception, while lesser
 * faults are reported and play goes on. leave takes down the entities, systems, render groups and
 * callbacks that enter set up.
 */
#include "game/screens/GameplayScreen.h"

#include "components/FieldLimits.h"
#include "components/PropertiesComponent.h"
#include "components/RenderBodyComponent.h"
#include "components/ZoneComponent.h"
#include "components/ZoneTeleporterComponent.h"
#include "content/ContentDbLoader.h"
#include "content/EntityFactory.h"
#include "entities/Entity.h"
#include "entities/InitializerEntityProcessingSystem.h"
#include "entities/World.h"
#include "framework/GameEvent.h"
#include "framework/Problems.h"
#include "game/DataLimits.h"
#include "game/LevelChecks.h"
#include "game/screens/GameOverOverlay.h"
#include "game/screens/LevelIntroOverlay.h"
#include "game/screens/VictoryOverlay.h"
#include "gfx/ReportOnce.h"
#include "gfx/VeltrumGfx.h"
#include "gfx/cameras/FollowEntityCameraBehaviour.h"
#include "gfx/cameras/RenderCamera.h"
#include "gfx/requests/RectangleRenderRequest.h"
#include "gfx/requests/TileMapRequest.h"
#include "gfx/resources/AnimationResource.h"
#include "gfx/resources/ImageResource.h"
#include "gfx/resources/ResourceManager.h"
#include "gfx/tilemap/TileReadException.h"
#include "platform/System.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/Input.h"
#include "platform/reflect/Registry.h"
#include "platform/text/Text.h"
#include "scripting/GameKeys.h"
#include "scripting/actions/FadeScreenAction.h"

#include <algorithm>

namespace kestrix {

using namespace vt;

namespace {

// Joined to zone and entity file names as it stands; no separator is put between them.
const char* const kLevelsDir = kestrix::levelchecks::kLevelsFolder;
// addRenderGroups creates the groups in this order. leave removes the same eight by a list of its
// own, so a group added here needs adding there as well.
const char* const kGroups[] = {"background", "map_background", "map_middle", "sprites",
                               "map_front",  "foreground",     "ui",         "effects"};
const char* const kOverworld = "trevok.levels.overworld";

// How one artifact shows in the overworld map: the session key that is 1 once it is collected, and
// the column and tile value of its marker.
struct Artifact
{
    const char* key;
    int column;
    int value;
};
// updateArtifactTiles compares its count with a literal 4, the length of this table, so a change
// in the number of entries must be made there too.
const Artifact kArtifacts[] = {{"trevok.powerups.earth_artifact", 4, 64},
                               {"trevok.powerups.fire_artifact", 5, 65},
                               {"trevok.powerups.water_artifact", 6, 66},
                               {"trevok.powerups.wind_artifact", 7, 67}};
// Layer and row are common to all the markers: they fill columns 4 to 7 of row 30 on layer 1,
// which addMapLayers puts into the map_middle group.
constexpr int kArtifactLayer = 1;
constexpr int kArtifactRow = 30;

// The overworld start zone's door into the tower: with the four artifacts
// in, every move into that zone opens it and places a teleporter over it,
// into no group, so that it stays when the player leaves the zone.
struct FinalDoor
{
    const char* level;
    const char* zone;
    const char* door; // the tag of the zone's door entity
    const char* openAnimation;
    const char* teleporter; // its template
    // Copied unchanged into the teleporter component, so these are in its units: the area runs
    // from 80 to 112 across and from 496 to 528 down.
    int x, y, width, height;
    const char* targetLevel;
    const char* targetZone;
};
const FinalDoor kFinalDoor = {.level = kOverworld,
                              .zone = "overworld.start_zone",
                              .door = "final_zone_door_instance",
                              .openAnimation = "trevok.entities.final_zone_door.open",
                              .teleporter = "base_zone_teleporter",
                              .x = 80,
                              .y = 496,
                              .width = 32,
                              .height = 32,
                              .targetLevel = "trevok.levels.tower_of_doom",
                              .targetZone = "tower_of_doom.zone_01"};

// One picture of a parallax background. The first layer of a list is the back one, which
// clearBehind counts on to cover the screen.
struct BackgroundLayer
{
    const char* image;
    int height;
    float y;
    float speed; // 0: the layer keeps its default speed
};

// The backgrounds a level can name, each with its layers. A level's background field has to equal
// one of these names exactly; buildBackground gives a background without layers for any other.
const std::vector<std::pair<std::string, std::vector<BackgroundLayer>>>& backgrounds()
{
    static const std::vector<std::pair<std::string, std::vector<BackgroundLayer>>> all = {
        {"trevok.backgrounds.overworld",
         {{"trevok.backgrounds.overworld_background_1", 0, 0.0f, 0.0f},
          {"trevok.backgrounds.overworld_background_2", 48, 48.0f, 20.0f},
          {"trevok.backgrounds.overworld_background_3", 13, 75.0f, 18.0f},
          {"trevok.backgrounds.overworld_background_4", 10, 82.0f, 16.0f},
          {"trevok.backgrounds.overworld_background_5", 12, 88.0f, 14.0f},
          {"trevok.backgrounds.overworld_background_6", 11, 90.0f, 12.0f},
          {"trevok.backgrounds.overworld_background_7", 14, 91.0f, 10.0f},
          {"trevok.backgrounds.overworld_background_8", 28, 105.0f, 8.0f},
          {"trevok.backgrounds.overworld_background_9", 24, 124.0f, 7.0f},
          {"trevok.backgrounds.overworld_background_10", 24, 132.0f, 6.0f}}},
        {"trevok.backgrounds.earth_temple",
         {{"trevok.backgrounds.earth_temple_background_1", 0, 0.0f, 0.0f},
          {"trevok.backgrounds.earth_temple_background_2", 120, 40.0f, 20.0f},
          {"trevok.backgrounds.earth_temple_background_3", 100, 70.0f, 17.0f},
          {"trevok.backgrounds.earth_temple_background_4", 140, 90.0f, 14.0f}}},
        {"trevok.backgrounds.tower_of_doom",
         {{"trevok.backgrounds.tower_of_doom_background_1", 0, 0.0f, 0.0f},
          {"trevok.backgrounds.tower_of_doom_background_2", 142, 10.0f, 18.0f},
          {"trevok.backgrounds.tower_of_doom_background_3", 150, 0.0f, 16.0f},
          {"trevok.backgrounds.tower_of_doom_background_4", 104, 40.0f, 12.0f}}}};
    return all;
}

/// Why a level's resource is not there: undefined, or defined and not
/// loaded (the resource said why when it failed).
std::string whyMissing(ResourceService& resources, const std::string& name)
{
    Ref<BaseResource> resource = resources.getManager()->_getResource(name);
    if (!resource)
        return "no resource file read defines it";
    Ref<ResourceDefinition> d = resource->getDefinition();
    const std::string where = d ? d->describeSource() : std::string();
    // Worded to stand inside a longer sentence: "it did not load from F (defined in W)". The
    // callers add the punctuation that follows.
    return "it did not load from " + (d ? d->getFileName() : std::string("its file")) +
           (where.empty() ? "" : " (defined in " + where + ")");
}

/// " (resource file F, line L)" of the resource's definition, or "".
std::string whereDefined(ResourceService& resources, const std::string& name)
{
    Ref<BaseResource> resource = resources.getManager()->_getResource(name);
    Ref<ResourceDefinition> d = resource ? resource->getDefinition() : nullptr;
    const std::string where = d ? d->describeSource() : std::string();
    return where.empty() ? "" : " (" + where + ")";
}

/// Every entity of the list into the group (those spawned as Null skipped).
void putIntoGroup(const std::vector<Entity*>& entities, const std::string& group)
{
    for (Entity* e : entities)
        if (e)
            e->setGroup(group);
}

} // namespace

// startSystems creates the systems from these names, and one that matches no registered system
// class is passed over there without a message. "ResourceLoaderSystem" is also looked up by name
// in preparePlayer and openFinalDoor, so a renamed class needs changing in all three places.
std::vector<std::string> GameplayScreen::systemClassNames()
{
    // The world runs them in this order.
    return {"ResourceLoaderSystem",
            "ScriptInitializerSystem",
            "HealthBarInitializerSystem",
            "ResourceSweeperSystem",
            "ScriptableEventSweeperSystem",
            "HealthBarSweeperSystem",
            "ParticleSweeperSystem",
            "PowerupInitializerSystem",
            "PlayerAbilitiesInitializerSystem",
            "VictoryCheckerSystem",
            "PlayerInputSystem",
            "PlayerMovementSystem",
            "PlayerHealthSystem",
            "DamageTimerSystem",
            "EntityHealthSystem",
            "HealthBarSyncSystem",
            "HealthBarVisibilitySystem",
            "FollowPathSystem",
            "ParticleGeneratorSystem",
            "ProjectileLauncherSystem",
            "EntityLifespanSystem",
            "ScriptableDestroySystem",
            "ProjectileSystem",
            "ZoneTeleporterSystem"};
}

// --- Adding and removing -------------------------------------------------------------

void GameplayScreen::loadResources()
{
    // The factory's world is set through a static call and is not passed along with the spawns. It
    // is set here so that the spawns of enter and moveToZone go into this screen's world.
    EntityFactory::setWorld(_entityManager->getWorld());
    std::string name = _sessionManager->getString("player.current_level");
    // The cast also gives null for a resource of another type under this name. The message then
    // states the type that was found, where it can, instead of calling the level undefined.
    _currentLevel = cast<GameLevelResource>(_resourcesDbService->getObject(name, false));
    if (!_currentLevel) {
        Ref<BaseResource> other = _resourcesDbService->getManager()->_getResource(name);
        reportProblem("Loading the level " + name + " (the session's player.current_level): " +
                      (other && other->getDefinition()
                           ? "the resource of that name has the type \"" +
                                 other->getDefinition()->getType() + "\", not game_level"
                           : whyMissing(*_resourcesDbService, name)) +
                      ":");
        throw Exception("Invalid level: " + name);
    }
    _levelMap = cast<TileMap>(levelPart("tile map", _currentLevel->getMapName()));
    _levelTiles = cast<TileSet>(levelPart("tile set", _currentLevel->getTilesetName()));
    _levelImages = _resourcesDbService->getImage(_currentLevel->getTilesetImage());
    struct Needed
    {
        bool missing;
        const char* what;
        std::string name;
    };
    // All three parts are fetched before any is tested. The first one missing, in the order map,
    // tile set, image, is reported and stops the load, so the code below can use them without null
    // checks.
    for (const Needed& n : {Needed{!_levelMap, "tile map", _currentLevel->getMapName()},
                            Needed{!_levelTiles, "tile set", _currentLevel->getTilesetName()},
                            Needed{!_levelImages, "tile image", _currentLevel->getTilesetImage()}})
        if (n.missing) {
            reportProblem("In " + levelchecks::describeLevel(*_currentLevel) + ", the " + n.what +
                          " " + n.name + ": " + whyMissing(*_resourcesDbService, n.name) + ":");
            throw Exception("Level data not found: " + n.name);
        }
    // updateArtifactTiles later takes its map from this helper, not from _levelMap.
    _mapHelper->setup(_levelMap, _levelTiles);
    // Uses the map, tile set and image directly, so it must stay below the loop that refuses
    // missing ones.
    reportLevelDataProblems();
    std::string why;
    // Only read here. spawnLevelZones filters the list and spawns from it once the systems are
    // running.
    _zoneDefinitions = readEntityFile(zonesFilePath(), why);
    if (!why.empty()) {
        reportProblem("In " + levelchecks::describeLevel(*_currentLevel) + ", the zones file " +
                      zonesFilePath() + ": " + why + ", and the level has no zones without it:");
        throw Exception("Couldn't load " + zonesFilePath());
    }
}

std::vector<Ref<EntityTemplate>> GameplayScreen::readEntityFile(const std::string& path,
                                                                std::string& why)
{
    // An empty why is the sign of success, and whatever the caller had in it is overwritten. On
    // failure the returned list is empty.
    why = whyUnreadable(path);
    if (!why.empty())
        return {};
    std::vector<Ref<EntityTemplate>> entities =
        ContentDbLoader::loadEntityTemplates(_contentDbService->getContentDb(), path);
    // A file that can be read but defines no entity counts as a failure too, so a caller need test
    // only why.
    if (entities.empty())
        why = "it holds no entity (no \"[t:entity, n:NAME]\" group)";
    return entities;
}

Ref<Object> GameplayScreen::levelPart(const char* what, const std::string& name)
{
    // Adds the level and the place of definition to a tile reading error, then passes the same
    // exception on, so the load still stops. A part that is simply absent comes back as null and
    // is reported by loadResources.
    try {
        return _resourcesDbService->getObject(name, false);
    } catch (const TileReadException& e) {
        reportProblem("In " + levelchecks::describeLevel(*_currentLevel) + ", the " + what + " " +
                      name + whereDefined(*_resourcesDbService, name) + ": " + e.describe() + ":");
        throw;
    }
}

std::string GameplayScreen::zonesFilePath() const
{
    return kLevelsDir + _currentLevel->getZonesFile();
}

std::string GameplayScreen::describeZone(const std::string& tag) const
{
    // The tag is lowered before the comparison, so "Cave.Zone_01" finds the template
    // "cave.zone_01". If no template matches, or the match has no known source, the whole zones
    // file is named instead.
    for (const Ref<EntityTemplate>& t : _zoneDefinitions)
        if (t->getIdentifier() == toLower(tag) && !t->describeSource().empty())
            return t->describeSource();
    return "the zones file " + zonesFilePath();
}

void GameplayScreen::enter()
{
    // The order below matters. Zones must be spawned before the start zone can be found by tag,
    // and both files' entities before the player can. Render groups must exist before map layers
    // go into them, the player's sprite before the camera targets it, and the camera before a move
    // into another zone sets its bounds.
    playLevelMusic();
    startSystems();
    spawnLevelZones();
    // Refers to a component inside a zone entity. It stays usable through enter because moveToZone
    // removes only the zone_entities group, and zones are in level_zones.
    const ZoneComponent& start = findStartZone();
    // The start zone is filled even if takeEntryPath is about to go to another zone; moveToZone
    // then replaces these entities.
    spawnZoneEntities(start.entities_file, _currentLevel->startZone, true);
    addRenderGroups();
    RenderBodyComponent* body = preparePlayer(start);
    addCamera(start, body);
    addMapLayers();
    subscribe(true);
    takeEntryPath(start);
    updateArtifactTiles();
}

void GameplayScreen::playLevelMusic()
{
    if (!_currentLevel->getMusicName().empty())
        _audioService->playMusic(_currentLevel->getMusicName());
}

void GameplayScreen::startSystems()
{
    for (const std::string& name : systemClassNames()) {
        const Class* cls = Class::forName(name);
        Ref<EntitySystem> system = cls ? cast<EntitySystem>(cls->create()) : nullptr;
        // A name with no class, or with a class that is not an EntitySystem, leaves this null and
        // is skipped.
        if (system)
            _entityManager->addSystem(system);
    }
    // Called once, after the loop, so that all the systems have been added by the time any is
    // initialised.
    _entityManager->initializeSystems();
}

void GameplayScreen::spawnLevelZones()
{
    // The filtered list replaces the one read, so describeZone, the zone checks and
    // checkPlayerStart see only the zones that were kept.
    _zoneDefinitions = datalimits::usableZones(*_currentLevel, _levelMap.get(), _levelTiles.get(),
                                               _resourcesDbService->getManager(), _zoneDefinitions,
                                               _contentDbService->getContentDb());
    reportZoneFileProblems();
    // Kept apart from zone_entities: moveToZone empties that group on each move but must still
    // find every zone by its tag.
    putIntoGroup(EntityFactory::spawnEntities(_zoneDefinitions, true), "level_zones");
}

const ZoneComponent& GameplayScreen::findStartZone() const
{
    const std::string& startTag = _currentLevel->startZone;
    Entity* startZone = _entityManager->getEntityByTag(startTag);
    // Two faults are told apart: no entity has the tag, or one has it but without a zone
    // component. Each throws, so the returned reference is always to a real component.
    if (!startZone) {
        reportProblem("In " + levelchecks::describeLevel(*_currentLevel) + ", the start zone " +
                      startTag + ": no entity of the zones file " + zonesFilePath() +
                      " has that name:");
        throw Exception("Start zone `" + startTag + "` not found!");
    }
    auto* zone = startZone->getComponent<ZoneComponent>();
    if (!zone) {
        reportProblem("In " + describeZone(startTag) + ", the start zone " + startTag +
                      " of the level has no zone component:");
        throw Exception("Zone data not found");
    }
    debugOutput("Start zone: " + intToText(zone->x_pos) + ", " + intToText(zone->y_pos));
    return *zone;
}

void GameplayScreen::addRenderGroups()
{
    // Each name gets a RenderGroup of its own. The getGroup calls here and in addMapLayers use the
    // result without a null check, so the groups have to be added first.
    for (const char* group : kGroups)
        _renderService->add(Ref<AbstractRenderRequest>(new RenderGroup()), group);
    Ref<ParallaxBackgroundRequest> background = createBackground();
    _renderService->getGroup("background")->add(background, "");
    clearBehind(*background);
}

RenderBodyComponent* GameplayScreen::preparePlayer(const ZoneComponent& start)
{
    // The player may come from the zones file or from the start zone's entities file; the tag
    // finds him in either, which is why the message names both.
    Entity* player = _entityManager->getEntityByTag("player");
    if (!player) {
        reportProblem("In " + levelchecks::describeLevel(*_currentLevel) +
                      ": no entity named player in its zones file " + zonesFilePath() +
                      " or in the start zone's entities file " + kLevelsDir + start.entities_file +
                      ":");
        throw Exception("Level data not found: player");
    }
    // The player's sprite now, so that the camera can target it.
    if (auto* loader = dynamic_cast<InitializerEntityProcessingSystem*>(
            _entityManager->getSystem("ResourceLoaderSystem")))
        loader->processEntity(player);
    // Null if the player has no render body; the start check is then skipped and addCamera sets no
    // target.
    auto* body = player->getComponent<RenderBodyComponent>();
    // After a level change the player starts in the target zone instead.
    if (body && _sessionManager->getString("player.current_zone").empty())
        checkPlayerStart(*body, start);
    return body;
}

void GameplayScreen::addCamera(const ZoneComponent& start, RenderBodyComponent* playerBody)
{
    Ref<RenderCamera> camera = RenderCamera::Create(2 * VeltrumGfx::getGraphicsWidth(),
                                                    VeltrumGfx::getGraphicsHeight(), 0, 0);
    camera->setBehaviour(FollowEntityCameraBehaviour::Create(16, 16));
    _renderService->setCamera(camera);
    if (playerBody && playerBody->getSprite())
        camera->setTarget(Ref<AbstractSpriteRequest>(playerBody->getSprite()), 1);
    // The camera is confined to the start zone from the outset. moveToZone sets new bounds for
    // each zone entered.
    camera->setBounds(float(start.x_pos), float(start.y_pos), float(start.width),
                      float(start.height));
    // Comes after the target is set: before that there would be no player sprite to jump to.
    camera->jumpToTarget();
}

void GameplayScreen::addMapLayers()
{
    // The position in this list is the map layer's number: layer 0 goes to map_background, 1 to
    // map_middle and 2 to map_front.
    const char* layerGroups[] = {"map_background", "map_middle", "map_front"};
    for (int layer = 0; layer < 3; ++layer)
        _renderService->getGroup(layerGroups[layer])
            ->add(TileMapRequest::Create(_levelMap, _levelTiles, _levelImages, layer), "");
}

void GameplayScreen::takeEntryPath(const ZoneComponent& start)
{
    // The session keys read here are a one-time message from the level before. Text in
    // player.current_zone means arrival through a level change; empty means a fresh start in the
    // level's own start zone.
    const std::string targetZone = _sessionManager->getString("player.current_zone");
    if (targetZone.empty()) {
        // From the loading screen: the start zone, faded in under the intro.
        _sessionManager->setInt("stats.zones." + start.name, 1);
        fadeScreenIn(750);
        showLevelNameOverlay();
        return;
    }
    // Through a level change: straight into the target zone.
    Ref<ZoneTeleporterComponent> teleporter(new ZoneTeleporterComponent());
    // This teleporter belongs to no entity. It only carries the target and the position to
    // moveToZone, so that a level change and a move within a level share one path.
    teleporter->target_zone = targetZone;
    teleporter->player_x = int32_t(_sessionManager->getInt("player.start_x"));
    teleporter->player_y = int32_t(_sessionManager->getInt("player.start_y"));
    // Cleared once they are read, or the next level entered without a target would be sent to this
    // zone. It cannot be done earlier, as preparePlayer also reads player.current_zone to decide
    // whether to check the start position.
    for (const char* key : {"player.current_zone", "player.start_x", "player.start_y"})
        _sessionManager->set(key, nullptr);
    moveToZone(teleporter.get());
}

void GameplayScreen::spawnZoneEntities(const std::string& entitiesFile, const std::string& zoneTag,
                                       bool startZone)
{
    const std::string path = kLevelsDir + entitiesFile;
    std::string why;
    // Replaces the templates of the zone before even if the read fails, so after a failure none
    // from the old zone are left in the list.
    _zoneEntityTemplates = readEntityFile(path, why);
    // What a file cut short loses may be the door or the way out.
    if (why.empty() && startZone)
        why = levelchecks::cutShortProblem(*_contentDbService->getContentDb(), path);
    // Only the call from enter passes true. A later return to the start zone passes false, so a
    // file that has become unreadable by then is reported but does not stop the game.
    if (!why.empty() && startZone) {
        // Its door and sign: without them the level cannot be won.
        reportProblem("In " + describeZone(zoneTag) + ", the start zone " + zoneTag +
                      " names the entities file " + path + ": " + why +
                      ", and the level cannot start without them:");
        throw Exception("Couldn't load " + path);
    }
    if (!why.empty()) {
        // Said once a file: a player walking in and out of the zone is
        // told nothing new.
        if (std::find(_reportedEntityFiles.begin(), _reportedEntityFiles.end(), path) ==
            _reportedEntityFiles.end()) {
            // Remembered by path, so two zones that name the same bad file give one report between
            // them.
            _reportedEntityFiles.push_back(path);
            reportProblem("In " + describeZone(zoneTag) + ", the zone " + zoneTag +
                          " names the entities file " + path + ": " + why +
                          ", so the zone has no entities");
        }
        // The zone stays without entities: on a move, moveToZone has already removed those of the
        // zone before.
        return;
    }
    _zoneEntityTemplates = datalimits::usableEntities(
        _levelMap.get(), _levelTiles.get(), _resourcesDbService->getManager(), _zoneEntityTemplates,
        _contentDbService->getContentDb());
    // moveToZone finds the entities to remove by this group, so whatever is spawned here lasts
    // until the next move.
    putIntoGroup(EntityFactory::spawnEntities(_zoneEntityTemplates, true), "zone_entities");
}

void GameplayScreen::leave()
{
    _entityManager->clearEntities();
    // Run between clearing the entities and clearing the systems, so the systems are still in
    // place for this step of the world; moveToZone likewise runs it right after a removal.
    _entityManager->getWorld()->loopStart();
    _entityManager->clearSystems();
    for (const char* group : {"background", "map_background", "map_middle", "sprites", "map_front",
                              "foreground", "effects", "ui"})
        _renderService->removeGroup(group);
    _audioService->stopMusic();
    // Pairs with the subscribe(true) of enter; without it later events would still be sent to a
    // screen that has left.
    subscribe(false);
}

void GameplayScreen::subscribe(bool on)
{
    // One table serves both directions, so what is added is also what gets removed. The methods
    // are named as text: renaming one of them means changing it here too, and the compiler will
    // not point that out.
    const std::pair<const char*, const char*> callbacks[] = {
        {"PLAYER_DIED", "onPlayerDied"},
        {"PLAYER_WON", "onPlayerWon"},
        {"ARTIFACT_COLLECTED", "onArtifactCollected"}};
    for (const auto& [event, method] : callbacks) {
        if (on)
            _eventService->addCallback(event, Ref<Object>(this), method);
        else
            _eventService->removeCallback(event, this, method);
    }
}

// --- Play -------------------------------------------------------------------------------

void GameplayScreen::update(float frameTime, int focusTaken, int covered)
{
    GameScreen::update(frameTime, focusTaken, covered);
}

void GameplayScreen::handleInput()
{
    if (Input::keyHit(VK_ESCAPE))
        immediateExit(0);
    if (Input::keyHit(KEY_TRACE))
        debugOutput(_renderService->trace());
    // Giving up takes the same path as a death: the same overlay, without a PLAYER_DIED event.
    if (Input::keyHit(KEY_GIVE_UP))
        gameOver();
}

void GameplayScreen::fadeScreenIn(int milliseconds)
{
    // The action by itself fades towards its final colour; inverted, it starts from that colour
    // and clears, which makes this a fade in. A keep duration of 0 adds no hold.
    Ref<FadeScreenAction> fade(new FadeScreenAction());
    fade->setDuration(float(milliseconds))
        ->setFinalColor(0)
        ->setKeepDuration(0)
        ->invertAnimation(1);
    _backgroundActionsService->pushAction(fade);
}

void GameplayScreen::showLevelNameOverlay()
{
    Ref<LevelIntroOverlay> intro(new LevelIntroOverlay());
    intro->setTitle(_currentLevel->getTitle());
    _screenManager->addScreen(intro, 1);
}

void GameplayScreen::gameOver()
{
    // Added on top, not in place of this screen, which stays on the stack until the overlay's
    // returnToTitle makes all screens leave.
    _screenManager->addScreen(Ref<GameScreen>(new GameOverOverlay()), 1);
}

void GameplayScreen::victory()
{
    _screenManager->addScreen(Ref<GameScreen>(new VictoryOverlay()), 1);
}

void GameplayScreen::onPlayerDied(GameEvent*)
{
    gameOver();
}

void GameplayScreen::onPlayerWon(GameEvent*)
{
    victory();
}

void GameplayScreen::onArtifactCollected(GameEvent*)
{
    // The event's contents are not used: the markers are worked out again from the session, so the
    // artifact's key has to be set there before the event is sent.
    updateArtifactTiles();
}

Ref<ParallaxBackgroundRequest> GameplayScreen::createBackground()
{
    debugOutput(_currentLevel->getBackground());
    // Reported apart from the building because buildBackground is silent about an unknown name or
    // a missing picture.
    reportBackgroundProblems();
    return buildBackground(_resourcesDbService.get(), _currentLevel->getBackground());
}

void GameplayScreen::reportBackgroundProblems() const
{
    const std::string& name = _currentLevel->getBackground();
    const auto known = std::find_if(backgrounds().begin(), backgrounds().end(),
                                    [&](const auto& entry) { return entry.first == name; });
    // An unknown name and an empty one both end here, with the known names listed for the first.
    // No layer will be built for either, and clearBehind then supplies the black.
    if (known == backgrounds().end()) {
        std::string names;
        for (const auto& entry : backgrounds())
            names += (names.empty() ? "" : ", ") + entry.first;
        reportProblem("In " + levelchecks::describeLevel(*_currentLevel) + ", " +
                      (name.empty()
                           ? "no background is named"
                           : "the background " + name + " is none of the game's (" + names + ")") +
                      ", so the level is drawn on black");
        return;
    }
    // Each layer is tested by itself, so a background that lacks two pictures gives two lines. A
    // resource of that name with another type counts as missing, since the cast gives null.
    for (const BackgroundLayer& layer : known->second)
        if (!cast<ImageResource>(_resourcesDbService->getManager()->_getResource(layer.image)))
            reportProblem("In " + levelchecks::describeLevel(*_currentLevel) + ", the background " +
                          name + " has the layer image " + layer.image +
                          ", which no image resource of the resource files read gives, so that "
                          "layer is not drawn");
}

void GameplayScreen::reportLevelDataProblems() const
{
    const ResourceManager* resources = _resourcesDbService->getManager();
    // Each check returns finished lines. They go through reportProblemOnce because this runs at
    // each level load, and a level entered again would repeat them.
    for (const std::string& line :
         levelchecks::layerProblems(*_currentLevel, *_levelMap, resources))
        reportProblemOnce(line);
    for (const std::string& line :
         levelchecks::frameProblems(*_currentLevel, *_levelMap, *_levelTiles, *_levelImages))
        reportProblemOnce(line);
    for (const std::string& line :
         levelchecks::tileSizeProblems(*_currentLevel, *_levelTiles, *_levelImages, resources))
        reportProblemOnce(line);
    // Every level's: a level entered later would stop the game only then.
    // This one's background is said as it is built.
    for (const std::string& name : resources->getResourceList())
        if (Ref<GameLevelResource> level = cast<GameLevelResource>(resources->_getResource(name)))
            for (const std::string& line : levelchecks::resourceProblems(
                     *level, *resources,
                     level == _currentLevel ? std::vector<std::string>()
                                            : backgroundImages(level->getBackground())))
                reportProblemOnce(line);
}

void GameplayScreen::reportZoneFileProblems()
{
    // Runs on the list that usableZones has filtered, so a zone dropped there no longer counts as
    // a target that exists.
    std::vector<std::string> tags;
    for (const Ref<EntityTemplate>& t : _zoneDefinitions)
        if (t && t->hasComponentTemplate("zone"))
            tags.push_back(t->getIdentifier()); // as the factory tags it
    // Holds its own copy of the tags and so does not depend on the local vector. The comparison is
    // exact.
    const levelchecks::ZoneLookup zoneHere = [tags](const std::string& tag) {
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    };
    ContentDb& db = *_contentDbService->getContentDb();
    const ResourceManager* resources = _resourcesDbService->getManager();
    // Every zone's entities file, read once for all the checks.
    const std::vector<levelchecks::ZoneEntities> zones =
        levelchecks::readZoneEntities(_zoneDefinitions, db);
    // The lines of the three checks are gathered in one list and reported at the end: faults of
    // the zones file first, then exit loops, then repeated entities.
    std::vector<std::string> lines =
        levelchecks::zoneFileProblems(zones, _currentLevel->startZone, resources, zoneHere);
    for (std::string& line : levelchecks::exitLoopProblems(zones))
        lines.push_back(std::move(line));
    for (std::string& line : levelchecks::repeatedEntityProblems(_zoneDefinitions, zones))
        lines.push_back(std::move(line));
    for (const std::string& line : lines)
        reportProblemOnce(line);
}

void GameplayScreen::clearBehind(const ParallaxBackgroundRequest& background)
{
    // The back layer covers the screen each frame; without its picture
    // nothing would, and whatever moved would leave trails.
    const bool covered = !background._layers.empty() && background._layers[0]->image &&
                         background._layers[0]->image->_image;
    // With the back picture present nothing is needed, and without a render group there is nowhere
    // to put the rectangle. A background of an unknown name has no layers, so it is not covered.
    if (covered || !getRenderGroup())
        return;
    Ref<RectangleRenderRequest> black = RectangleRenderRequest::Create(
        0, 0, VeltrumGfx::getGraphicsWidth(), VeltrumGfx::getGraphicsHeight());
    // The rectangle is given in screen coordinates; if it followed the camera, it would slide off
    // the screen as the player walks.
    black->ignoreCamera(1);
    black->setBackgroundColor(0, 0, 0);
    getRenderGroup()->add(black, "");
}

void GameplayScreen::checkPlayerStart(const RenderBodyComponent& body,
                                      const ZoneComponent& zone) const
{
    // An empty text means that the position is acceptable; otherwise the text says what is wrong
    // and goes into the report.
    const std::string problem =
        levelchecks::startProblem(body.x_pos, body.y_pos, zone, VeltrumGfx::getGraphicsWidth(),
                                  VeltrumGfx::getGraphicsHeight());
    if (problem.empty())
        return;
    // Looks for the template that the player came from, only to name its source. The zones file is
    // searched before the entities file and the first match is kept; with none found, the report
    // names the level instead.
    const EntityTemplate* player = nullptr;
    for (const auto* list : {&_zoneDefinitions, &_zoneEntityTemplates})
        for (const Ref<EntityTemplate>& t : *list)
            if (t && t->getIdentifier() == "player" && !player)
                player = t.get();
    reportProblem((player ? limits::describe(*player)
                          : "In " + levelchecks::describeLevel(*_currentLevel) + ", the player") +
                  ": " + problem + ":");
    const std::string file = player ? player->getSourceFile() : std::string();
    throw Exception("Refused the player" + (file.empty() ? "" : " of " + file));
}

// The layer pictures of a background by its name, or an empty list for an unknown one.
// reportLevelDataProblems uses it to check the levels other than the current one.
std::vector<std::string> GameplayScreen::backgroundImages(const std::string& name)
{
    std::vector<std::string> images;
    for (const auto& [known, layers] : backgrounds())
        if (known == name)
            for (const BackgroundLayer& layer : layers)
                images.push_back(layer.image);
    return images;
}

Ref<ParallaxBackgroundRequest> GameplayScreen::buildBackground(ResourceService* resources,
                                                               const std::string& name)
{
    // The result is not null even for an unknown name or without a resource service: it is then a
    // background with no layers.
    Ref<ParallaxBackgroundRequest> background = ParallaxBackgroundRequest::Create(0, 0);
    for (const auto& [known, layers] : backgrounds()) {
        if (known != name || !resources)
            continue;
        // Layers are added in table order, so a layer's index in the request is its index in the
        // table. The speeds below depend on that.
        for (const BackgroundLayer& layer : layers)
            background->addLayer(resources->getImage(layer.image), 320, layer.height, 0.0f,
                                 layer.y);
        // Starts at 1 because the back layer keeps its default speed. For the earth temple, layers
        // 1, 2 and 3 get 20, 17 and 14.
        for (size_t i = 1; i < layers.size(); ++i)
            background->setLayerSpeed(int(i), layers[i].speed, 0.0f);
    }
    return background;
}

// --- Zones ------------------------------------------------------------------------------

int GameplayScreen::moveToZone(ZoneTeleporterComponent* teleporter)
{
    // A copy, not a reference: the teleporter may belong to one of the entities removed below,
    // while the name is still needed afterwards. Its player position is likewise read before the
    // removal.
    const std::string target = teleporter->target_zone;
    _sessionManager->setInt("stats.zones." + target, 1);
    debugOutput("Moving to: " + target);
    Entity* zoneEntity = _entityManager->getEntityByTag(target);
    auto* zone = zoneEntity ? zoneEntity->getComponent<ZoneComponent>() : nullptr;
    if (!zone) {
        // Only its key is recorded: the player stays in the zone he was in.
        reportProblem(zoneEntity ? "In " + describeZone(target) + ", the zone " + target +
                                       " has no zone component, so the move into it is skipped"
                                 : "Moving to the zone " + target +
                                       ": no entity of the zones "
                                       "file " +
                                       zonesFilePath() +
                                       " has that name, so the move "
                                       "is skipped");
        // The result is 0 for a skipped move as well as for a completed one, so it tells a caller
        // nothing.
        return 0;
    }
    RenderCamera* camera = _renderService->getCamera();
    if (camera)
        camera->setBounds(float(zone->x_pos), float(zone->y_pos), float(zone->width),
                          float(zone->height));
    if (Entity* player = _entityManager->getEntityByTag("player")) {
        if (auto* body = player->getComponent<RenderBodyComponent>()) {
            body->x_pos = float(teleporter->player_x);
            body->y_pos = float(teleporter->player_y);
            // The camera follows the sprite, not the body. If only the body were moved, the jump
            // below would go to where the sprite stood in the old zone.
            if (ImageSprite* sprite = body->getSprite())
                sprite->getPosition()->setPosition(body->x_pos, body->y_pos);
        }
    }
    if (camera)
        camera->jumpToTarget();
    // Must come before the spawn below: the new entities join the same group and would be removed
    // along with the old ones.
    _entityManager->removeEntitiesInGroup("zone_entities");
    _entityManager->getWorld()->loopStart();
    spawnZoneEntities(zone->entities_file, target, false);

    // Asked only after the spawn, because the door is looked up by tag among the entities now
    // present. The zone entity itself is in level_zones and has outlived the removal.
    if (finalDoorOpensIn(*zoneEntity))
        openFinalDoor();
    return 0;
}

bool GameplayScreen::finalDoorOpensIn(const Entity& zone) const
{
    // The session flag holds in whichever level the player is, so the level and the zone are
    // compared as well.
    return _sessionManager->getInt("player.can_enter_final_zone") != 0 &&
           _currentLevel->getName() == kFinalDoor.level && zone.getTag() == kFinalDoor.zone;
}

void GameplayScreen::openFinalDoor()
{
    if (Entity* door = _entityManager->getEntityByTag(kFinalDoor.door)) {
        // Its sprite now, to play the opening on.
        if (auto* loader = dynamic_cast<InitializerEntityProcessingSystem*>(
                _entityManager->getSystem("ResourceLoaderSystem")))
            loader->processEntity(door);
        auto* body = door->getComponent<RenderBodyComponent>();
        // The opening is played only if the door has a sprite by now; it is unlocked below in
        // either case.
        if (ImageSprite* sprite = body ? body->getSprite() : nullptr) {
            sprite->setAnimation(
                cast<AnimationResource>(_resourcesDbService->get(kFinalDoor.openAnimation, false)));
            sprite->play("default", 1.0f);
        }
        // Properties hold text, so the lock is cleared with "0" and not with a number.
        if (auto* properties = door->getComponent<PropertiesComponent>())
            properties->set("is_locked", "0");
    }
    // The level's own, as its files' entities are: a world that play filled
    // must not keep the way to the tower shut.
    Ref<EntityTemplate> t = _contentDbService->getTemplate(kFinalDoor.teleporter);
    // The empty group keeps the teleporter out of zone_entities, which the next move clears. It is
    // placed even if no door entity was found above.
    Entity* e = t ? EntityFactory::spawnLevelObject(t.get(), "") : nullptr;
    if (!e)
        return;
    e->refresh();
    // Overrides the template's area and target with those of the final door. The player's arrival
    // position is not set here and stays as the template gives it.
    if (auto* teleporter = e->getComponent<ZoneTeleporterComponent>()) {
        teleporter->x_pos = kFinalDoor.x;
        teleporter->y_pos = kFinalDoor.y;
        teleporter->width = kFinalDoor.width;
        teleporter->height = kFinalDoor.height;
        teleporter->target_level = kFinalDoor.targetLevel;
        teleporter->target_zone = kFinalDoor.targetZone;
    }
}

int GameplayScreen::updateArtifactTiles()
{
    // The marker cells belong to the overworld map; in another level the same columns and row
    // would be ordinary tiles.
    if (_currentLevel->getName() != kOverworld)
        return 0;
    TileMap* map = _mapHelper->getCurrentTilemap();
    if (!map)
        return 0;
    int collected = 0;
    // Each marker is set from the session in both directions. For the fire artifact the key is
    // "loaded.1.5.30": if the cell was loaded as 12, "12" is kept there, a collected artifact puts
    // 65 into the cell, and a later game without it puts 12 back.
    for (const Artifact& a : kArtifacts) {
        // The cell's loaded value, kept in the map's own meta data the first
        // time: the map resource outlives this game, a new game must not
        // show the old one's artifacts.
        std::string key = "loaded." + intToText(kArtifactLayer) + "." + intToText(a.column) + "." +
                          intToText(kArtifactRow);
        // Has to come before the setTile calls, or the value kept could be the artifact's own
        // tile. A number's text is not empty, so empty means that nothing has been kept yet.
        if (map->getMeta(key).empty())
            map->setMeta(key, intToText(map->getTile(kArtifactLayer, a.column, kArtifactRow)));
        if (_sessionManager->getInt(a.key) == 1) {
            map->setTile(kArtifactLayer, a.column, kArtifactRow, a.value);
            ++collected;
        } else {
            // Written even if the cell was not changed in this game, since the map may still show
            // a marker from an earlier one.
            map->setTile(kArtifactLayer, a.column, kArtifactRow, int(textToInt(map->getMeta(key))));
        }
    }
    // finalDoorOpensIn reads this flag on the next move into the door's zone. It is only set here,
    // not cleared when fewer are collected.
    if (collected == 4)
        _sessionManager->setInt("player.can_enter_final_zone", 1);
    return 0;
}

} // namespace kestrix
