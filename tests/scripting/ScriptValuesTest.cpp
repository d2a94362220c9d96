// Numbers a script gives the game that it cannot use - NaN, infinities,
// +-9.2e18, texts too big for an int - each handed to a script function that
// would turn it into a position, size, duration, colour or tile: refused
// with a line naming the script, the function and the value, said once per
// script owner, nothing changed, the game drawing on. And the texts read
// softly, as every number of the game is read (the leading number, or 0),
// which the functions take.

#include "components/CollidableBodyComponent.h"
#include "components/HealthComponent.h"
#include "components/RenderBodyComponent.h"
#include "components/ZoneComponent.h"
#include "entities/Entity.h"
#include "gfx/VeltrumGfx.h"
#include "gfx/tilemap/Tile.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "lisp/Krell.h"
#include "platform/System.h"
#include "platform/text/Text.h"
#include "scripting/ScriptOrigin.h"
#include "scripting/actions/FadeScreenAction.h"
#include "scripting/actions/ShakeCameraAction.h"
#include "scripting/actions/ShowMessageBoxAction.h"
#include "support/GameServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace vt;
using namespace kxtest;

namespace {

// One row of the refusal table. The form of result also picks the way the source is run: a row
// with a result goes through run() and the printed value is compared, while a row with "" goes
// through runProcess(), where no value comes back and only the lines said can be checked. An empty
// line means the owner must have said nothing at all.
struct BadNumber
{
    std::string source;
    std::string result; // printed; "" for a row run as a process
    std::string line;   // how the line after "In <origin>: " begins; "" for none
};

// The largest signed 64-bit integer, 2^63 - 1. The rows use it both as a bare integer and inside
// quotes as a text, and with a minus sign put in front.
const std::string kMax = "9223372036854775807";
/// A decimal past a double, written without an exponent.
const std::string kHuge = "1" + std::string(400, '0');

// Gives each test a small world to damage: "mover" with two bodies and a health, "drifter" whose
// place is already NaN, and a map of 4 x 3 cells. Scripts are run in it under a named owner, and
// what they say is gathered in debug, so a test can check both the fields and the lines that
// belong to one owner. The bodies and the map are held here too, so they are read directly and not
// through the script functions under test.
class ScriptValues : public GameServicesTest
{
protected:
    void SetUp() override
    {
        GameServicesTest::SetUp();
        // The sink captures this and writes into debug, so it must not outlive the fixture;
        // TearDown takes it away again.
        setDebugSink([this](const std::string& line) { debug.push_back(line); });
        openDisplay(440, 288);
        VeltrumGfx::initGraphics(220, 144, 2.0f, 60, 1, 32, 1, 3);
        kernel->start();
        mover = entities->createEntity();
        mover->setTag("mover");
        body = new kestrix::RenderBodyComponent();
        box = new kestrix::CollidableBodyComponent();
        health = new kestrix::HealthComponent();
        // Both bodies start at the same place, (10, 20), so a move that reaches only one of them
        // shows as a difference.
        body->x_pos = box->x_pos = 10;
        body->y_pos = box->y_pos = 20;
        health->max_health = health->current_health = 6;
        for (EntityComponent* c :
             {static_cast<EntityComponent*>(body.get()), static_cast<EntityComponent*>(box.get()),
              static_cast<EntityComponent*>(health.get())})
            mover->addComponent(Ref<EntityComponent>(c));
        mover->refresh();
        Entity* drifter = entities->createEntity();
        drifter->setTag("drifter");
        auto* lost = new kestrix::RenderBodyComponent();
        // NaN plus any number is still NaN, so a script that adds a harmless 1 to this field still
        // gets a result that cannot be stored. That case needs a field that is bad before the
        // script runs.
        lost->x_pos = std::numeric_limits<float>::quiet_NaN();
        drifter->addComponent(Ref<EntityComponent>(lost));
        drifter->refresh();
        // Four columns, three rows and one layer: the size the :SET-TILE lines quote. The valid
        // cells are x 0 to 3, y 0 to 2 and layer 0, and the tests expect each to read 0 until
        // something is set.
        map = TileMap::Create(4, 3, 1);
        Ref<TileSet> tiles = TileSet::Create();
        tiles->m_TileWidth = tiles->m_TileHeight = 16;
        tiles->addTile(Tile::Create(0, 0, 0, 0, 1.0f));
        tiles->addTile(Tile::Create(1, 1, 1, 1, 1.0f));
        tiles->_updateInternals();
        maps->setup(map, tiles);
    }
    void TearDown() override
    {
        // Done before the base class tears down, so that a line said on the way out is not handed
        // to this fixture's sink.
        setDebugSink(nullptr);
        GameServicesTest::TearDown();
    }
    /// Evaluated at once in a script whose owner is `owner`.
    std::string run(const std::string& source, const std::string& owner)
    {
        // The scope lasts to the end of the function, so the whole evaluation runs under this
        // owner, and its lines begin with "In <owner>: ".
        ScriptOrigin::Scope scope({owner, "", owner});
        try {
            return Krell::expressionToString(scripts->buildAndRunScript(source, nullptr).get());
        } catch (const std::exception& e) {
            // A throw can leave an evaluation half done, so the interpreter is reset before the
            // next source is run. The "!" keeps the returned text from matching an expected "NIL",
            // "T" or number, and the failed comparison then prints the message of the exception.
            scripts->resetKrell();
            return std::string("!") + e.what();
        }
    }
    /// Run as a process of that owner, for one step.
    void runProcess(const std::string& source, const std::string& owner)
    {
        // The origin is handed over with the process instead of being set by a scope, because the
        // process does its work later, inside update().
        scripts->runScript(scripts->parseScript(source), nullptr, ScriptOrigin{owner, "", owner});
        scripts->update(16);
    }
    template <class T>
    T* lastAction() const
    {
        // Gives null both when there are no actions and when the newest one is of another type.
        // The empty check has to come first, as back() on an empty vector is undefined.
        return actions->getActions().empty() ? nullptr
                                             : dynamic_cast<T*>(actions->getActions().back().get());
    }
    std::vector<std::string> linesOf(const std::string& owner) const
    {
        std::vector<std::string> lines;
        // rfind with position 0 tests only the start of the line. The ": " after the owner belongs
        // to the prefix, so "row 1" does not also pick up the lines of "row 10".
        std::copy_if(debug.begin(), debug.end(), std::back_inserter(lines),
                     [&](const std::string& l) { return l.rfind("In " + owner + ": ", 0) == 0; });
        return lines;
    }

    // Lines of all owners in the order they were said. Nothing clears it during a test, so cases
    // are kept apart by giving them different owners.
    std::vector<std::string> debug;
    Entity* mover = nullptr;
    Ref<kestrix::RenderBodyComponent> body;
    Ref<kestrix::CollidableBodyComponent> box;
    Ref<kestrix::HealthComponent> health;
    // The same map that is handed to maps in SetUp, so getTile() here sees what a :set-tile signal
    // did.
    Ref<TileMap> map;
};

TEST_F(ScriptValues, NumbersNoFunctionCanUseAreRefusedWithALineAndChangeNothing)
{
    // These beginnings leave their lists open, and each row adds the value and the closing
    // brackets. The shake one ends on :duration, so its row starts with the value itself; the fade
    // one still needs an option name.
    const std::string shake = "(push-screen-effect :shake '(:intensity 2 :duration ";
    const std::string fade = "(push-screen-effect :fade '(:duration 10 ";
    const std::string field = "(world:send-signal :set-component-field \"mover\" ";
    const std::string textbox = "(display-textbox \"Hi\" '(";
    // Expected lines are beginnings, often cut where the printed digits depend on rounding: 2^63 -
    // 1 has no exact double and becomes 2^63, so only its first 17 digits are compared. For a move
    // the place reached is what is measured: 10 + 16777000 = 16777010, past 16776960. Cell and
    // tile numbers are brought to the nearest int, so 2^63 - 1 is reported as 2147483647.
    // 4294967296 is 2^32, which cut to 32 bits would be 0 and read a real cell; 65535 is the
    // answer for a cell outside.
    const std::vector<BadNumber> rows = {
        {"(move-entity \"mover\" " + kMax + " 0)", "NIL",
         "move-entity: dx = " + kMax + " would put entity \"mover\" at x = 92233720368547758"},
        {"(move-entity \"mover\" 0 -" + kMax + ")", "NIL", "move-entity: dy = -" + kMax},
        {"(move-entity \"mover\" 16777000 0)", "NIL",
         "move-entity: dx = 16777000 would put entity \"mover\" at x = 16777010, out of range "
         "(-16776960 to 16776960)"},
        {shake + "\"1e30\"))", "NIL",
         "push-screen-effect :shake: :DURATION = \"1e30\" is out of range (0 to 3600); the call "
         "does nothing"},
        {shake + "\"99999999999\"))", "NIL", "push-screen-effect :shake: :DURATION = \"999"},
        {shake + "\"-1e999\"))", "NIL",
         "push-screen-effect :shake: :DURATION = \"-1e999\" is out of range (0 to 3600)"},
        {"(push-screen-effect :shake '(:duration 1 :intensity \"1e999\"))", "NIL",
         "push-screen-effect :shake: :INTENSITY = \"1e999\" is out of range"},
        {shake + "\"" + kHuge + "\"))", "NIL",
         "push-screen-effect :shake: :DURATION = \"" + kHuge.substr(0, 40) +
             "...\" is out of range"},
        {fade + ":color \"99999999999\"))", "NIL",
         "push-screen-effect :fade: :COLOR = \"99999999999\" is out of range (0 to 16777215)"},
        {fade + ":color " + kMax + "))", "NIL", "push-screen-effect :fade: :COLOR = \"" + kMax},
        {fade + ":color \"-$ff\"))", "NIL",
         "push-screen-effect :fade: :COLOR = \"-$ff\" is out of range"},
        {"(push-screen-effect :fade '(:duration " + kMax + "))", "NIL",
         "push-screen-effect :fade: :DURATION = \"" + kMax + "\" is out of range (0 to 3600000)"},
        {fade + ":keep-duration \"1.5e308\"))", "NIL",
         "push-screen-effect :fade: :KEEP-DURATION = \"1.5e308\" is out of range"},
        {"(map:send-signal :set-tile " + kMax + " 0 0 1)", "0",
         "map:send-signal :SET-TILE: the cell x = 2147483647, y = 0, layer 0 is outside the map "
         "(4 x 3 cells in 1 layer), so nothing is set"},
        {"(map:send-signal :set-tile 0 0 -" + kMax + " 1)", "0",
         "map:send-signal :SET-TILE: the cell x = 0, y = 0, layer -2147483648 is outside"},
        {"(map:send-signal :set-tile 0 0 0 " + kMax + ")", "NIL",
         "map:send-signal :SET-TILE: tile = 2147483647 is out of range (0 to 65535); the call "
         "does nothing"},
        {"(map:send-signal :set-tile 0 0 0 65536)", "NIL",
         "map:send-signal :SET-TILE: tile = 65536 is out of range"},
        {"(map:send-signal :set-tile 0 0 0 -1)", "NIL",
         "map:send-signal :SET-TILE: tile = -1 is out of range"},
        {"(map:send-signal :get-tile 4294967296 0 0)", "65535", ""}, // not wrapped onto x 0
        {field + "\"render_body\" \"x_pos\" \"" + kHuge + "\")", "NIL",
         "world:send-signal :SET-COMPONENT-FIELD: x_pos = \"" + kHuge.substr(0, 40) +
             "...\" is out of range (-16776960 to 16776960)"},
        {field + "\"render_body\" \"x_pos\" \"1e30\")", "NIL",
         "world:send-signal :SET-COMPONENT-FIELD: x_pos = \"1e30\" is out of range"},
        {field + "\"collidable_body\" \"y_pos\" " + kMax + ")", "NIL",
         "world:send-signal :SET-COMPONENT-FIELD: y_pos = " + kMax.substr(0, 17)},
        {field + "\"render_body\" \"y_pos\" \"-1e400px\")", "NIL",
         "world:send-signal :SET-COMPONENT-FIELD: y_pos = \"-1e400px\" is out of range"},
        {"(world:send-signal :increase-component-field \"drifter\" \"render_body\" \"x_pos\" 1)",
         "NIL", "world:send-signal :INCREASE-COMPONENT-FIELD: x_pos + 1 = nan is out of range"},
        {"(world:send-signal :increase-component-field \"mover\" \"render_body\" \"x_pos\" " +
             kMax + ")",
         "NIL", "world:send-signal :INCREASE-COMPONENT-FIELD: x_pos + " + kMax + " = "},
        {field + "\"health\" \"max_health\" " + kMax + ")", "NIL",
         "world:send-signal :SET-COMPONENT-FIELD: max_health = " + kMax.substr(0, 17)},
        {field + "\"health\" \"max_health\" \"" + kMax + "0\")", "NIL",
         "world:send-signal :SET-COMPONENT-FIELD: max_health = \"" + kMax +
             "0\" is out of range (0 to 1000000)"},
        {"(world:send-signal :decrease-component-field \"mover\" \"health\" \"current_health\" " +
             kMax + ")",
         "NIL", "world:send-signal :DECREASE-COMPONENT-FIELD: current_health - " + kMax},
        {textbox + ":width \"1e30\"))", "",
         "display-textbox: :WIDTH = \"1e30\" is out of range (0 to 4096); the call does nothing"},
        {textbox + ":width -2))", "", "display-textbox: :WIDTH = \"-2\" is out of range"},
        {textbox + ":height \"-9.2e18\"))", "",
         "display-textbox: :HEIGHT = \"-9.2e18\" is out of range"},
        {textbox + ":x \"-1e999\"))", "", "display-textbox: :X = \"-1e999\" is out of range"},
        {textbox + ":y " + kMax + "))", "",
         "display-textbox: :Y = \"" + kMax + "\" is out of range"},
        {textbox + ":padding 99999999999))", "",
         "display-textbox: :PADDING = \"99999999999\" is out of range"},
        {textbox + ":padding \"" + kHuge + "\"))", "", "display-textbox: :PADDING = \"1000"},
        {textbox + ":speed " + kMax + "))", "", "display-textbox: :SPEED = \"" + kMax},
        {textbox + ":background-alpha \"2\"))", "",
         "display-textbox: :BACKGROUND-ALPHA = \"2\" is out of range (0 to 1)"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const BadNumber& row = rows[i];
        // A mistake is said once per owner, and several rows make the same one, such as a bad
        // :DURATION. With a shared owner the later rows would find no line.
        const std::string owner = "row " + std::to_string(i);
        if (row.result.empty())
            runProcess(row.source, owner);
        else
            EXPECT_EQ(run(row.source, owner), row.result) << row.source;
        const std::vector<std::string> lines = linesOf(owner);
        if (row.line.empty()) {
            // The streamed text is evaluated only when the expectation fails, so front() is never
            // called on an empty vector.
            EXPECT_TRUE(lines.empty()) << row.source << ": " << lines.front();
            continue;
        }
        // An ASSERT, as lines[0] is read next. It also checks that a refusal is said in a single
        // line, not once for each body or each check it passes through.
        ASSERT_EQ(lines.size(), 1u) << row.source;
        // The 5 counts "In " and ": ", three and two characters around the owner. What follows the
        // expected beginning is cut off and not compared.
        EXPECT_EQ(lines[0].substr(0, 5 + owner.size() + row.line.size()),
                  "In " + owner + ": " + row.line)
            << row.source;
    }
    EXPECT_EQ(actions->getActionCount(), 0) << "no effect, no box";
    EXPECT_EQ(scripts->getProcessCount(), 0) << "no process left waiting for a box";
    // Looked at once after all the rows, so these are the values of SetUp only if no row changed
    // them. Small whole numbers are exact as floats and can be compared with ==.
    EXPECT_EQ((std::vector<float>{body->x_pos, body->y_pos, box->x_pos, box->y_pos}),
              (std::vector<float>{10, 20, 10, 20}));
    EXPECT_EQ(health->max_health, 6);
    EXPECT_EQ(health->current_health, 6);
    // Covers the whole map, not just cell (0, 0) that the refused tile numbers aimed at, so a bad
    // coordinate that landed in some other cell would show as well.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(map->getTile(0, x, y), 0) << x << ", " << y;
    frame();
    EXPECT_EQ(run("(move-entity \"mover\" 4 -4)", "sound"), "T") << "sound values still go";
    // From (10, 20) by (4, -4) gives (14, 16) for both bodies, so the refusals before it have not
    // stopped the function from working.
    EXPECT_EQ((std::vector<float>{body->x_pos, body->y_pos, box->x_pos, box->y_pos}),
              (std::vector<float>{14, 16, 14, 16}));
}

// An option's or a field's text gives its leading number, or 0 without
// one, as the platform reads every number: the function takes it, says
// nothing, and a field holds what was checked.
TEST_F(ScriptValues, TextsGiveTheirLeadingNumberAsEveryNumberIsRead)
{
    const std::string textbox = "(display-textbox \"Hi there\" '(";
    const std::string field = "(world:send-signal :set-component-field \"mover\" ";
    // These look up the newest action at each call, because every row that opens a box or an
    // effect adds another. Inside this test, box hides the fixture's body of the same name.
    auto box = [this] { return lastAction<ShowMessageBoxAction>(); };
    auto shake = [this] { return lastAction<ShakeCameraAction>(); };
    auto fade = [this] { return lastAction<FadeScreenAction>(); };
    // got is a function because the value can be read only after the source has run. Whether a row
    // is a process is a flag of its own here, since expected is filled in for both kinds.
    struct Soft
    {
        std::string source;
        bool process;
        std::function<std::string()> got;
        std::string expected;
    };
    // The reading depends on the option. "$10" is hexadecimal, 16. "red" as :foreground is read as
    // hex digits and gives 0xED, but as the :color of a fade it has no leading number and gives 0.
    // A shake's "0.5s" is kept as 30, sixty to the second, while a fade's "100ms" stays 100.
    // Integer options and fields drop the fraction, "10.5" to 10 and "2.9" to 2. A :width of -1 is
    // no mistake, unlike the -2 of the refusal table: it asks for the width of the text.
    const std::vector<Soft> rows = {
        {textbox + ":speed \"2.0\"))", true, [&] { return intToText(box()->_speed); }, "2"},
        {textbox + ":padding \"10.5\"))", true, [&] { return intToText(box()->_padding); }, "10"},
        {textbox + ":speed \"$10\"))", true, [&] { return intToText(box()->_speed); }, "16"},
        {textbox + ":width -1 :padding 0))", true,
         [&] {
             // Measured with the box's own text, so the row does not depend on a font's exact
             // size. The text > 0 keeps it from passing when both widths are 0.
             const float text = ShowMessageBoxAction::measure(box()->_textToShow);
             return box()->_width == text && text > 0 ? "the text's" : floatToText(box()->_width);
         },
         "the text's"},
        {textbox + ":width \"wide\"))", true, [&] { return floatToText(box()->_width); }, "0"},
        {textbox + ":height \"nan\" :x \"12px\"))", true,
         [&] { return floatToText(box()->_height) + " " + floatToText(box()->_xPos); }, "0 12"},
        {textbox + ":foreground \"red\"))", true, [&] { return intToText(box()->_foreground); },
         intToText(0x0ED)},
        {"(push-screen-effect :shake '(:duration \"0.5s\" :intensity \"3px\"))", false,
         [&] { return intToText(shake()->_duration) + " " + floatToText(shake()->_intensity); },
         "30 3"},
        {"(push-screen-effect :fade '(:duration \"100ms\" :color \"red\"))", false,
         [&] { return floatToText(fade()->_fadeDuration) + " " + intToText(fade()->_color); },
         "100 0"},
        {"(push-screen-effect :fade '(:duration 10 :color \"1.5\"))", false,
         [&] { return intToText(fade()->_color); }, "1"},
        {field + "\"render_body\" \"x_pos\" \"12.5abc\")", false,
         [&] { return floatToText(body->x_pos); }, "12.5"},
        {field + "\"render_body\" \"y_pos\" \"nan\")", false,
         [&] { return floatToText(body->y_pos); }, "0"},
        {field + "\"health\" \"max_health\" \"5\")", false,
         [&] { return intToText(health->max_health); }, "5"},
        {field + "\"health\" \"current_health\" \"2.9\")", false,
         [&] { return intToText(health->current_health); }, "2"},
        {field + "\"health\" \"max_health\" \"lots\")", false,
         [&] { return intToText(health->max_health); }, "0"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Soft& row = rows[i];
        const std::string owner = "soft " + std::to_string(i);
        if (row.process)
            runProcess(row.source, owner);
        else
            EXPECT_EQ(run(row.source, owner), "T") << row.source;
        // Rows run as processes read their value through box(), so a missing box must end the test
        // here and not be dereferenced in got().
        ASSERT_TRUE(!row.process || box() != nullptr) << row.source;
        EXPECT_EQ(row.got(), row.expected) << row.source;
        EXPECT_TRUE(linesOf(owner).empty()) << row.source << ": " << linesOf(owner).front();
    }
}

TEST_F(ScriptValues, APlaceThatIsNotANumberIsNotMovedFrom)
{
    // Only the render body is spoiled; the collidable one stays at 10. If the bodies were checked
    // and moved one after the other, it could already stand at 11 when the refusal comes.
    body->x_pos = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(run("(move-entity \"mover\" 1 0)", "nan"), "NIL");
    ASSERT_EQ(linesOf("nan").size(), 1u);
    EXPECT_NE(linesOf("nan")[0].find("at x = nan, out of range"), std::string::npos)
        << linesOf("nan")[0];
    EXPECT_FLOAT_EQ(box->x_pos, 10.0f) << "neither body moves";
}

TEST_F(ScriptValues, EachMistakeIsSaidOncePerScriptOwner)
{
    const std::string move = "(move-entity \"mover\" " + kMax + " 0)";
    const std::string shake = "(push-screen-effect :shake '(:duration -1))";
    // Two mistakes made three times each by one owner must leave two lines, not six and not one: a
    // repeat is silent, but one mistake does not silence a different one.
    for (int i = 0; i < 3; ++i) {
        run(move, "sign");
        run(shake, "sign");
    }
    run(move, "hermit");
    EXPECT_EQ(linesOf("sign").size(), 2u) << "one for each mistake, however often made";
    EXPECT_EQ(linesOf("hermit").size(), 1u) << "another script says its own";
}

TEST_F(ScriptValues, AScriptFileNamesItsFileAndLine)
{
    TempDir dir;
    const std::string file =
        dir.write("kx.lisp", ";; a comment\n(push-screen-effect :shake '(:duration \"1e400\"))\n");
    scripts->loadFile(file);
    // Searches for the complete line, so the end of the message is checked too, which the table's
    // comparison of beginnings leaves open.
    EXPECT_NE(std::find(debug.begin(), debug.end(),
                        "In the top-level form (file " + file +
                            ", line 2, column 1): push-screen-effect :shake: :DURATION = "
                            "\"1e400\" is out of range (0 to 3600); the call does nothing"),
              debug.end());
}

// The player moved out of every zone of the level is lost to the camera:
// the move is made, and said once; other entities, or a world without
// zones, are not looked at.
TEST_F(ScriptValues, APlayerMovedOutOfEveryZoneIsSaidOnce)
{
    mover->setTag("player");
    Entity* zone = entities->createEntity();
    Ref<kestrix::ZoneComponent> area(new kestrix::ZoneComponent());
    // The zone spans 0 to 100 both ways. The player starts at (10, 20), so the first move, by 50,
    // ends at x = 60 and is still inside.
    area->x_pos = 0, area->y_pos = 0, area->width = 100, area->height = 100;
    zone->addComponent(area);
    zone->refresh();
    frame();
    EXPECT_EQ(run("(move-entity \"player\" 50 0)", "door"), "T");
    EXPECT_TRUE(linesOf("door").empty()) << "still in the zone";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(run("(move-entity \"player\" 100000 0)", "door"), "T") << "the move is made";
    // Both moves count: 60 + 100000 + 100000 = 200060.
    EXPECT_FLOAT_EQ(body->x_pos, 200060.0f);
    // The one line names the first place outside, 60 + 100000 = 100060. The second move ends
    // somewhere else but adds no line, so a new place does not make it a new mistake.
    EXPECT_EQ(linesOf("door"),
              (std::vector<std::string>{"In door: move-entity: dx = 100000, dy = 0 puts entity "
                                        "\"player\" at (100060, 20), outside every zone of the "
                                        "level, where no camera shows it"}));
}

} // namespace
