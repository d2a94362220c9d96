// One mistake planted in a copy of the data tree a row, then the game
// started as a player starts it: from the title by keys into the level and
// some frames of play, on a fake clock, in a child process of its own. A
// row ends either with the game stopped (status 255) after lines that say
// which file was read and what was handled in it, or with the game going on
// after its warnings; no row may hang or crash, and each has a bound of
// frames.

#include "drive/Busiest.h"
#include "drive/Pilot.h"
#include "drive/SteeredGame.h"
#include "game/Register.h"
#include "platform/System.h"
#include "platform/fs/FileSystem.h"
#include "support/Headless.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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
/// The game did not come to play within startPlaying's bound of frames.
constexpr int kNeverPlayed = 3;

enum class Change
{
    Replace,   // the one occurrence of `from` becomes `to`
    Append,    // `to` goes at the end
    Truncate,  // the file ends where `from` first begins
    Remove,    // the file goes
    Directory, // a folder of the same name takes the file's place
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
    std::string text = p.change == Change::Remove || p.change == Change::Directory ? std::string()
                                                                                   : readText(file);
    const size_t at = p.from.empty() ? std::string::npos : text.find(p.from);
    switch (p.change) {
    case Change::Replace:
        ASSERT_NE(at, std::string::npos) << p.from;
        ASSERT_EQ(text.find(p.from, at + 1), std::string::npos) << "not unique: " << p.from;
        text.replace(at, p.from.size(), p.to);
        break;
    case Change::Append:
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

class PlantedFaults : public HeadlessTest, public ::testing::WithParamInterface<PlantedFault>
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        kxdrive::useHeadlessDrivers();
        registerGameTypes();
        SteeredGame::registerTypes();
        fs::copy(fs::absolute("data"), tree / "data", fs::copy_options::recursive);
    }

    /// In the child: the game from the title into the level and
    /// kPlayFrames of play in the planted tree; ends the process.
    [[noreturn]] void playIntoTheLevel()
    {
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

    TempDir tree;
};

TEST_P(PlantedFaults, EndInAMessageNamingTheFileOrPlayOnAfterAWarning)
{
    // The child starts afresh (the loader's thread, the audio device): it
    // runs this case again up to here, in a tree of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const PlantedFault& f = GetParam();
    for (const Plant& p : f.plants)
        plant(tree.path(), p);
    EXPECT_EXIT(playIntoTheLevel(), ::testing::ExitedWithCode(f.stops ? 255 : 0), inOrder(f.lines));
}

const char* const kGlobal = "data/script_db/global.lisp";
const char* const kBase = "data/content_db/base.vask";
const char* const kCombat = "data/content_db/combat.vask";
const char* const kZones = "data/resource_db/levels/overworld/zones.vask";
const char* const kStartZone = "data/resource_db/levels/overworld/start_zone.vask";
const std::string kTooLong(4096, '!');

// Scripts: each failing form at load names its file, line and form, then
// its own failure; a handler stopped at a limit is skipped.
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
     true,
     {"/data/script_db/global.lisp, line", ", column 1, evaluating the top-level form (KX-SPIN):",
      "Evaluation stopped: 100000 steps without a pause (the step limit)"}},
    {"RecursionTenMillionDeep",
     {{Change::Append, kGlobal, "",
       "\n(define (kx-deep n) (if (= n 0) 0 (+ 1 (kx-deep (- n 1)))))\n(kx-deep 10000000)\n"}},
     true,
     {"/data/script_db/global.lisp, line", "evaluating the top-level form (KX-DEEP 10000000):",
      "Evaluation stopped: the stack reached 10000 frames (the depth limit)"}},
    {"EndlessHandler",
     {{Change::Append, kGlobal, "",
       "\n(define (kx-spin) (kx-spin))\n(add-event-listener \"global\" 'kx-stuck "
       "'(kx-spin))\n(emit-event :kx-stuck)\n"}},
     false,
     {"Skipped the script handler of event KX_STUCK (file ", "/data/script_db/global.lisp, line ",
      "Evaluation stopped:"}},
    // The sign's own handler never ends once the player punches the sign:
    // the process is stopped and the game goes on.
    {"EndlessSignHandler",
     {{Change::Replace, kBase, "'(when (eq? %self% %target%) (kx-talk %self%)))",
       "'(when (progn (define (kx-spin) (kx-spin)) (kx-spin)) (kx-talk %self%)))"}},
     false,
     {"Skipped the script handler of event EVENT_ENTITY_DAMAGED of entity \"sign_1\" (template "
      "\"sign_base\", file ",
      "/data/content_db/base.vask, line 46; process ",
      "Evaluation stopped: 100000 steps without a pause (the step limit)"}},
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
     {std::string("the start zone overworld.start_zone: no entity of the zones file ") + kZones +
          " has that name:",
      "Start zone `overworld.start_zone` not found!"}},
    {"NamelessTemplate",
     {{Change::Append, kBase, "", "\n[t:template] { }\n"}},
     false,
     {"base.vask, line 85: a template without a name (no \"n:\" in its identifier) is skipped"}},
    {"MissingZoneEntitiesFile",
     {{Change::Remove, kStartZone, "", ""}},
     false,
     {std::string("the zone overworld.start_zone names the entities file ") + kStartZone +
      ", which is missing or is not a regular file, so the zone has no entities"}},
    {"ZoneEntitiesFileIsADirectory",
     {{Change::Directory, kStartZone, "", ""}},
     false,
     {std::string("the zone overworld.start_zone names the entities file ") + kStartZone +
      ", which is missing or is not a regular file, so the zone has no entities"}},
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
    {"PlayerPlacedAtNaN",
     {signHandler("(world:send-signal :set-component-field \"player\" \"render_body\" "
                  "\"x_pos\" \"nan\")")},
     false,
     {"In " + kInTheSign, kSignLine +
                              "): world:send-signal :SET-COMPONENT-FIELD: x_pos = \"nan\" is not a "
                              "number"}},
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
    {"SignScriptOfTwoForms",
     {{Change::Replace, kBase, kSignHandler,
       kSignHandler + "\n        (entity-set-property %self% \"second\" 1)"}},
     false,
     {"In template \"sign_base\", file ", kSignLine +
                                              ": the script holds "
                                              "more than one form, and only the first runs"}},
};

std::string rowName(const ::testing::TestParamInfo<PlantedFault>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, PlantedFaults, ::testing::ValuesIn(kScripts), rowName);
INSTANTIATE_TEST_SUITE_P(Files, PlantedFaults, ::testing::ValuesIn(kFiles), rowName);
INSTANTIATE_TEST_SUITE_P(Numbers, PlantedFaults, ::testing::ValuesIn(kNumbers), rowName);
INSTANTIATE_TEST_SUITE_P(ScriptErrors, PlantedFaults, ::testing::ValuesIn(kScriptErrors), rowName);
INSTANTIATE_TEST_SUITE_P(ScriptValues, PlantedFaults, ::testing::ValuesIn(kScriptValues), rowName);

} // namespace
