#pragma once
// GameplayScreen: the screen a level is played on. Added, it looks up the
// current level, hands its map and tile set to the map helper, adds the
// entity systems, spawns the level's zones and the start zone's entities,
// builds the level's eight render groups with the parallax background, the
// camera and the three tile-map layers, and listens for the player's death,
// the victory and the artifacts. Play itself runs in the systems; the
// screen handles three keys. Zones and moves between them are its own too.

#include "content/EntityTemplate.h"
#include "framework/EventService.h"
#include "game/resources/GameLevelResource.h"
#include "gfx/SpriteRenderingService.h"
#include "gfx/requests/ParallaxBackgroundRequest.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "platform/media/image/Image.h"
#include "scripting/AudioService.h"
#include "scripting/ContentDbService.h"
#include "scripting/GameEntityService.h"
#include "scripting/GameSessionService.h"
#include "scripting/MapHelperService.h"
#include "scripting/ResourceService.h"
#include "scripting/actions/BackgroundActionsService.h"
#include "scripting/screens/GameScreen.h"
#include "scripting/screens/ScreenManagerService.h"

#include <string>
#include <vector>

namespace vt {
class Entity;
class GameEvent;
} // namespace vt

namespace kestrix {

class RenderBodyComponent;
class ZoneComponent;
class ZoneTeleporterComponent;

class GameplayScreen : public vt::GameScreen
{
    VT_CLASS(GameplayScreen, vt::GameScreen)
public:
    /// The level of "player.current_level"; fails with "Invalid level: " +
    /// its name when that is no level, "Level data not found: " + a name
    /// when its map, tile set or image is missing.
    void loadResources() override;
    /// Music, systems, zones, render groups, camera, layers, callbacks, then
    /// the entry path (a level change's zone, or the fade and the intro).
    void enter() override;
    void leave() override;
    void handleInput() override;
    void update(float frameTime, int focusTaken, int covered) override;

    /// Writes the collected artifacts into the overworld's map; all four
    /// open the final zone. 0.
    virtual int updateArtifactTiles();
    /// Moves the player into the teleporter's target zone. 0.
    virtual int moveToZone(ZoneTeleporterComponent* teleporter);
    virtual void fadeScreenIn(int milliseconds);
    virtual void showLevelNameOverlay();
    virtual void gameOver();
    virtual void victory();
    virtual void onPlayerDied(vt::GameEvent* event);
    virtual void onPlayerWon(vt::GameEvent* event);
    virtual void onArtifactCollected(vt::GameEvent* event);
    /// The level's parallax background; no layers for an unknown name.
    virtual vt::Ref<vt::ParallaxBackgroundRequest> createBackground();
    /// The parallax background of that name ("trevok.backgrounds.overworld"
    /// and the others the levels name), shared with the title screen.
    static vt::Ref<vt::ParallaxBackgroundRequest> buildBackground(vt::ResourceService* resources,
                                                                  const std::string& name);
    /// The image resources of that background's layers, back to front;
    /// none for a name that is no built-in background.
    static std::vector<std::string> backgroundImages(const std::string& name);

    /// The systems the screen adds, in the order the world runs them.
    static std::vector<std::string> systemClassNames();

    vt::Ref<vt::AudioService> _audioService;
    vt::Ref<vt::ResourceService> _resourcesDbService;
    vt::Ref<vt::ScreenManagerService> _screenManager;
    vt::Ref<vt::GameSessionService> _sessionManager;
    vt::Ref<vt::GameEntityService> _entityManager;
    vt::Ref<vt::SpriteRenderingService> _renderService;
    vt::Ref<vt::ContentDbService> _contentDbService;
    vt::Ref<vt::BackgroundActionsService> _backgroundActionsService;
    vt::Ref<vt::MapHelperService> _mapHelper;
    vt::Ref<vt::EventService> _eventService;
    std::vector<vt::Ref<vt::EntityTemplate>> _zoneDefinitions;
    std::vector<vt::Ref<vt::EntityTemplate>> _zoneEntityTemplates;
    vt::Ref<GameLevelResource> _currentLevel;
    vt::Ref<vt::TileMap> _levelMap;
    vt::Ref<vt::TileSet> _levelTiles;
    vt::Ref<vt::Image> _levelImages;

private:
    // --- enter's steps, in the order the level is built ---
    void playLevelMusic();
    /// The systems added in the order the world runs them, then initialized.
    void startSystems();
    /// The zones file's usable zones into "level_zones", its faults said.
    void spawnLevelZones();
    /// The level's start zone; fails with "Start zone `<tag>` not found!"
    /// or "Zone data not found", after a line saying where.
    const ZoneComponent& findStartZone() const;
    /// The eight render groups, the background in the first.
    void addRenderGroups();
    /// The player with its sprite made, its start in the start zone
    /// checked when the level is entered from the loading screen; fails
    /// with "Level data not found: player" when there is none. Its body,
    /// Null when it has none.
    RenderBodyComponent* preparePlayer(const ZoneComponent& start);
    /// The camera following the player within the start zone.
    void addCamera(const ZoneComponent& start, RenderBodyComponent* playerBody);
    /// The map's layers 0, 1 and 2, each in its group.
    void addMapLayers();
    /// After a level change, the move into its target zone; from the
    /// loading screen, the start zone counted, the fade-in and the intro.
    void takeEntryPath(const ZoneComponent& start);

    // --- The final door ---
    /// A move into this zone opens the door: the four artifacts are in and
    /// it is the overworld's start zone.
    bool finalDoorOpensIn(const vt::Entity& zone) const;
    /// The door shown open and unlocked, and a teleporter over it into the
    /// tower, spawned however full the world is.
    void openFinalDoor();

    /// Spawns the zone's entities file into "zone_entities". A file that
    /// cannot be read (missing, not a regular file, unreadable, empty) or
    /// holds no entity fails the start zone's with "Couldn't load " + the
    /// path: the level's start cannot do without it. Another zone's is said
    /// once (naming the zone and where it is defined) and spawns nothing.
    void spawnZoneEntities(const std::string& entitiesFile, const std::string& zoneTag,
                           bool startZone);
    /// The entity instances of one of the level's files, read into the
    /// content database; when it gives none, `why` says what is wrong with
    /// it ("" otherwise).
    std::vector<vt::Ref<vt::EntityTemplate>> readEntityFile(const std::string& path,
                                                            std::string& why);
    void subscribe(bool on);
    /// "file F, line L" of the zones file's entity of that tag, or the
    /// zones file's path when none has it.
    [[nodiscard]] std::string describeZone(const std::string& tag) const;
    /// The zones file's path under the levels folder.
    [[nodiscard]] std::string zonesFilePath() const;

    /// The zone entities files already said to be unusable.
    std::vector<std::string> _reportedEntityFiles;

    // --- The level's own checks ---
    /// The resource's object; a tile map or tile set file cut short is
    /// first said, naming the level, the resource and where its file ends.
    vt::Ref<vt::Object> levelPart(const char* what, const std::string& name);
    /// Says it when the level names no built-in background or a layer
    /// image that no image resource gives.
    void reportBackgroundProblems() const;
    /// Says, once each, what of the level's map would draw nothing (layers
    /// it lacks, tiles its image has no frame for), and the resources any
    /// level names that are not there to load.
    void reportLevelDataProblems() const;
    /// Says, once each, the teleporters of the zones not entered yet that
    /// lead nowhere, as soon as the level's zones are known.
    void reportZoneFileProblems();
    /// Without a back layer to cover the screen, a black rectangle in the
    /// screen's own group does, so nothing leaves trails.
    void clearBehind(const vt::ParallaxBackgroundRequest& background);
    /// A start the screen would not show fails with "Refused the player of
    /// <file>" after a line naming the player's file and line.
    void checkPlayerStart(const RenderBodyComponent& body, const ZoneComponent& zone) const;
};

} // namespace kestrix
