// One mistake planted in a copy of the data tree a row, then the game
// started as a player starts it: from the title by keys into the level and
// some frames of play, on a fake clock, in a child process of its own. A
// row ends either with the game stopped (status 255) after lines that say
// which file was read and what was handled in it, or with the game going on
// after its warnings; no row may hang or crash, and each has a bound of
// frames.

#include "CopiedTree.h"

#include "content/ContentDb.h"
#include "drive/Busiest.h"
#include "drive/Pilot.h"
#include "drive/SteeredGame.h"
#include "framework/GameKernel.h"
#include "game/Register.h"
#include "game/screens/GameplayLoadingScreen.h"
#include "lisp/Krell.h"
#include "platform/Event.h"
#include "platform/EventPump.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/Input.h"
#include "scripting/ScriptEngineService.h"
#include "support/Headless.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace vt;
using namespace kestrix;
using namespace kxtest;
using kxdrive::Pilot;
using kxdrive::SteeredGame;

namespace {

namespace fs = std::filesystem;

/// Frames of play once the player is in the level: enough for the level's
/// first frames, its scripts and a walk, few enough for many rows.
constexpr int kPlayFrames = 300;
/// The game did not come to play within startPlaying's bound.
constexpr int kNeverPlayed = 3;
/// The child could not become an ordinary user.
constexpr int kNotAPlayer = 4;

enum class Change
{
    Replace,    // the one occurrence of `from` becomes `to`
    Append,     // `to` goes at the end (a missing file is made, and its folders)
    Truncate,   // the file ends where `from` first begins
    Remove,     // the file goes
    Directory,  // a folder of the same name takes the file's place
    Unreadable, // mode 000; the game is played as an ordinary user
    Empty,      // the file holds nothing
    Cut,        // the file keeps only its first `to` bytes (a number)
    Link,       // the file becomes a symbolic link to `to`, as written
    Move,       // the file moves to `to` (in the data tree)
};

struct Plant
{
    Change change;
    std::string file; // in the data tree
    std::string from;
    std::string to;
};

struct PlantedFault
{
    std::string name;
    std::vector<Plant> plants;
    bool stops;                     // the game ends with status 255; else it plays on
    std::vector<std::string> lines; // written to standard error on the way, in this order
    size_t mostLines = 0;           // standard error holds fewer lines than this; 0: any
};

void PrintTo(const PlantedFault& f, std::ostream* os)
{
    *os << f.name;
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void plant(const fs::path& tree, const Plant& p)
{
    const fs::path file = tree / p.file;
    if (p.change == Change::Unreadable) {
        fs::permissions(file, fs::perms::none);
        return;
    }
    if (p.change == Change::Link) {
        fs::remove(file);
        fs::create_symlink(p.to, file);
        return;
    }
    if (p.change == Change::Move) {
        fs::create_directories((tree / p.to).parent_path());
        fs::rename(file, tree / p.to);
        return;
    }
    std::string text =
        p.change == Change::Remove || p.change == Change::Directory || p.change == Change::Empty
            ? std::string()
            : readText(file);
    const size_t at = p.from.empty() ? std::string::npos : text.find(p.from);
    switch (p.change) {
    case Change::Replace:
        ASSERT_NE(at, std::string::npos) << p.from;
        ASSERT_EQ(text.find(p.from, at + 1), std::string::npos) << "not unique: " << p.from;
        text.replace(at, p.from.size(), p.to);
        break;
    case Change::Append:
        fs::create_directories(file.parent_path()); // a file of a folder of its own
        text += p.to;
        break;
    case Change::Truncate:
        ASSERT_NE(at, std::string::npos) << p.from;
        text.resize(at);
        break;
    case Change::Remove:
        ASSERT_TRUE(fs::remove(file)) << file;
        return;
    case Change::Directory:
        ASSERT_TRUE(fs::remove(file)) << file;
        fs::create_directory(file);
        return;
    case Change::Unreadable:
    case Change::Empty:
    case Change::Link:
    case Change::Move:
        break;
    case Change::Cut:
        ASSERT_LE(std::stoul(p.to), text.size()) << file;
        text.resize(std::stoul(p.to));
        break;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

/// The lines, in order with anything between, as a POSIX extended regular
/// expression (the form death tests match standard error with).
std::string inOrder(const std::vector<std::string>& lines)
{
    std::string pattern;
    for (const std::string& line : lines) {
        if (!pattern.empty())
            pattern += ".*";
        for (char c : line) {
            if (std::string_view("\\.[](){}*+?^$|").find(c) != std::string_view::npos)
                pattern += '\\';
            pattern += c;
        }
    }
    return pattern;
}

class PlantedFaults : public InACopiedTree, public ::testing::WithParamInterface<PlantedFault>
{
protected:
    /// In the child: the game from the title into the level and
    /// kPlayFrames of play in the planted tree, as an ordinary user when
    /// asked; ends the process.
    [[noreturn]] void playIntoTheLevel(bool asPlayer = false)
    {
        if (asPlayer && !becomeOrdinaryUser(tree.path()))
            immediateExit(kNotAPlayer);
        // Content and levels are read from the current folder, scripts and
        // resource files from beside the executable.
        fs::current_path(tree.path());
        setApplicationDirectory(tree.path());
        const int status = runGuarded([this] {
            Ref<SteeredGame> game(new SteeredGame());
            game->begin();
            if (!kxdrive::startPlaying(*game, _clock))
                return kNeverPlayed;
            for (int frame = 0; frame < kPlayFrames; ++frame) {
                kxdrive::busyKeys(frame);
                game->frame(_clock);
            }
            return Pilot(*game).playing() ? 0 : kNeverPlayed;
        });
        immediateExit(status);
    }
};

TEST_P(PlantedFaults, EndInAMessageNamingTheFileOrPlayOnAfterAWarning)
{
    // The child starts afresh (the loader's thread, the audio device): it
    // runs this case again up to here, in a tree of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const PlantedFault& f = GetParam();
    for (const Plant& p : f.plants)
        plant(tree.path(), p);
    // As root a file of mode 000 still reads: the game is played as a player.
    const bool asPlayer = std::any_of(f.plants.begin(), f.plants.end(), [](const Plant& p) {
        return p.change == Change::Unreadable;
    });
    const size_t most = f.mostLines;
    EXPECT_EXIT(playIntoTheLevel(asPlayer), ::testing::ExitedWithCode(f.stops ? 255 : 0),
                ::testing::AllOf(::testing::ContainsRegex(inOrder(f.lines)),
                                 ::testing::Truly([most](const std::string& err) {
                                     return most == 0 ||
                                            size_t(std::count(err.begin(), err.end(), '\n')) < most;
                                 })));
}

const char* const kGlobal = "data/script_db/global.lisp";
const char* const kBase = "data/content_db/base.vask";
const char* const kCombat = "data/content_db/combat.vask";
const char* const kZones = "data/resource_db/levels/overworld/zones.vask";
const char* const kStartZone = "data/resource_db/levels/overworld/start_zone.vask";
const std::string kTooLong(4096, '!');

// Scripts: each failing form at load names its file, line and form, then
// its own failure, and the start stops; a form or a handler stopped by a
// guard is skipped with one report, and the game plays on.
const PlantedFault kScripts[] = {
    {"ScriptSyntaxError",
     {{Change::Append, kGlobal, "", "\n(define (kx-broken x)\n  (+ x 1)\n"}},
     true,
     {"/data/script_db/global.lisp, at the end of the file, reading the top-level form that "
      "begins at line",
      "Syntax Error"}},
    {"UnboundFunctionAtLoad",
     {{Change::Append, kGlobal, "", "\n(kx-no-such-function 1)\n"}},
     true,
     {"/data/script_db/global.lisp, line",
      ", column 1, evaluating the top-level form "
      "(KX-NO-SUCH-FUNCTION 1):",
      "Attempted to evaluate symbol \"KX-NO-SUCH-FUNCTION\", for which no binding exists"}},
    {"EndlessTopLevelLoop",
     {{Change::Append, kGlobal, "", "\n(define (kx-spin) (kx-spin))\n(kx-spin)\n"}},
     false,
     {"Skipped the top-level form (KX-SPIN) (file ", "/data/script_db/global.lisp, line ",
      ", column 1):",
      "Evaluation stopped: " + std::to_string(ScriptEngineService::kWatchdogSteps) +
          " steps without a pause (the step limit)"}},
    {"RecursionTenMillionDeep",
     {{Change::Append, kGlobal, "",
       "\n(define (kx-deep n) (if (= n 0) 0 (+ 1 (kx-deep (- n 1)))))\n(kx-deep 10000000)\n"}},
     false,
     {"Skipped the top-level form (KX-DEEP 10000000) (file ", "/data/script_db/global.lisp, line ",
      "Evaluation stopped: the stack reached 50000 frames (the depth limit)"}},
    {"EndlessHandler",
     {{Change::Append, kGlobal, "",
       "\n(define (kx-spin) (kx-spin))\n(add-event-listener \"global\" 'kx-stuck "
       "'(kx-spin))\n(emit-event :kx-stuck)\n"}},
     false,
     {"Skipped the top-level form (EMIT-EVENT :KX-STUCK) (file ",
      "/data/script_db/global.lisp, line ",
      "Evaluation stopped:", "It stood in the script handler of event KX_STUCK (file ",
      "/data/script_db/global.lisp, line ", "), which is not run again"}},
    // The sign's own handler never ends once the player punches the sign:
    // the process is reported, runs on in its share of each frame, and the
    // game goes on.
    {"EndlessSignHandler",
     {{Change::Replace, kBase, "'(when (eq? %self% %target%) (kx-talk %self%)))",
       "'(when (progn (define (kx-spin) (kx-spin)) (kx-spin)) (kx-talk %self%)))"}},
     false,
     {"Running long: the script handler of event EVENT_ENTITY_DAMAGED of entity \"sign_1\" "
      "(template \"sign_base\", file ",
      "/data/content_db/base.vask, line 46; process ",
      "has taken " + std::to_string(ScriptEngineService::kWatchdogSteps) +
          " steps without a pause"}},
};

// Templates, zones and their files: a stop names the file, the line and the
// entity it was handling; what is missing from a zone is said and skipped.
const PlantedFault kFiles[] = {
    {"TruncatedTemplateFile",
     {{Change::Truncate, kBase, "\n}\n", ""}},
     true,
     {"the entity 'overworld.start_zone' specializes the template 'base_zone', but no template "
      "file read defines it; ",
      "base.vask ends inside the group begun at line 6, which was not read:",
      "Could not spawn entity from undefined template: base_zone"}},
    {"SelfInheritingTemplate",
     {{Change::Replace, kBase, "[t:template, n:base_zone] {",
       "[t:template, n:base_zone] {\n    specializes = base_zone;"}},
     true,
     {"base.vask, line 6, the template 'base_zone' specializes 'base_zone', and that chain of "
      "parents leads back to itself:",
      "Template 'base_zone' inherits from itself"}},
    {"MissingTemplateNamedByAZonesFile",
     {{Change::Replace, kZones, "specializes = base_zone;\n    [zone] { id = 1;",
       "specializes = base_zone_typo;\n    [zone] { id = 1;"}},
     true,
     {std::string("In file ") + kZones +
          ", line 5, the entity 'overworld.start_zone' specializes the template "
          "'base_zone_typo', but no template file read defines it:",
      "Could not spawn entity from undefined template: base_zone_typo"}},
    {"MissingZonesFile",
     {{Change::Remove, kZones, "", ""}},
     true,
     {std::string("the zones file ") + kZones +
          ": it is missing, and the level has no zones without it:",
      std::string("Couldn't load ") + kZones}},
    {"NamelessTemplate",
     {{Change::Append, kBase, "", "\n[t:template] { }\n"}},
     false,
     {"base.vask, line 85: a template without a name (no \"n:\" in its identifier) is skipped"}},
    // The start zone's entities: its door and its sign, without which the
    // game cannot be won.
    {"MissingZoneEntitiesFile",
     {{Change::Remove, kStartZone, "", ""}},
     true,
     {std::string("the start zone overworld.start_zone names the entities file ") + kStartZone +
          ": it is missing, and the level cannot start without them:",
      std::string("Couldn't load ") + kStartZone}},
    {"ZoneEntitiesFileIsADirectory",
     {{Change::Directory, kStartZone, "", ""}},
     true,
     {std::string("the start zone overworld.start_zone names the entities file ") + kStartZone +
          ": it is a directory, not a regular file, and the level cannot start without them:",
      std::string("Couldn't load ") + kStartZone}},
};

// Numbers, positions and sizes past what the game can draw and run.
const PlantedFault kNumbers[] = {
    {"HugeMaxHealth",
     {{Change::Replace, kBase, "max_health = 6; current_health = 6;",
       "max_health = 2000000000; current_health = 6;"}},
     true,
     {"data/content_db/base.vask",
      "template \"player_base\": health.max_health = 2000000000 is "
      "out of range (1 to 36)",
      "Refused the content data: 1 bad value(s)"}},
    {"TextHealth",
     {{Change::Replace, kBase, "current_health = 6;", "current_health = lots;"}},
     true,
     {"health.current_health = lots is not a number (1 to 36)",
      "Refused the content data: 1 bad value(s)"}},
    {"ParticleCount",
     {{Change::Replace, kCombat, "min_particles = 3; max_particles = 5;",
       "min_particles = 3; max_particles = 5000000;"}},
     true,
     {"template \"enemy_exploded_base\": particle_generator.max_particles = 5000000 is out of "
      "range (0 to 2000)"}},
    {"PathWithoutPoints",
     {{Change::Replace, kCombat,
       "[path_follower] { [points] { [left] { frameset_name = walk_left; x_speed = -0.25; "
       "x_distance = 32; } [right] { frameset_name = walk_right; x_speed = 0.25; x_distance = "
       "32; } } }",
       "[path_follower] { [points] { } }"}},
     true,
     {"template \"slime_base\": path_follower.points has 0 points (1 to 1024)"}},
    {"LauncherIntervalZero",
     {{Change::Replace, kCombat, "interval = 2500;", "interval = 0;"}},
     true,
     {"template \"launcher_base\": projectile_launcher.interval = 0 is out of range (1 to "
      "3600000)"}},
    {"PlayerFarAway",
     {{Change::Replace, kZones, "[render_body] { x_pos = 32; y_pos = 512; }",
       "[render_body] { x_pos = 1e30; y_pos = 512; }"}},
     true,
     {"template \"player\": render_body.x_pos = 1e30 is out of range",
      std::string("Refused the player of ") + kZones}},
    {"StartZoneFarAway",
     {{Change::Replace, kZones, "x_pos = 0; y_pos = 416; width = 416;",
       "x_pos = 99999999999; y_pos = 416; width = 416;"}},
     true,
     {"zone.x_pos = 99999999999 is out of range",
      std::string("Refused the start zone `overworld.start_zone` of ") + kZones}},
    {"ZoneOfNegativeSize",
     {{Change::Replace, kZones, "x_pos = 512; y_pos = 416; width = 544;",
       "x_pos = 512; y_pos = 416; width = -544;"}},
     false,
     {"zone.width = -544 is out of range",
      std::string("Skipped zone \"overworld.zone_02\" of ") + kZones}},
    {"TileWidthZero",
     {{Change::Replace, "data/resource_db/tilesets/overworld_tileset.xml", "<width>16</width>",
       "<width>0</width>"}},
     true,
     {"overworld_tileset.xml: tile set \"trevok.tilesets.overworld_tileset\": tile width 0 is "
      "out of range (1 to 256)",
      "Refused the tile set \"trevok.tilesets.overworld_tileset\""}},
    {"SpriteNamingNoResource",
     {{Change::Replace, kBase, "sprite_name = trevok.entities.player;",
       "sprite_name = trevok.entities.nobody;"}},
     false,
     {"template \"player_base\": render_body.sprite_name \"trevok.entities.nobody\" names no "
      "image resource"}},
    {"OverlongSignText",
     {{Change::Replace, kStartZone, "text = Four artifacts",
       "text = " + kTooLong + "Four artifacts"}},
     false,
     {"template \"sign_1\": properties.text is 4202 characters long (at most 4096)",
      std::string("Skipped entity \"sign_1\" of ") + kStartZone}},
};

const char* const kComponents = "data/content_db/components.vask";
const char* const kTitle = "data/resource_db/title/resources.vask";

// Files that cannot be read, are empty or hold nothing of what they should:
// each is said for what it is, with the file. Those without which the game
// cannot be shown or won stop it where they are read; the rest are skipped.
const PlantedFault kReading[] = {
    {"UnreadableStartZoneEntities",
     {{Change::Unreadable, kStartZone, "", ""}},
     true,
     {std::string("the start zone overworld.start_zone names the entities file ") + kStartZone +
          ": it cannot be read (Permission denied), and the level cannot start without them:",
      std::string("Couldn't load ") + kStartZone}},
    {"StartZoneEntitiesHoldNoEntity",
     {{Change::Empty, kStartZone, "", ""}, {Change::Append, kStartZone, "", "// nobody here\n"}},
     true,
     {std::string("names the entities file ") + kStartZone +
          ": it holds no entity (no \"[t:entity, n:NAME]\" group), and the level cannot start "
          "without them:",
      std::string("Couldn't load ") + kStartZone}},
    {"UnreadableZonesFile",
     {{Change::Unreadable, kZones, "", ""}},
     true,
     {std::string("the zones file ") + kZones +
          ": it cannot be read (Permission denied), and the level has no zones without it:",
      std::string("Couldn't load ") + kZones}},
    {"EmptyZonesFile",
     {{Change::Empty, kZones, "", ""}},
     true,
     {std::string("the zones file ") + kZones + ": it is empty, and the level has no zones",
      std::string("Couldn't load ") + kZones}},
    {"UnreadableScriptFile",
     {{Change::Unreadable, kGlobal, "", ""}},
     true,
     {std::string("/") + kGlobal + ": it cannot be read (Permission denied):",
      std::string("Could not open stream: ")}},
    {"UnreadableComponentsFile",
     {{Change::Unreadable, kComponents, "", ""}},
     true,
     {std::string("the components file ") + kComponents + " (looked for from ",
      "): it cannot be read (Permission denied):",
      std::string("Attempted to add invalid file '") + kComponents + "'"}},
    {"ComponentsFileWithoutSchemas",
     {{Change::Empty, kComponents, "", ""}, {Change::Append, kComponents, "", "// none\n"}},
     true,
     {std::string("Reading the components file ") + kComponents + ": it holds no component schema",
      "Refused the content data: no component schema"}},
    {"UnreadableTitleResources",
     {{Change::Unreadable, kTitle, "", ""}},
     true,
     {std::string(kTitle) +
          ": it cannot be read (Permission denied), and the title cannot be shown without it:",
      "Couldn't load "}},
    {"TitleResourcesWithoutTheMenu",
     {{Change::Replace, kTitle, "[t:res, n:buttons.small]", "[t:res, n:buttons.gone]"}},
     true,
     {std::string(kTitle) +
          ": it defines no trevok.title.buttons.small, and the title cannot be shown without it:",
      "Couldn't load "}},
    {"UnreadableSoundsAreSkipped",
     {{Change::Unreadable, "data/resource_db/sounds/resources.vask", "", ""}},
     false,
     {"data/resource_db/sounds/resources.vask: it cannot be read (Permission denied), so none "
      "of its resources are defined"}},
    {"UnreadableTemplateFile",
     {{Change::Unreadable, kCombat, "", ""}},
     true,
     {std::string(kCombat) + ": it cannot be read (Permission denied):", "Couldn't load "}},
    {"EmptyTemplateFile",
     {{Change::Empty, kBase, "", ""}},
     true,
     {std::string(kBase) + ": it is empty, so it is skipped",
      "specializes the template 'base_zone', but no template file read defines it; the template "
      "file ",
      std::string(kBase) + " was skipped (it is empty):",
      "Could not spawn entity from undefined template: base_zone"}},
    {"TemplateFileNotText",
     {{Change::Append, kBase, "", std::string("\x89PNG\r\n\x1a\n\0\0", 10)}},
     true,
     {std::string(kBase) + ": it is not text (it holds control bytes), so it is skipped",
      "Could not spawn entity from undefined template: base_zone"}},
    {"TemplateFileWithoutTemplates",
     {{Change::Empty, kBase, "", ""}, {Change::Append, kBase, "", "// nothing yet\n"}},
     true,
     {std::string(kBase) +
          ": it holds no template (no \"[t:template, n:NAME]\" group), so it is skipped",
      "Could not spawn entity from undefined template: base_zone"}},
};

// A level's own files: a map or tile set cut short names the level, the
// resource and where its file ends; a teleporter leading nowhere is
// skipped when its zone is loaded; a start the screen does not show stops;
// cells beyond the tile set and a missing background are said, and the
// level plays on (on black, cleared each frame).
const char* const kMapFile = "data/resource_db/tilesets/overworld_map.vm";
const char* const kTileSetFile = "data/resource_db/tilesets/overworld_tileset.xml";
const std::string kOverworldLevel = "In the level trevok.levels.overworld (resource file ";
std::string doorTo(const std::string& fields)
{
    return "\n[t:entity, n:kx_door] {\n    specializes = base_zone_teleporter;\n    "
           "[zone_teleporter] { x_pos = 300; y_pos = 464; width = 24; height = 64; " +
           fields + " }\n}\n";
}
const std::string kDoor =
    std::string(kStartZone) + ", line 35: template \"kx_door\": zone_teleporter.";
const std::string kDoorSkipped = std::string("Skipped entity \"kx_door\" of ") + kStartZone;
const PlantedFault kLevelData[] = {
    {"EmptyMap",
     {{Change::Cut, kMapFile, "", "0"}},
     true,
     {kOverworldLevel, "the tile map trevok.tilesets.overworld_map (resource file ",
      "tilesets/resources.vask, line 8): the file ",
      "overworld_map.vm is empty (the magic \"VM\" expected from byte 0):",
      "Error reading from stream"}},
    {"MapOfItsHeaderAlone",
     {{Change::Cut, kMapFile, "", "8"}},
     true,
     {kOverworldLevel,
      "overworld_map.vm ends at byte 8, inside the 272 x 36 x 3 cells (58752 bytes expected "
      "from byte 8):",
      "Error reading from stream"}},
    {"MapCutInsideItsCells",
     {{Change::Cut, kMapFile, "", "1000"}},
     true,
     {"overworld_map.vm ends at byte 1000, inside the 272 x 36 x 3 cells",
      "Error reading from stream"}},
    {"EmptyXmlTileSet",
     {{Change::Cut, kTileSetFile, "", "0"}},
     true,
     {kOverworldLevel, "the tile set trevok.tilesets.overworld_tileset (resource file ",
      "tilesets/resources.vask, line 9): the file ",
      "overworld_tileset.xml is empty (the magic \"VT\" expected from byte 0):",
      "Error reading from stream"}},
    {"DoorToNoZone",
     {{Change::Replace, kStartZone, "target_zone = overworld.zone_02; player_x = 688;",
       "target_zone = overworld.zone_99; player_x = 688;"}},
     false,
     {std::string(kStartZone) + ", line 30: template "
                                "\"exit_overworld_start_zone_to_overworld_zone_02\": "
                                "zone_teleporter.target_zone \"overworld.zone_99\" names no zone "
                                "of this level, so the door leads nowhere",
      std::string("Skipped entity \"exit_overworld_start_zone_to_overworld_zone_02\" of ") +
          kStartZone}},
    {"DoorToNoLevel",
     {{Change::Append, kStartZone, "",
       doorTo("target_level = trevok.levels.no_such_level; target_zone = overworld.zone_02;")}},
     false,
     {kDoor + "target_level \"trevok.levels.no_such_level\" names no resource", kDoorSkipped}},
    {"DoorToAResourceThatIsNoLevel",
     {{Change::Append, kStartZone, "",
       doorTo("target_level = trevok.backgrounds.overworld_background_1;")}},
     false,
     {kDoor + "target_level \"trevok.backgrounds.overworld_background_1\" names a resource of "
              "type \"image\", not a level (game_level)",
      kDoorSkipped}},
    {"DoorToNoZoneOfTheOtherLevel",
     {{Change::Append, kStartZone, "",
       doorTo("target_level = trevok.levels.earth_temple; target_zone = earth_temple.zone_99; "
              "player_x = 64; player_y = 96;")}},
     false,
     {kDoor + "target_zone \"earth_temple.zone_99\" names no zone of the level "
              "trevok.levels.earth_temple (no entity of its zones file "
              "data/resource_db/levels/earth_temple/zones.vask has that name)",
      kDoorSkipped}},
    {"PlayerOutsideTheStartZone",
     {{Change::Replace, kZones, "[render_body] { x_pos = 32; y_pos = 512; }",
       "[render_body] { x_pos = 600; y_pos = 512; }"}},
     true,
     {std::string(kZones) + ", line 50: template \"player\": render_body (600, 512) lies outside "
                            "what the screen shows of the start zone overworld.start_zone (x 0 "
                            "to 416, y 416 to 560), so the player would not be seen:",
      std::string("Refused the player of ") + kZones}},
    {"CellsBeyondTheTileSet",
     {{Change::Replace, "data/resource_db/tilesets/resources.vask", "file = overworld_tileset.xml;",
       "file = tower_of_doom_tileset.xml;"}},
     false,
     {kOverworldLevel, "the tile map trevok.tilesets.overworld_map (file ",
      "cells naming a tile the tile set trevok.tilesets.overworld_tileset does not have (it has "
      "52; a cell's value v names tile v - 1): the first at column "}},
    {"LevelWithoutItsBackground",
     {{Change::Replace, "data/resource_db/levels/resources.vask",
       "background = trevok.backgrounds.overworld;", "background = trevok.backgrounds.nowhere;"}},
     false,
     {kOverworldLevel, "line 5), the background trevok.backgrounds.nowhere is none of the game's "
                       "(trevok.backgrounds.overworld, trevok.backgrounds.earth_temple, "
                       "trevok.backgrounds.tower_of_doom), so the level is drawn on black"}},
    {"BackgroundLayerWithoutItsImage",
     {{Change::Replace, "data/resource_db/backgrounds/resources.vask", "n:overworld_background_1]",
       "n:overworld_background_1_gone]"}},
     false,
     {kOverworldLevel,
      "the background trevok.backgrounds.overworld has the layer image "
      "trevok.backgrounds.overworld_background_1, which no image resource of the resource files "
      "read gives, so that layer is not drawn"}},
};

// The door's script, run when the start zone appears, and the sign's
// handler, here run when any entity is damaged (the player punches the
// slime of the start zone).
const std::string kDoorScript = R"((when (eq? (kx-property %self% "IS_LOCKED") "0")
          (atmosphere:send-signal :play-sound "trevok.sounds.door_open")
          (kx-quake "0.6" "2")))";
const std::string kSignHandler = "'(when (eq? %self% %target%) (kx-talk %self%)))";
const std::string kInTheDoor = "the script of entity \"final_zone_door_instance\" (template "
                               "\"door_base\", file ";
const std::string kDoorLine = "/data/content_db/base.vask, line 19)";
const std::string kInTheSign = "the script handler of event EVENT_ENTITY_DAMAGED of entity "
                               "\"sign_1\" (template \"sign_base\", file ";
const std::string kSignLine = "/data/content_db/base.vask, line 46";

Plant doorScript(const std::string& script)
{
    return {Change::Replace, kBase, kDoorScript, script};
}

Plant signHandler(const std::string& body)
{
    return {Change::Replace, kBase, kSignHandler, "'" + body + ")"};
}

/// The sign's handler with `first` before what it does.
Plant signHandlerAfter(const std::string& first)
{
    return signHandler("(progn " + first + " (when (eq? %self% %target%) (kx-talk %self%)))");
}

// Script errors besides the limits: the entity's script, a handler of an
// entity or of global.lisp, each skipped after a line naming what ran and
// where its text stands; the game plays on.
const PlantedFault kScriptErrors[] = {
    {"TypeErrorInATemplateScript",
     {doorScript("(move-entity %self% \"4\" 0)")},
     false,
     {"Skipped " + kInTheDoor, kDoorLine + ":",
      "Operator \"move-entity\" expected argument \"x\" to be type \"INTEGER\", \"STRING\" "
      "given."}},
    {"UnboundFunctionInATemplateScript",
     {doorScript("(kx-no-such-function %self%)")},
     false,
     {"Skipped " + kInTheDoor, kDoorLine + ":",
      "Attempted to evaluate symbol \"KX-NO-SUCH-FUNCTION\", for which no binding exists"}},
    {"SyntaxErrorInATemplateScript",
     {doorScript("(when (eq? %self% \"x\")")},
     false,
     {"Skipped " + kInTheDoor, kDoorLine + ":", "Syntax Error"}},
    {"CarOfANumberInAGlobalHandler",
     {{Change::Append, kGlobal, "",
       "\n(add-event-listener \"global\" 'kx-boom '(car 5))\n(emit-event :kx-boom)\n"}},
     false,
     {"Skipped the script handler of event KX_BOOM (file ", "/data/script_db/global.lisp, line ",
      "Operator \"CAR\" expected a type of \"PAIR\", got \"INTEGER\""}},
    {"CarOfANumberInTheSignsHandler",
     {signHandler("(car 5)")},
     false,
     {"Skipped " + kInTheSign, kSignLine + "; process ",
      "Operator \"CAR\" expected a type of \"PAIR\", got \"INTEGER\""}},
};

// Numbers scripts give the game past what it can use, each refused with a
// line naming the script, the function and the value; a cell outside the
// map and a script of several forms are said. The game plays on.
const PlantedFault kScriptValues[] = {
    {"HugeMoveOfTheSign",
     {signHandler("(move-entity %self% 9223372036854775807 0)")},
     false,
     {"In " + kInTheSign, kSignLine + "): move-entity: dx = 9223372036854775807 would put entity "
                                      "\"sign_1\" at x = "}},
    {"PlayerMovedPastTheMap",
     {signHandler("(move-entity \"player\" 0 -9223372036854775807)")},
     false,
     {"In " + kInTheSign, kSignLine + "): move-entity: dy = -9223372036854775807 would put entity "
                                      "\"player\" at y = "}},
    {"PlayerPlacedPastADouble",
     {signHandler("(world:send-signal :set-component-field \"player\" \"render_body\" "
                  "\"x_pos\" \"1e400\")")},
     false,
     {"In " + kInTheSign, kSignLine +
                              "): world:send-signal :SET-COMPONENT-FIELD: x_pos = \"1e400\" is out "
                              "of range"}},
    {"ShakeOfAThousandYears",
     {doorScript("(kx-quake \"1e30\" \"2\")")},
     false,
     {"In " + kInTheDoor, kDoorLine +
                              ": push-screen-effect :shake: :DURATION = \"1e30\" is out of range "
                              "(0 to 3600); the call does nothing"}},
    {"ShakeOfElevenDigits",
     {doorScript("(kx-quake \"99999999999\" \"2\")")},
     false,
     {"In " + kInTheDoor, kDoorLine +
                              ": push-screen-effect :shake: :DURATION = \"99999999999\" is out of "
                              "range"}},
    {"FadeOfAnElevenDigitColour",
     {doorScript("(push-screen-effect :fade '(:duration 100 :color \"99999999999\"))")},
     false,
     {"In " + kInTheDoor, kDoorLine +
                              ": push-screen-effect :fade: :COLOR = \"99999999999\" is out of "
                              "range (0 to 16777215)"}},
    {"TextBoxWiderThanAnyScreen",
     {signHandler("(display-textbox \"Hi\" '(:width \"1e30\"))")},
     false,
     {"In " + kInTheSign, kSignLine + "): display-textbox: :WIDTH = \"1e30\" is out of range"}},
    {"TileSetOutsideTheMap",
     {doorScript("(map:send-signal :set-tile 99999 0 0 1)")},
     false,
     {"In " + kInTheDoor,
      kDoorLine + ": map:send-signal :SET-TILE: the cell x = 99999, y = 0, layer 0 is "
                  "outside the map (",
      "), so nothing is set"}},
    {"TileTheSetLacks",
     {doorScript("(map:send-signal :set-tile 1 1 0 9999)")},
     false,
     {"In " + kInTheDoor,
      kDoorLine + ": map:send-signal :SET-TILE: tile = 9999 names a tile the "
                  "tile set does not have (it has ",
      "it is set all the same, and such a cell draws nothing and blocks nothing"}},
    {"SignScriptOfTwoForms",
     {{Change::Replace, kBase, kSignHandler,
       kSignHandler + "\n        (entity-set-property %self% \"second\" 1)"}},
     false,
     {"In template \"sign_base\", file ", kSignLine +
                                              ": the script holds "
                                              "more than one form, and only the first runs"}},
};

// Names nothing reads, data the game would draw from nothing, and files
// the level names that are not there: each said as soon as it is read or
// the level loads, naming the file, and the game plays on.
const char* const kTilesets = "data/resource_db/tilesets/resources.vask";
const std::string kOneLayerHeader("VM\x10\x01\x24\x00\x03\x00", 8);
const std::string kUnseenIn = "In the level trevok.levels.overworld (resource file ";
const PlantedFault kUnseen[] = {
    {"TemplateGroupNamingNoSchema",
     {{Change::Replace, kBase, "[render_body] { sprite_name = trevok.entities.player;",
       "[render_bdoy] { sprite_name = trevok.entities.player;"}},
     false,
     {"base.vask, line 13, the template 'player_base': the group [render_bdoy] names no "
      "component schema (the closest is render_body), so it is skipped"}},
    {"TemplateFieldItsSchemaLacks",
     {{Change::Replace, kBase, "sprite_name = trevok.entities.player;",
       "sprite_nmae = trevok.entities.player;"}},
     false,
     {"base.vask, line 13, the template 'player_base': the component render_body has no field "
      "sprite_nmae (the closest is sprite_name), so its value is not used"}},
    {"MapOfOneLayer",
     {{Change::Replace, kMapFile, kOneLayerHeader, std::string("VM\x10\x01\x24\x00\x01\x00", 8)},
      {Change::Cut, kMapFile, "", std::to_string(8 + 272 * 36 * 2)}},
     false,
     {kUnseenIn, "the tile map trevok.tilesets.overworld_map (file ",
      "overworld_map.vm) has 1 layer, but the level draws layers 0 to 2: layers 1 and 2 draw "
      "nothing"}},
    {"TileImageShorterThanItsTiles",
     {{Change::Replace, kTilesets, "frames = 78;", "frames = 40;"}},
     false,
     {kUnseenIn, "the image trevok.tilesets.overworld_image (resource file ",
      "tilesets/resources.vask, line 7; file ", "overworld_tiles.png) has 40 frames: ",
      " cells of the tile map trevok.tilesets.overworld_map show tiles ",
      "past its last frame (the first at column ", "so they draw nothing",
      "A sprite shows frame 52 of the image trevok.tilesets.overworld_image (",
      "which has 40 "
      "frames (0 to 39), so it draws nothing"}},
    {"AnimationFramesOutsideTheStrip",
     {{Change::Replace, "data/resource_db/entities/resources.vask",
       "idle_right = 0,1; idle_left = 10,11;", "idle_right = -1,-7; idle_left = 10,11;"}},
     false,
     {"In the animation trevok.entities.animations.player.idle (resource file ",
      "entities/resources.vask, line 7), the frame set idle_right shows frames outside the ",
      " of the image trevok.entities.player (",
      "-1, -7; the sprite draws nothing while it "
      "shows them"}},
    {"DoorToNoLevelInAZoneNotEntered",
     {{Change::Replace, "data/resource_db/levels/overworld/zone_05.vask",
       "target_level = trevok.levels.earth_temple;",
       "target_level = trevok.levels.no_such_level;"}},
     false,
     {"data/resource_db/levels/overworld/zone_05.vask, line 31: template "
      "\"exit_overworld_zone_05_to_earth_temple_zone_01\": zone_teleporter.target_level "
      "\"trevok.levels.no_such_level\" names no resource"}},
    {"DeletedTileSetOfAnotherLevel",
     {{Change::Remove, "data/resource_db/tilesets/tower_of_doom_tileset.xml", "", ""}},
     false,
     {"In the level trevok.levels.tower_of_doom (resource file ",
      "), the tile set trevok.tilesets.tower_of_doom_tileset: its file ",
      "tower_of_doom_tileset.xml (resource file ",
      "tilesets/resources.vask, line 12) cannot "
      "load: it is missing"}},
    {"TruncatedTune",
     {{Change::Cut, "data/resource_db/music/overworld.ogg", "", std::to_string(348654 / 2)}},
     false,
     {"The resource trevok.music.overworld (resource file ",
      "music/resources.vask, line 6) has a damaged file ", "overworld.ogg: it ends inside a page, ",
      "(cut short); it plays what decodes"}},
    {"PlayerMovedOutOfEveryZone",
     {signHandler("(move-entity \"player\" 100000 0)")},
     false,
     {"In " + kInTheSign,
      kSignLine + "): move-entity: dx = 100000, dy = 0 puts entity "
                  "\"player\" at (",
      "), outside every zone of the level, where no camera shows it"}},
};

// What a data author writes by mistake that once got past every guard: a
// handler that fires handlers without end, a runaway inside what a process
// sets off, one step that prints without end, a loop of slow steps. Each
// is one report, the game plays on, and standard error stays short.
const char* const kFanout = "data/script_db/kx_fanout.lisp";
const std::string kFanoutHandler =
    "(add-event-listener \"global\" 'kx-fanout '(progn (emit-event 'kx-fanout) "
    "(emit-event 'kx-fanout)))\n";
const std::string kNestingStop = "Evaluation stopped: evaluations nested " +
                                 std::to_string(Krell::kNestingLimit) + " deep (the nesting limit)";
const std::string kStepStop =
    "Evaluation stopped: " + std::to_string(ScriptEngineService::kWatchdogSteps) +
    " steps without a pause (the step limit)";
const PlantedFault kRunaways[] = {
    {"HandlerFanningOutAtLoad",
     {{Change::Append, kFanout, "", kFanoutHandler + "(emit-event 'kx-fanout)\n"}},
     false,
     {"Skipped the top-level form (EMIT-EVENT (QUOTE KX-FANOUT)) (file ",
      "/data/script_db/kx_fanout.lisp, line 2, column 1):", kNestingStop,
      "It stood in the script handler of event KX_FANOUT (file ",
      "/data/script_db/kx_fanout.lisp, line 1, column 1), which is not run again"},
     100},
    {"HandlerFanningOutInAProcess",
     {{Change::Append, kFanout, "", kFanoutHandler}, signHandlerAfter("(emit-event 'kx-fanout)")},
     false,
     {"Skipped the script handler of event EVENT_ENTITY_DAMAGED of entity \"sign_1\" (template "
      "\"sign_base\", file ",
      "/data/content_db/base.vask, line 46; process ", kNestingStop,
      "It stood in the script handler of event KX_FANOUT (file ",
      "/data/script_db/kx_fanout.lisp, line 1, column 1), which is not run again"},
     100},
    {"HandlerReEmittingThenLooping",
     {{Change::Append, "data/script_db/kx_nest.lisp", "",
       "(define (kx-spin) (kx-spin))\n(add-event-listener \"global\" 'kx-nest '(progn "
       "(emit-event 'kx-nest) (kx-spin)))\n(emit-event 'kx-nest)\n"}},
     false,
     {"Skipped the top-level form (EMIT-EVENT (QUOTE KX-NEST)) (file ",
      "/data/script_db/kx_nest.lisp, line 3, column 1):", kNestingStop,
      "It stood in the script handler of event KX_NEST (file ",
      "/data/script_db/kx_nest.lisp, line 2, column 1), which is not run again"},
     100},
    {"ProcessFeedingALoopingHandler",
     {{Change::Append, "data/script_db/kx_loop.lisp", "",
       "(define (kx-spin) (kx-spin))\n(add-event-listener \"global\" 'kx-loop '(kx-spin))\n"},
      signHandlerAfter("(emit-event 'kx-loop)")},
     false,
     {"Skipped the script handler of event EVENT_ENTITY_DAMAGED of entity \"sign_1\" (template "
      "\"sign_base\", file ",
      "/data/content_db/base.vask, line 46; process ", kStepStop,
      "It stood in the script handler of event KX_LOOP (file ",
      "/data/script_db/kx_loop.lisp, line 2, column 1), which is not run again"},
     100},
    // 2^26 leaves from 26 conses: printed whole, some 400 MB.
    {"ProcessPrintingAHugeSharedStructure",
     {{Change::Append, "data/script_db/kx_print.lisp", "",
       "(define (kx-dbl l n) (if (= n 0) l (kx-dbl (cons l l) (- n 1))))\n"},
      signHandlerAfter("(print (kx-dbl (list 1) 26))")},
     false,
     {"Skipped the script handler of event EVENT_ENTITY_DAMAGED of entity \"sign_1\" (template "
      "\"sign_base\", file ",
      "/data/content_db/base.vask, line 46; process ", kStepStop},
     100},
    // Every APPLY writes four lines: a step costs some sixty.
    {"EndlessApplyAtLoad",
     {{Change::Append, kGlobal, "", "\n(define (f) (apply f nil))\n(f)\n"}},
     false,
     {"Skipped the top-level form (F) (file ", "/data/script_db/global.lisp, line ", kStepStop},
     100},
};

// Spawning without end: a launcher whose shots are launchers is refused
// when the level loads (a template stops the game, an entity of a zone is
// skipped); one whose shot names no template is said, and fires nothing;
// a script that spawns in a loop fills the world to its bound, which is
// said, and the game plays on.
const std::string kLauncherShot = "[projectile_launcher] { projectile_type = launcher_shot; "
                                  "interval = 2500; }";
/// A launcher_base in the start zone, its shot that of launcher_base, or
/// `shot` when given.
std::string startZoneLauncher(const std::string& shot = "")
{
    return "\n[t:entity, n:kx_turret] {\n"
           "    specializes = launcher_base;\n"
           "    [render_body] { x_pos = 240; y_pos = 500; }\n" +
           (shot.empty() ? "" : "    [projectile_launcher] { projectile_type = " + shot + "; }\n") +
           "}\n";
}
const PlantedFault kSpawning[] = {
    {"SelfLaunchingTemplate",
     {{Change::Replace, kCombat, kLauncherShot,
       "[projectile_launcher] { projectile_type = launcher_base; interval = 200; }"},
      {Change::Append, kStartZone, "", startZoneLauncher()}},
     true,
     {"/data/content_db/combat.vask, line 80: template \"launcher_base\": "
      "projectile_launcher.projectile_type \"launcher_base\" names a launcher (the template "
      "\"launcher_base\", file ",
      "/data/content_db/combat.vask, line 80), so its shots would fire shots of their own and "
      "their number grow without end",
      "Refused the content data: 1 bad value(s)"},
     10},
    {"ZoneLauncherFiringLaunchers",
     {{Change::Append, kStartZone, "", startZoneLauncher("launcher_base")}},
     false,
     {std::string(kStartZone) + ", line 35: template \"kx_turret\": "
                                "projectile_launcher.projectile_type \"launcher_base\" names a "
                                "launcher (the template \"launcher_base\", file ",
      std::string("Skipped entity \"kx_turret\" of ") + kStartZone},
     20},
    // A shot that names no template: the launcher fires nothing, which is
    // said where the name is written, and the level plays on.
    {"LauncherShotNamingNoTemplate",
     {{Change::Replace, kCombat, kLauncherShot,
       "[projectile_launcher] { projectile_type = no_such_projectile; interval = 2500; }"},
      {Change::Append, kStartZone, "", startZoneLauncher()}},
     false,
     {"/data/content_db/combat.vask, line 80: template \"launcher_base\": "
      "projectile_launcher.projectile_type \"no_such_projectile\" names no template, so the "
      "launcher fires nothing"},
     2},
    {"ZoneLauncherShotNamingNoTemplate",
     {{Change::Append, kStartZone, "", startZoneLauncher("kx_no_shot")}},
     false,
     {std::string(kStartZone) + ", line 35: template \"kx_turret\": "
                                "projectile_launcher.projectile_type \"kx_no_shot\" names no "
                                "template, so the launcher fires nothing"},
     2},
    {"SpawnStormThroughAScript",
     {{Change::Append, kStartZone, "",
       "\n[t:entity, n:kx_storm] {\n    specializes = decorator_flag;\n    [render_body] { "
       "x_pos = 200; y_pos = 480; }\n    [scriptable] { script = [[ (progn (define (kx-storm) "
       "(world:send-signal :spawn-entity \"decorator_flag\") (kx-storm)) (kx-storm)) ]]; }\n}\n"}},
     false,
     {"Refused to spawn the template \"decorator_flag\" (file ",
      "/data/content_db/base.vask, line 35): the world already holds 4096 live entities (the "
      "level's zones, the zone's entities and what play spawned), the most it may hold; it is "
      "refused so again, without a line, until the world holds 2048 or fewer",
      "Evaluation stopped: "},
     30},
};

// What a data author writes by mistake and the load once passed over:
// loads that never ended, names given twice, a mark before a script, a
// missing global.lisp, tiles of another size than their picture's frames,
// exits that lead into exits, and files cut short. Each is said, naming
// the files, and the game plays on or stops.

/// `length` templates, each specializing the one before.
std::string templateChain(int length)
{
    std::string text = "[t:template, n:kx_chain_0] { doc = the root; }\n";
    for (int i = 1; i < length; ++i)
        text += "[t:template, n:kx_chain_" + std::to_string(i) + "] { specializes = kx_chain_" +
                std::to_string(i - 1) + "; }\n";
    return text;
}

/// `count` folders under content_db/, each holding a template of its own
/// and a link to every other: the walk once read each path through them.
std::vector<Plant> foldersLinkingToEachOther(int count)
{
    const auto folder = [](int i) { return "kx_linked_" + std::to_string(i); };
    std::vector<Plant> plants;
    for (int i = 0; i < count; ++i)
        plants.push_back({Change::Append, "data/content_db/" + folder(i) + "/t.vask", "",
                          "[t:template, n:" + folder(i) + "] { doc = linked; }\n"});
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            if (i != j)
                plants.push_back({Change::Link,
                                  "data/content_db/" + folder(i) + "/to_" + std::to_string(j), "",
                                  "../" + folder(j)});
    return plants;
}

/// Its row: a line for each link, and none for a file read twice (which
/// would say its template is defined again).
PlantedFault linkedFoldersRow(const char* name, int count)
{
    return {name,
            foldersLinkingToEachOther(count),
            false,
            {"/data/content_db/kx_linked_0: to_1 leads to ",
             "/data/content_db/kx_linked_1, a folder this reading reads once, as ",
             "/data/content_db/kx_linked_1, so it is not followed"},
            size_t(count * (count - 1)) + 1};
}

const char* const kChain = "data/content_db/kx_chain.vask";
const char* const kItems = "data/content_db/items.vask";
const char* const kGlobalMissing = "In the script folder ";
const PlantedFault kSlips[] = {
    {"TemplateFolderLinkedIntoItself",
     {{Change::Link, "data/content_db/loop", "", "."}},
     false,
     {"/data/content_db: loop leads to ",
      "/data/content_db, a folder this reading is already inside, so it is not followed"},
     2},
    {"TemplateFolderLinkedToItsParent",
     {{Change::Link, "data/content_db/up", "", ".."}},
     false,
     {"/data/content_db: up leads to ",
      "/data, a folder this reading is already inside, so it is not followed"},
     2},
    linkedFoldersRow("EightFoldersLinkingToEachOther", 8),
    linkedFoldersRow("TwentyFoldersLinkingToEachOther", 20),
    {"TemplateChainAtTheDepthLimit",
     {{Change::Append, kChain, "", templateChain(ContentDb::kMaxInheritanceDepth)}},
     false,
     {},
     1},
    {"TemplateChainPastTheDepthLimit",
     {{Change::Append, kChain, "", templateChain(20000)}},
     true,
     {"/data/content_db/kx_chain.vask, line 4097, the template 'kx_chain_4096' stands 4097 "
      "templates down its chain of parents (from the root 'kx_chain_0', file ",
      "/data/content_db/kx_chain.vask, line 1), more than the 4096 a chain may hold:",
      "Template 'kx_chain_4096' inherits through more than 4096 templates"},
     3},
    // A 0 x 0 box in place of every item's: what wins is as before, and said.
    {"TemplateDefinedTwice",
     {{Change::Append, kItems, "",
       "\n[t:template, n:item_base] {\n    [collidable_body] { width = 0; height = 0; }\n}\n"}},
     false,
     {"/data/content_db/items.vask, line 82, the template 'item_base' is defined again: the one "
      "defined before (file ",
      "/data/content_db/items.vask, line 5) gives way to this one wherever the name is used"},
     2},
    {"EntityNamedTwiceInAZone",
     {{Change::Append, kStartZone, "",
       "\n[t:entity, n:sign_1] {\n    specializes = sign_base;\n    [render_body] { x_pos = 200; "
       "y_pos = 512; }\n}\n"}},
     false,
     {std::string(kStartZone) +
      ", line 35: template \"sign_1\": an entity of that name is "
      "already in the zone (file " +
      kStartZone +
      ", line 23: template \"sign_1\"); both are placed, but the name finds only "
      "one of them"},
     2},
    {"ItemsSharingASessionKey",
     {{Change::Replace, "data/resource_db/levels/overworld/zone_09.vask",
       "session_identifier = heart_grove;", "session_identifier = heart_temple;"}},
     false,
     {"data/resource_db/levels/overworld/zone_09.vask, line 18: template "
      "\"health_increase_overworld_zone_09_1\": collectable_item.session_identifier "
      "\"heart_temple\" is also the key of file data/resource_db/levels/earth_temple/zone_03.vask, "
      "line ",
      ": once one of the two is taken, the other is never there"},
     2},
    {"ExitIntoItsOwnArea",
     {{Change::Replace, kStartZone,
       "target_zone = overworld.zone_02; player_x = 688; player_y = 512;",
       "target_zone = overworld.start_zone; player_x = 388; player_y = 480;"}},
     false,
     {std::string(kStartZone) +
      ", line 30: template "
      "\"exit_overworld_start_zone_to_overworld_zone_02\": "
      "zone_teleporter leads into its own zone, to (388, 480) in the zone "
      "overworld.start_zone, inside its own area, so the player arriving "
      "there is sent through it again at once"}},
    {"ExitsLeadingIntoEachOther",
     {{Change::Replace, kStartZone, "player_x = 688; player_y = 512;",
       "player_x = 530; player_y = 480;"},
      {Change::Replace, "data/resource_db/levels/overworld/zone_02.vask",
       "target_zone = overworld.start_zone; player_x = 176; player_y = 512;",
       "target_zone = overworld.start_zone; player_x = 385; player_y = 480;"}},
     false,
     {std::string(kStartZone) +
          ", line 30: template "
          "\"exit_overworld_start_zone_to_overworld_zone_02\": "
          "zone_teleporter leads to (530, 480) in the zone overworld.zone_02, "
          "inside the area of file data/resource_db/levels/overworld/"
          "zone_02.vask, line ",
      "which leads back to (385, 480) in the zone overworld.start_zone, inside this one's area: "
      "the two exits lead into each other, so the player is bounced between them"}},
    {"TilesLargerThanTheirFrames",
     {{Change::Replace, kTileSetFile, "<width>16</width><height>16</height>",
       "<width>256</width><height>256</height>"}},
     false,
     {kOverworldLevel, "the tile set trevok.tilesets.overworld_tileset (file ",
      "overworld_tileset.xml) has tiles of 256 x 256 pixels, but the frames of ",
      " are 16 x 16, so the map is drawn wrong"}},
    // Saved by an editor that marks its files: loaded as without the mark.
    {"ByteOrderMarkBeforeGlobalLisp",
     {{Change::Replace, kGlobal, ";; Game-wide handlers", "\xEF\xBB\xBF;; Game-wide handlers"}},
     false,
     {},
     1},
    {"GlobalLispIsAFolder",
     {{Change::Directory, kGlobal, "", ""}},
     false,
     {kGlobalMissing, "/data/script_db/global.lisp: it is a directory, not a regular file; without "
                      "it the game-wide helpers and handlers it defines are missing"}},
    {"GlobalLispLinksToItself",
     {{Change::Link, kGlobal, "", "global.lisp"}},
     false,
     {kGlobalMissing, "/data/script_db/global.lisp: it cannot be read (Too many levels of symbolic "
                      "links); without it"}},
    {"GlobalLispMovedIntoASubfolder",
     {{Change::Move, kGlobal, "", "data/script_db/old/global.lisp"}},
     false,
     {kGlobalMissing, "/data/script_db/global.lisp: it is missing; ",
      "/data/script_db/old/global.lisp is one, but the folder's subfolders are not read; without "
      "it"}},
    {"XmlTileSetCutShort",
     {{Change::Cut, kTileSetFile, "", "2000"}},
     true,
     {kOverworldLevel, "the tile set trevok.tilesets.overworld_tileset (resource file ",
      "tilesets/resources.vask, line 9): the file ",
      "overworld_tileset.xml ends at byte 2000, inside the element <Tiles>, before the document "
      "is closed:",
      "Error reading from stream"}},
    // Cut inside the door's group: the door, the sign and the way out are lost.
    {"StartZoneEntitiesCutShort",
     {{Change::Cut, kStartZone, "", "700"}},
     true,
     {std::string("the start zone overworld.start_zone names the entities file ") + kStartZone +
          ": it ends at line 20 (byte 700) inside the group begun at line 18, so that group and "
          "all it holds are lost, and the level cannot start without them:",
      std::string("Couldn't load ") + kStartZone}},
};

std::string rowName(const ::testing::TestParamInfo<PlantedFault>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, PlantedFaults, ::testing::ValuesIn(kScripts), rowName);
INSTANTIATE_TEST_SUITE_P(Runaways, PlantedFaults, ::testing::ValuesIn(kRunaways), rowName);
INSTANTIATE_TEST_SUITE_P(Files, PlantedFaults, ::testing::ValuesIn(kFiles), rowName);
INSTANTIATE_TEST_SUITE_P(Numbers, PlantedFaults, ::testing::ValuesIn(kNumbers), rowName);
INSTANTIATE_TEST_SUITE_P(Reading, PlantedFaults, ::testing::ValuesIn(kReading), rowName);
INSTANTIATE_TEST_SUITE_P(LevelData, PlantedFaults, ::testing::ValuesIn(kLevelData), rowName);
INSTANTIATE_TEST_SUITE_P(ScriptErrors, PlantedFaults, ::testing::ValuesIn(kScriptErrors), rowName);
INSTANTIATE_TEST_SUITE_P(ScriptValues, PlantedFaults, ::testing::ValuesIn(kScriptValues), rowName);
INSTANTIATE_TEST_SUITE_P(Unseen, PlantedFaults, ::testing::ValuesIn(kUnseen), rowName);
INSTANTIATE_TEST_SUITE_P(Spawning, PlantedFaults, ::testing::ValuesIn(kSpawning), rowName);

// Ending the game while its level loads, in every way a game ends and
// several times over each: the loader is stopped before anything it uses
// goes, so the sanitizers have nothing to say, and each way ends with its
// own status. The load is made long (6,000 templates in 300 files) so that
// the end meets it under way.
enum class Quit
{
    Escape,
    CloseButton,
    Sigterm,
    FailedStep,         // a failure on the main thread: the game unwound
    GameLetGo,          // its driver lets go of it, then the process exits
    ExitHoldingTheGame, // exit with the game still held: only exit's own end
};

struct QuitCase
{
    const char* name;
    Quit how;
    int status;
};

const QuitCase kQuits[] = {
    {"Escape", Quit::Escape, 0},       {"CloseButton", Quit::CloseButton, 0},
    {"Sigterm", Quit::Sigterm, 0},     {"FailedStep", Quit::FailedStep, 255},
    {"GameLetGo", Quit::GameLetGo, 0}, {"ExitHoldingTheGame", Quit::ExitHoldingTheGame, 0}};

/// The loader was done before the end was asked: the row tested nothing.
constexpr int kLoadedFirst = 5;
/// The end asked for did not end the game.
constexpr int kNotEnded = 6;
/// The game, or its kernel, held as exit begins: their services hold one
/// another, and held they are reachable, so no leak is reported.
Ref<SteeredGame>* g_heldAtExit = nullptr;
Ref<GameKernel>* g_kernelAtExit = nullptr;

class QuitDuringALoad : public InACopiedTree,
                        public ::testing::WithParamInterface<std::tuple<QuitCase, int>>
{
protected:
    void SetUp() override
    {
        InACopiedTree::SetUp();
        const fs::path many = tree / "data/content_db/kx_many";
        fs::create_directory(many);
        for (int file = 0; file < 300; ++file) {
            std::ofstream out(many / ("part_" + std::to_string(file) + ".vask"));
            for (int t = 0; t < 20; ++t)
                out << "[t:template, n:kx_many_" << file << "_" << t
                    << "] {\n    specializes = decorator_flag;\n    [render_body] { x_pos = " << t
                    << "; }\n}\n";
        }
    }

    /// In the child: from the title by keys onto the loading screen, then
    /// the end, while the loader reads.
    [[noreturn]] void quitWhileLoading(Quit how)
    {
        fs::current_path(tree.path());
        setApplicationDirectory(tree.path());
        const int status = runGuarded([&] {
            Ref<SteeredGame> game(new SteeredGame());
            game->begin();
            for (int i = 0; i < 400 && game->topName() == "TitleScreen"; ++i) {
                if (i == 200 || i == 220)
                    kxdrive::tapKey(VK_SPACE);
                game->frame(_clock);
            }
            auto* loading = dynamic_cast<GameplayLoadingScreen*>(game->top());
            if (!loading || loading->isFinished())
                return kLoadedFirst;
            switch (how) {
            case Quit::Escape:
                kxdrive::tapKey(VK_ESCAPE);
                game->frame(_clock);
                break;
            case Quit::CloseButton:
                emitEvent(Ref<PlatformEvent>(new PlatformEvent(EVENT_APP_CLOSE)));
                break;
            case Quit::Sigterm:
                std::raise(SIGTERM);
                pumpEvents(); // as the frame's wait does
                break;
            case Quit::FailedStep:
                throw Exception("a step failed while the level loaded");
            case Quit::GameLetGo:
                g_kernelAtExit = new Ref<GameKernel>(game->getKernel());
                return 0;
            case Quit::ExitHoldingTheGame:
                g_heldAtExit = new Ref<SteeredGame>(game);
                std::exit(0);
            }
            return kNotEnded;
        });
        if (how == Quit::GameLetGo && status == 0)
            std::exit(0); // the process's own end: exit handlers, static objects destroyed
        immediateExit(status);
    }
};

TEST_P(QuitDuringALoad, EndsCleanlyWithItsOwnStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QuitCase& c = std::get<0>(GetParam());
    EXPECT_EXIT(quitWhileLoading(c.how), ::testing::ExitedWithCode(c.status),
                ::testing::AllOf(::testing::Not(::testing::HasSubstr("Sanitizer")),
                                 ::testing::Not(::testing::HasSubstr("runtime error"))));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, QuitDuringALoad,
                         ::testing::Combine(::testing::ValuesIn(kQuits), ::testing::Range(1, 4)),
                         [](const ::testing::TestParamInfo<std::tuple<QuitCase, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });
INSTANTIATE_TEST_SUITE_P(Slips, PlantedFaults, ::testing::ValuesIn(kSlips), rowName);

} // namespace
