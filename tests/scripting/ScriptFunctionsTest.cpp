// The script functions, each as a table of Lisp source and its printed
// result or failure text, over the game's services: the five signals, a
// script that restarts the running kernel, a process that wakes on time to
// change the map and stop a system in real frames; then events, entity
// properties and moves, screen effects and text boxes.

#include "components/CollidableBodyComponent.h"
#include "components/PropertiesComponent.h"
#include "components/RenderBodyComponent.h"
#include "components/ScriptableComponent.h"
#include "entities/ComponentTypeManager.h"
#include "entities/Entity.h"
#include "entities/EntityComponent.h"
#include "entities/EntityProcessingSystem.h"
#include "entities/World.h"
#include "framework/GameEvent.h"
#include "framework/ObjectBag.h"
#include "gfx/VeltrumGfx.h"
#include "gfx/cameras/RenderCamera.h"
#include "gfx/requests/RectangleRenderRequest.h"
#include "gfx/requests/TileMapRequest.h"
#include "gfx/tilemap/Tile.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "lisp/Krell.h"
#include "platform/System.h"
#include "platform/media/audio/Audio.h"
#include "platform/media/font/ImageFont.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"
#include "platform/reflect/Registry.h"
#include "scripting/Register.h"
#include "scripting/ScriptWrapper.h"
#include "scripting/actions/FadeScreenAction.h"
#include "scripting/actions/ShowMessageBoxAction.h"
#include "scripting/functions/AtmosphereSendSignalFunction.h"
#include "scripting/functions/DisplayTextboxFunction.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace vt;
using namespace kxtest;

namespace {

/// A component with one field of each kind the signals convert.
class SignalProbeComponent : public EntityComponent
{
    VT_CLASS(SignalProbeComponent, EntityComponent)
public:
    // Signed 32 bits wide, so its top value is 2147483647, the limit that the increase signal is
    // tested against.
    int32_t count = 0;
    // A byte that scripts see as a truth value: 1 reads back as T and 0 as NIL.
    uint8_t flag = 0;
    // Starts at a fraction so that lost decimals show up: adding 2 must leave 3.5 here even though
    // the signal prints 3. The get signal hands this field back as quoted text, so a stored 4
    // reads as "4" in quotes, unlike the int field.
    float speed = 1.5f;
    std::string label;
};

/// Moves its entities' rectangle one pixel right every frame.
class SliderSystem : public EntityProcessingSystem
{
    VT_CLASS(SliderSystem, EntityProcessingSystem)
public:
    // Never declines a frame, so when the rectangle stands still in the frame test it is the stop
    // signal that did it.
    bool checkProcessing() override { return true; }
    // The entity itself is ignored. The move happens once per entity processed, so one pixel per
    // frame holds while a single probe exists; a second probe would double the speed.
    void processEntity(Entity*) override
    {
        // The rectangle stays null in the test that checks just the status signals, so the system
        // has to cope without one.
        if (rect)
            rect->move(1.0f, 0.0f);
    }
    // Shared with the render list in the frame test, so a move here shows on screen and the test
    // can read the position back.
    Ref<RectangleRenderRequest> rect;
};

// Component classes must be known before the first lookup by name, which
// builds the name table once for the whole run.
class RegisterProbes : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The scripting types go in first, then the two test classes, all before a test body runs.
        registerScriptingTypes();
        // The "name=signal_probe" part is the name the world signals look components up by; the
        // field names given here are the ones scripts pass, in either case.
        registerClass<SignalProbeComponent>("SignalProbeComponent", "name=signal_probe")
            .field("count", &SignalProbeComponent::count)
            .field("flag", &SignalProbeComponent::flag)
            .field("speed", &SignalProbeComponent::speed)
            .field("label", &SignalProbeComponent::label);
        // Ties the system to entities that carry the probe component, which is why the frame test
        // needs a probe entity before anything moves.
        registerClass<SliderSystem>("SliderSystem", "component_types=SignalProbeComponent");
    }
};
// Runs during static initialization, ahead of the tests. GoogleTest takes ownership of the
// environment, so it must not be deleted here; the variable exists just to make the call happen,
// hence maybe_unused.
[[maybe_unused]] ::testing::Environment* const probes =
    ::testing::AddGlobalTestEnvironment(new RegisterProbes());

struct Row
{
    // May contain "%ID", which table() replaces with a number known only at run time, such as an
    // entity or process id.
    std::string source;
    std::string expected; // the printed result, or "!" + the failure's text
};

// Base fixture for the script tests: it starts the kernel, collects debug output and turns a line
// of Lisp into text that can be compared, whether the script succeeds or throws.
class Signals : public GameServicesTest
{
protected:
    void SetUp() override
    {
        GameServicesTest::SetUp();
        // Installed before the kernel starts, so lines written during the start are collected too.
        // The lambda holds this fixture's address and must be removed before the fixture goes
        // away.
        setDebugSink([this](const std::string& line) { debug.push_back(line); });
        kernel->start();
    }
    void TearDown() override
    {
        // Cleared before the base tears the services down, so nothing they still write reaches a
        // sink that points into this fixture.
        setDebugSink(nullptr);
        GameServicesTest::TearDown();
    }
    // Gives back printed text in both cases: "(+ 2 2)" yields "4", while a script that throws
    // yields "!" and the message. The mark keeps a failure apart from a script that returns the
    // same words.
    std::string run(const std::string& source)
    {
        try {
            return Krell::expressionToString(scripts->buildAndRunScript(source, nullptr).get());
        } catch (const std::exception& e) {
            // A throw can leave the interpreter partway through an evaluation, so it is reset
            // before the next source runs.
            scripts->resetKrell();
            return std::string("!") + e.what();
        }
    }
    /// Each row's source with "%ID" replaced by the number, run in turn.
    void table(const std::vector<Row>& rows, int id = 0)
    {
        // Rows run in order against the same services, so a row may depend on what earlier ones
        // did; reordering them can change the results.
        for (const Row& row : rows) {
            std::string source = row.source;
            // The search restarts at the beginning after each replacement and ends when no mark is
            // left. That is certain to happen, because a number never contains "%ID".
            for (size_t at; (at = source.find("%ID")) != std::string::npos;)
                source.replace(at, 3, std::to_string(id));
            // The expected text gets the same number, so "(%ID)" can stand for a list holding the
            // entity's id.
            std::string expected = row.expected;
            for (size_t at; (at = expected.find("%ID")) != std::string::npos;)
                expected.replace(at, 3, std::to_string(id));
            // A mismatch is recorded and the remaining rows still run. The source is printed with
            // it, since the rows share this one line.
            EXPECT_EQ(run(source), expected) << source;
        }
    }
    // Makes an entity with a tag and a probe component at its default values. The refresh comes
    // last, after both are in place.
    Entity* probe(const std::string& tag)
    {
        Entity* e = entities->createEntity();
        e->setTag(tag);
        e->addComponent(Ref<EntityComponent>(new SignalProbeComponent()));
        e->refresh();
        return e;
    }
    // Compares whole lines, not parts of them, so expected texts must match down to trailing
    // spaces.
    bool logged(const std::string& line) const
    {
        return std::find(debug.begin(), debug.end(), line) != debug.end();
    }

    std::vector<std::string> debug;
};

TEST_F(Signals, ProcessSignals)
{
    // The sleep is far longer than the test lasts, so the process stays alive until the kill
    // signal and never gets as far as 'woke.
    scripts->runScript(
        scripts->parseScript("(progn (process:send-signal %pid% :sleep 100000) 'woke)"), nullptr);
    // The process just started is taken from the back of the list; its number fills in "%ID"
    // below.
    const int id = scripts->getProcesses().back()->getPID();
    scripts->update(16); // it runs into its sleep
    // The sleep signal answers with the absolute wake-up time, so a clock at 1000 gives 1050. The
    // expected value is computed before the table runs and holds because the clock does not move
    // in between.
    const std::string wake = std::to_string(millis() + 50);
    // Signal names match in either case. For the unknown process 999, questions and :sleep answer
    // NIL while :stop, :start and :terminate still answer T, so T does not prove that a process
    // was found. The :kill row must stay after the rows that need the process alive.
    table({{"(process:send-signal %ID :status)", ":RUNNING"},
           {"(process:send-signal %ID :pause)", "T"},
           {"(process:send-signal %ID :STATUS)", ":SUSPENDED"},
           {"(process:send-signal %ID :resume)", "T"},
           {"(process:send-signal %ID :status)", ":RUNNING"},
           {"(process:send-signal %ID :identify)", std::to_string(id)},
           {"(process:send-signal %ID :get-id)", std::to_string(id)},
           {"(process:send-signal %ID :sleep 50)", wake},
           {"(process:send-signal 999 :status)", "NIL"},
           {"(process:send-signal 999 :identify)", "NIL"},
           {"(process:send-signal 999 :sleep 5)", "NIL"},
           {"(process:send-signal 999 :stop)", "T"},
           {"(process:send-signal 999 :start)", "T"},
           {"(process:send-signal 999 :terminate)", "T"},
           {"(process:send-signal %ID :kill)", "T"},
           {"(process:send-signal %ID :status)", "NIL"},
           {"(process:send-signal)", "!process:send-signal requires a process ID"},
           {"(process:send-signal nil :stop)", "!process:send-signal requires a process ID"},
           {"(process:send-signal 1)", "!process:send-signal requires a valid signal"},
           {"(process:send-signal 1 :bogus)", "!process:send-signal requires a valid signal"}},
          id);
    // The killed process has left the list already, without another update.
    EXPECT_EQ(scripts->getProcessCount(), 0);
}

TEST_F(Signals, KernelSignals)
{
    // A value other than zero, so that the reset sent from the script can be seen to have cleared
    // it.
    session->setInt("stats.items_collected", 3);
    // Unknown classes are treated differently by signal: :stop-service answers NIL, while
    // :service-status and :call-method fail with a message. EntityComponent is a known class that
    // is no service, and gives NIL. The reset comes last and is checked below through the session
    // value.
    table({{"(kernel:send-signal :service-status \"AudioService\")", ":RUNNING"},
           {"(kernel:send-signal :stop-service \"audioservice\")", "T"},
           {"(kernel:send-signal :service-status \"AudioService\")", ":SUSPENDED"},
           {"(kernel:send-signal :start-service \"AudioService\")", "T"},
           {"(kernel:send-signal :unpause-service \"AudioService\")", "NIL"},
           {"(kernel:send-signal :stop-service)", "NIL"},
           {"(kernel:send-signal :stop-service \"NoSuchClass\")", "NIL"},
           {"(kernel:send-signal :service-status)", "NIL"},
           {"(kernel:send-signal :service-status \"EntityComponent\")", "NIL"},
           {"(kernel:send-signal :service-status \"NoSuchClass\")",
            "!Could not get service for type 'NoSuchClass' - type not defined"},
           {"(kernel:send-signal :call-method \"NoSuchClass\" \"reset\")",
            "!Could not get service for type 'NoSuchClass' - type not defined"},
           {"(kernel:send-signal :call-method \"GameSessionService\" \"nosuch\")", "NIL"},
           {"(kernel:send-signal :call-method)", "NIL"},
           {"(kernel:send-signal :bogus)", "NIL"},
           {"(kernel:send-signal :call-method \"GameSessionService\" \"reset\")", "T"}});
    EXPECT_EQ(session->getInt("stats.items_collected"), 0) << "the session was reset";
    // The call leaves two lines, the class and then the method. The comparison is exact, so the
    // leading space of the second one counts.
    EXPECT_TRUE(logged(":CALL-METHOD GameSessionService"));
    EXPECT_TRUE(logged(" => reset"));
    // Without a service name the signal stops the services as a whole. Scripts can still be run
    // afterwards, which is what lets the next table send :start.
    table({{"(kernel:send-signal :stop)", "T"}});
    EXPECT_FALSE(audio->isRunning());
    EXPECT_FALSE(entities->isRunning());
    table({{"(kernel:send-signal :start)", "T"}});
    EXPECT_TRUE(audio->isRunning());
}

TEST_F(Signals, WorldSignals)
{
    Entity* e = probe("probe");
    // Kept as text because the rename leaves a log line that begins with the entity's id.
    const std::string id = std::to_string(e->getId());
    frame();
    // Direct access to the component, so the stored values can be checked apart from what the
    // signals print.
    auto* c = e->getComponent<SignalProbeComponent>();
    // Entities are named by tag or id, components and fields by symbol or string in either case.
    // The rows build on each other: count goes 10, then 7; speed goes from 1.5 to 3.5 but prints
    // as 3; increasing a text field leaves it as it was. The rename comes near the end because
    // earlier rows use the old tag.
    table({{"(world:send-signal :set-component-field \"probe\" 'signal_probe 'flag 1)", "T"},
           {"(world:send-signal :get-component-field \"probe\" 'signal_probe 'flag)", "T"},
           {"(world:send-signal :set-component-field %ID \"SIGNAL_PROBE\" \"COUNT\" 10)", "T"},
           {"(world:send-signal :decrease-component-field %ID 'signal_probe 'count 3)", "7"},
           {"(world:send-signal :get-component-field %ID 'signal_probe 'count)", "7"},
           {"(world:send-signal :increase-component-field %ID 'signal_probe 'speed 2)", "3"},
           {"(world:send-signal :set-component-field %ID 'signal_probe 'label \"Hi there\")", "T"},
           {"(world:send-signal :get-component-field %ID 'signal_probe 'label)", "\"Hi there\""},
           {"(world:send-signal :increase-component-field %ID 'signal_probe 'label 2)",
            "\"Hi there\""},
           {"(world:send-signal :get-component-field %ID 'signal_probe 'nosuch)", "NIL"},
           {"(world:send-signal :get-component-field 9999 'signal_probe 'count)", "NIL"},
           {"(world:send-signal :get-component-field %ID 'render_body 'x_pos)", "NIL"},
           {"(world:send-signal :set-component-field \"nobody\" 'signal_probe 'count 1)", "NIL"},
           {"(world:send-signal :get-entities-with-component 'signal_probe)", "(%ID)"},
           {"(world:send-signal :get-entities-with-component 'no_such_thing)", "NIL"},
           {"(world:send-signal :get-next-free-inventory-slot \"probe\")", "2"},
           {"(world:send-signal :get-next-free-inventory-slot 9999)", "NIL"},
           {"(world:send-signal :move-entity-to %ID 10 10)", "NIL"},
           {"(world:send-signal :system-status \"NoSuchSystem\")", "NIL"},
           {"(world:send-signal :stop-system \"NoSuchSystem\")", "NIL"},
           {"(world:send-signal :stop-system)", "NIL"},
           {"(world:send-signal :spawn-entity \"no_such_template\")",
            "!Unknown object template: no_such_template"},
           {"(world:send-signal :remove-component \"probe\" 'no_such_thing)",
            "!Cannot get ComponentType for Null TTypeId"},
           {"(world:send-signal :remove-component \"nobody\" 'signal_probe)", "NIL"},
           {"(world:send-signal :add-component \"probe\" 'no_such_thing)", "NIL"},
           {"(world:send-signal :set-entity-tag %ID \"renamed\")", "T"},
           {"(world:send-signal :bogus)", "!Unknown signal: :BOGUS"}},
          e->getId());
    // Set to 10 and decreased by 3.
    EXPECT_EQ(c->count, 7);
    // The whole sum is stored, although the signal printed 3.
    EXPECT_FLOAT_EQ(c->speed, 3.5f);
    EXPECT_EQ(entities->getEntityByTag("renamed"), e);
    EXPECT_TRUE(logged(id + " => renamed"));

    // A text for a number field gives the number its setter reads from it,
    // and that number is what the field holds, of every kind.
    table({{"(world:send-signal :set-component-field %ID 'signal_probe 'count \"5\")", "T"},
           {"(world:send-signal :get-component-field %ID 'signal_probe 'count)", "5"},
           {"(world:send-signal :set-component-field %ID 'signal_probe 'flag \"1\")", "T"},
           {"(world:send-signal :get-component-field %ID 'signal_probe 'flag)", "T"},
           {"(world:send-signal :set-component-field %ID 'signal_probe 'flag nil)", "T"},
           {"(world:send-signal :get-component-field %ID 'signal_probe 'flag)", "NIL"},
           {"(world:send-signal :set-component-field %ID 'signal_probe 'speed \"2.5\")", "T"},
           {"(world:send-signal :get-component-field %ID 'signal_probe 'speed)", "\"2.5\""},
           {"(world:send-signal :set-component-field %ID 'signal_probe 'speed 4)", "T"},
           {"(world:send-signal :get-component-field %ID 'signal_probe 'speed)", "\"4\""},
           {"(world:send-signal :set-component-field %ID 'signal_probe 'label 42)", "T"},
           {"(world:send-signal :get-component-field %ID 'signal_probe 'label)", "\"42\""}},
          e->getId());

    // Sums in 64 bits; one past the field's 32 is refused, not wrapped.
    c->count = 2147483647;
    // The sum would be 2147483648. NIL tells the script it was refused, and the field keeps its
    // old value.
    table({{"(world:send-signal :increase-component-field %ID 'signal_probe 'count 1)", "NIL"}},
          e->getId());
    EXPECT_EQ(c->count, 2147483647);

    // A new empty entity; a component added and removed; deletion by tag.
    const std::string spawned = run("(world:send-signal :spawn-entity)");
    // Without a template name the signal answers with the new entity's id. If it answered NIL or a
    // failure instead, std::stoi would throw and end the test here.
    Entity* empty = entities->getEntityById(std::stoi(spawned));
    // Must stop the test on null, since the lines below dereference the pointer.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getComponents()->getSize(), 0);
    table({{"(world:send-signal :add-component %ID 'signal_probe)", "T"}}, empty->getId());
    EXPECT_NE(empty->getComponent<SignalProbeComponent>(), nullptr);
    // Deleting answers T even for the id 9999, which no entity has; the difference shows only in
    // the debug lines checked below.
    table({{"(world:send-signal :remove-component %ID 'signal_probe)", "T"},
           {"(world:send-signal :delete-entity-by-tag \"renamed\")", "T"},
           {"(world:send-signal :delete-entity 9999)", "T"}},
          empty->getId());
    EXPECT_EQ(empty->getComponent<SignalProbeComponent>(), nullptr);
    EXPECT_TRUE(logged("Deleting renamed"));
    // The trailing space is part of the line, as the match is exact.
    EXPECT_TRUE(logged("Can't delete entity "));
    // The tag lookup is checked after a frame has passed. Neither the deleted entity nor its
    // component is touched from here on.
    frame();
    EXPECT_EQ(entities->getEntityByTag("renamed"), nullptr);
}

TEST_F(Signals, WorldSystemsAndTheServiceItself)
{
    // Its rectangle stays null, so processing does nothing; the status signals are all this test
    // needs from it.
    Ref<SliderSystem> slider(new SliderSystem());
    entities->addSystem(slider);
    entities->initializeSystems();
    // Systems are found by class name in either case. The last row names no system and so stops
    // the world service itself, which :resume below brings back.
    table({{"(world:send-signal :system-status \"SliderSystem\")", ":RUNNING"},
           {"(world:send-signal :pause-system \"slidersystem\")", "T"},
           {"(world:send-signal :system-status \"SliderSystem\")", ":SUSPENDED"},
           {"(world:send-signal :start-system \"SliderSystem\")", "T"},
           {"(world:send-signal :stop)", "T"}});
    EXPECT_FALSE(entities->isRunning());
    table({{"(world:send-signal :resume)", "T"}});
    EXPECT_TRUE(entities->isRunning());
}

TEST_F(Signals, MapSignals)
{
    table({{"(map:send-signal :count-layers)", "NIL"},
           {"(map:send-signal :get-tile 0 0 0)", "NIL"}}); // before a level sets a map
    // Width 4, height 3, two layers, all different so that swapped arguments would show.
    Ref<TileMap> map = TileMap::Create(4, 3, 2);
    // Puts a known 0 in each cell, so a cell that was not written by a script can be told from one
    // that was.
    for (int layer = 0; layer < 2; ++layer)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                map->setTile(layer, x, y, 0);
    // Set in reverse order on purpose: the script gets the list sorted by key, with the keys as
    // upper-case symbols.
    map->setMeta("b_key", "two");
    map->setMeta("a_key", "one");
    Ref<TileSet> tiles = TileSet::Create();
    tiles->m_TileWidth = tiles->m_TileHeight = 16;
    tiles->addTile(Tile::Create(0, 0, 0, 0, 1.0f));
    // The second tile has index 1, since tiles count from 0. Its flags 1, 0, 1, 0 are what
    // :get-tile-info 1 lists as up, right, down and left.
    tiles->addTile(Tile::Create(1, 0, 1, 0, 1.0f));
    // Called once the tile size and the tiles are in place, before the set is handed over.
    tiles->_updateInternals();
    maps->setup(map, tiles);
    // Scripts pass x, y, layer. "3 1 1" is thus a real cell, while "1 3 1" asks for row 3 of a map
    // with rows 0 to 2 and reads as 65535, the same value an emptied cell gives. Setting outside
    // the map answers 0, for example x = 4 on a width of 4.
    table({{"(map:send-signal :count-layers)", "2"},
           {"(map:send-signal :map-dimensions)", "(4 . 3)"},
           {"(map:send-signal :tile-dimensions)", "(16 . 16)"},
           {"(map:send-signal :get-map-info)", "((:A_KEY . \"one\") (:B_KEY . \"two\"))"},
           {"(map:send-signal :get-tileset-info)", "NIL"},
           {"(map:send-signal :get-tile-info 1)",
            "((:COLLIDE-UP . 1) (:COLLIDE-RIGHT . 0) (:COLLIDE-DOWN . 1) (:COLLIDE-LEFT . 0))"},
           {"(map:send-signal :get-tile-info 7)", "NIL"},
           {"(map:send-signal :set-tile 3 1 1 2)", "1"},
           {"(map:send-signal :get-tile 3 1 1)", "2"},
           {"(map:send-signal :get-tile 1 3 1)", "65535"},
           {"(map:send-signal :set-tile 4 0 0 9)", "0"},
           {"(map:send-signal :get-tile 9 9 0)", "65535"},
           {"(map:send-signal :set-tile 2 0 0 9)", "1"}, // a tile the set lacks: kept, said
           {"(map:send-signal :get-tile 2 0 0)", "9"},
           {"(map:send-signal :set-tile 2 0 1 65535)", "1"},
           {"(map:send-signal :get-tile 2 0 1)", "65535"},
           {"(map:send-signal :bogus)", "!Unknown signal: (map:send-signal ::BOGUS)"}});
    EXPECT_EQ(map->getTile(1, 3, 1), 2) << "layer first to the map";
    EXPECT_EQ(map->getTile(0, 3, 1), 0);
    // Four of the sets above touch the map or try to, but just the value 9 inside the map is
    // reported: 2 fits a set of two tiles, and 65535 passes without a word.
    std::vector<std::string> lacking;
    std::copy_if(debug.begin(), debug.end(), std::back_inserter(lacking), [](const std::string& l) {
        return l.find("names a tile the tile set does not have") != std::string::npos;
    });
    // Stops the test unless there is exactly one, because the first entry is read next.
    ASSERT_EQ(lacking.size(), 1u) << "said once for the two";
    EXPECT_NE(lacking[0].find("map:send-signal :SET-TILE: tile = 9 names a tile the tile set does "
                              "not have (it has 2;"),
              std::string::npos)
        << lacking[0];
    // An argument of the wrong type must fail with a text that names the signal; the rest of the
    // wording is left open.
    const std::string wrong = run("(map:send-signal :get-tile \"x\" 0 0)");
    EXPECT_NE(wrong.find("map:send-signal :GET-TILE"), std::string::npos) << wrong;
    const std::string noTile = run("(map:send-signal :get-tile-info)");
    EXPECT_NE(noTile.find("tile"), std::string::npos) << noTile;
}

TEST_F(Signals, AtmosphereSignals)
{
    openAudio();
    // Loads the sound entries, so that the door sound used below can be found by name.
    resources->loadResourceFile(std::string(KX_DATA_DIR) + "/resource_db/sounds/resources.vask",
                                true);
    // The sound named here exists, as :play-sound shows later, so NIL comes from the signal being
    // ignored and not from a missing sound.
    for (const std::string& signal : AtmosphereSendSignalFunction::ignoredSignals())
        EXPECT_EQ(run("(atmosphere:send-signal " + signal + " \"trevok.sounds.door_open\")"), "NIL")
            << signal;
    // Pins the size of the list, so adding or removing an ignored signal has to be done here as
    // well.
    EXPECT_EQ(AtmosphereSendSignalFunction::ignoredSignals().size(), 34u);
    // Has to come before the table below, whose last row starts a sound.
    EXPECT_EQ(Audio::playingChannels(), 0) << "the ignored signals play nothing";
    table({{"(atmosphere:send-signal :play-sound \"trevok.sounds.nosuch\")", "NIL"},
           {"(atmosphere:send-signal :bogus)", "!Unknown signal: :BOGUS"},
           {"(atmosphere:send-signal :play-sound \"trevok.sounds.door_open\")", "T"}});
}

// Starting the kernel from a script while it runs changes nothing in the
// engine: the same interpreter, one resume handler. A stop and a start
// from one script replace the interpreter only once the script is done.
TEST_F(Signals, AScriptRestartingTheKernel)
{
    Krell* before = scripts->getLisp();
    // The kernel was already started by the fixture, so this is a second start with no stop
    // between.
    table({{"(kernel:send-signal :start)", "T"}});
    EXPECT_EQ(scripts->getLisp(), before);
    // Guards the next line, which reads through the pointer.
    ASSERT_NE(events->getHandlers("EVENT_RESUME_PROCESS"), nullptr);
    EXPECT_EQ(events->getHandlers("EVENT_RESUME_PROCESS")->getSize(), 1);

    // The script goes on to compute 3 after it has restarted the kernel, so the interpreter it
    // runs on must outlive the restart.
    table({{"(progn (kernel:send-signal :stop) (kernel:send-signal :start) (+ 1 2))", "3"}});
    EXPECT_NE(scripts->getLisp(), before) << "a start after a stop builds a fresh interpreter";
    EXPECT_EQ(run("(+ 2 2)"), "4");
    frame(); // the replaced interpreter goes once idle
    EXPECT_EQ(scripts->_retired.size(), 0u);
}

// A process sleeps 100 ms, then sets a tile and stops the system moving a
// rectangle: the tile's pixels change on the first frame after the wake-up,
// and the rectangle stops there too.
class SignalFrames : public Signals
{
};

TEST_F(SignalFrames, AWakingProcessChangesTheMapAndStopsASystem)
{
    openDisplay(64, 64);
    Ref<TileMap> map = TileMap::Create(4, 4, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            map->setTile(0, x, y, 0);
    Ref<TileSet> tiles = TileSet::Create();
    tiles->m_TileWidth = tiles->m_TileHeight = 8;
    // Two tiles, so that the cell value 2 set by the script is one the tile set has.
    for (int i = 0; i < 2; ++i)
        tiles->addTile(Tile::Create(0, 0, 0, 0, 1.0f));
    tiles->_updateInternals();
    // Frame 0 is the empty tile, never drawn: cell value 2 draws frame 1.
    std::vector<std::string> rows(8, "........########");
    // The rows are 16 characters wide and 8 high, giving two 8 by 8 frames side by side: blue
    // first, green second. Cell value 2 therefore shows green.
    Ref<Image> image = Image::fromStrip(*pixmapFrom(rows, "#=00FF00 .=0000FF"), 8, 8, 0, 2);
    maps->setup(map, tiles);
    // As large as the display and placed at 0, 0, so map positions and screen pixels agree.
    rendering->setCamera(RenderCamera::Create(64, 64, 0, 0));
    rendering->add(TileMapRequest::Create(map, tiles, image, 0), "map");
    Ref<SliderSystem> slider(new SliderSystem());
    // The map is 4 tiles of 8 pixels high and ends at y = 32. At y = 40 the rectangle cannot cover
    // the pixel being watched.
    slider->rect = RectangleRenderRequest::Create(0, 40, 4, 4);
    slider->rect->setBackgroundColor(255, 0, 0);
    rendering->add(slider->rect, "slider");
    entities->addSystem(slider);
    entities->initializeSystems();
    // Exactly one entity for the slider system, hence one pixel of movement per frame.
    probe("moving");
    // Both changes follow the sleep in the same script, so they are due in the same frame. The
    // tile goes to x = 1, y = 1, layer 0.
    scripts->runScript(scripts->parseScript("(progn (process:send-signal %pid% :sleep 100)"
                                            " (map:send-signal :set-tile 1 1 0 2)"
                                            " (world:send-signal :stop-system \"SliderSystem\"))"),
                       nullptr);
    int64_t wake = -1; // the process's own wake-up time, once it sleeps
    // Stays at -1 until the green pixel is first seen; the position below is recorded in the same
    // step.
    int64_t changedAt = -1;
    float stoppedAt = -1;
    std::vector<float> xs;
    // Twenty frames of 16 ms cover 320 ms, which leaves room for the 100 ms sleep and for frames
    // after it in which the rectangle must stand still.
    for (int f = 0; f < 20; ++f) {
        _clock.advance(16);
        frame();
        xs.push_back(slider->rect->getX());
        // Read while the process is still listed, and just once; after it has finished there would
        // be nothing to ask.
        if (wake < 0 && scripts->getProcessCount() == 1)
            wake = scripts->getProcesses().back()->getSleepUntil();
        // Pixel 12, 12 lies in cell 1, 1, as 12 / 8 is 1. Recording the first sighting alone keeps
        // later frames from overwriting the time.
        if (changedAt < 0 && pixel(12, 12) == 0x00FF00) {
            changedAt = int64_t(millis());
            stoppedAt = slider->rect->getX();
        }
        if (wake < 0 || int64_t(millis()) < wake) {
            EXPECT_EQ(pixel(12, 12), 0u) << "not before the wake-up, at " << millis();
        }
    }
    ASSERT_GE(changedAt, wake) << "the tile changed";
    // The frame before the change must lie ahead of the wake-up. With a wake-up at 116 and frames
    // at 112 and 128, the change belongs at 128, and 128 - 16 = 112 is still earlier.
    EXPECT_LT(changedAt - 16, wake) << "on the first frame at or after the wake-up";
    // The position after the last frame equals the one from the frame of the change, so no later
    // frame moved it.
    EXPECT_EQ(xs.back(), stoppedAt) << "the system stopped on that frame";
    EXPECT_LT(xs.front(), stoppedAt) << "it moved until then";
}

// --- Events, properties, moves, effects and text boxes ------------------------------

/// Records the events of a name it is told about, with their source text.
class EventTrace : public Object
{
    VT_CLASS(EventTrace, Object)
public:
    // Called by name through the event service. An event without a source is noted as "(none)",
    // which keeps it apart from one whose source is an empty text.
    Ref<Object> seen(Ref<GameEvent> event)
    {
        sources.push_back(event && event->source ? textOf(event->source) : "(none)");
        return nullptr;
    }
    std::vector<std::string> sources;
};

class ScriptFunctions : public Signals
{
protected:
    void SetUp() override
    {
        Signals::SetUp();
        // The method must be registered under its name, since addCallback is given the text "seen"
        // and not a function pointer.
        registerClass<EventTrace>("EventTrace").method("seen", &EventTrace::seen);
    }
    // Unlike probe(), adds no component, so a test can attach just what it needs or leave the
    // entity bare.
    Entity* tagged(const std::string& tag)
    {
        Entity* e = entities->createEntity();
        e->setTag(tag);
        e->refresh();
        return e;
    }
    Ref<EventTrace> trace{new EventTrace()};
};

TEST_F(ScriptFunctions, EventsByNameAndListeners)
{
    // A listener on the C++ side for the same event the script emits as :door-opened; the name
    // arrives in upper case with an underscore for the hyphen.
    events->addCallback("DOOR_OPENED", trace, "seen");
    Entity* scripted = tagged("scripted");
    // The entity's Ref owns the component; the plain pointer is kept to look at its triggers
    // afterwards.
    auto* scriptable = new kestrix::ScriptableComponent();
    scripted->addComponent(Ref<EntityComponent>(scriptable));
    tagged("plain");
    // No entity is called "nobody", yet the listener is accepted and hears the event from
    // anywhere. The counter goes to 1 and 2 with the symbol forms, then stays at 2, because the
    // lower-case string names a different event. An entity that exists but has no scriptable
    // component gets NIL.
    table({{"(define seen 0)", "SEEN"},
           {"(add-event-listener \"nobody\" :door-opened '(define seen (+ seen 1)))", "T"},
           {"(emit-event :door-opened \"front\")", "NIL"},
           {"seen", "1"},
           {"(emit-event 'door-opened)", "NIL"},
           {"seen", "2"},
           {"(emit-event \"door-opened\")", "NIL"}, // a string keeps its case
           {"seen", "2"},
           {"(add-event-listener \"scripted\" 'event-entity-damaged '(boom))", "T"},
           {"(add-event-listener \"plain\" 'event-entity-damaged '(boom))", "NIL"}});
    // Two entries for three emits: the string form never arrives here either. The second was
    // emitted without a source and carries an empty text.
    EXPECT_EQ(trace->sources, (std::vector<std::string>{"front", ""}));
    // The handler went to the entity's own triggers. The count is asserted because the first entry
    // is read next.
    ASSERT_EQ(scriptable->_triggers->getSize(), 1);
    auto* wrapper = dynamic_cast<ScriptWrapper*>(scriptable->_triggers->get(0));
    ASSERT_NE(wrapper, nullptr);
    EXPECT_TRUE(wrapper->canHandle("EVENT_ENTITY_DAMAGED"));
    EXPECT_EQ(wrapper->getParent(), scripted);
    EXPECT_TRUE(logged("Emitting an event: DOOR_OPENED"));
    EXPECT_TRUE(logged("Added event handler: DOOR_OPENED"));
    EXPECT_TRUE(logged("add-event-listener: entity \"plain\" has no scriptable component to hold "
                       "a handler, so the handler of EVENT_ENTITY_DAMAGED is dropped"));
    // Pairs a bad call with words its failure must contain: the function and the argument at
    // fault. A string is refused as the event name of a listener, although emit-event takes one.
    for (const auto& [source, words] :
         std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"(emit-event)", {"emit-event", "event-name"}},
             {"(add-event-listener \"x\" \"door\" '(boom))", {"add-event-listener", "event"}},
             {"(add-event-listener \"x\" 'door)", {"add-event-listener", "body"}}}) {
        const std::string failure = run(source);
        for (const std::string& word : words)
            EXPECT_NE(failure.find(word), std::string::npos) << source << ": " << failure;
    }
}

TEST_F(ScriptFunctions, PropertiesAndMoves)
{
    Entity* chest = tagged("chest");
    auto* properties = new kestrix::PropertiesComponent();
    chest->addComponent(Ref<EntityComponent>(properties));
    Entity* mover = tagged("mover");
    auto* body = new kestrix::RenderBodyComponent();
    // Both bodies start at the same point, so it can be checked that one move carries them along
    // together.
    body->x_pos = 10, body->y_pos = 20;
    auto* box = new kestrix::CollidableBodyComponent();
    box->x_pos = 10, box->y_pos = 20;
    mover->addComponent(Ref<EntityComponent>(body));
    mover->addComponent(Ref<EntityComponent>(box));
    // Values are stored as text: nil as "0", 5 as "5" and t as "T", with names listed sorted and
    // in upper case. Setting a property needs the properties component, so "mover" gives NIL.
    // Moving answers T for an entity without a body and NIL when no entity has the tag.
    table({{"(entity-get-properties \"chest\")", "NIL"},
           {"(entity-set-property \"chest\" \"is_locked\" nil)", "T"},
           {"(entity-set-property \"chest\" \"count\" 5)", "T"},
           {"(entity-set-property \"chest\" \"open\" t)", "T"},
           {"(entity-get-properties \"chest\")",
            "((\"COUNT\" . \"5\") (\"IS_LOCKED\" . \"0\") (\"OPEN\" . \"T\"))"},
           {"(entity-get-properties \"nobody\")", "NIL"},
           {"(entity-set-property \"mover\" \"x\" 1)", "NIL"},
           {"(move-entity \"mover\" 4 0)", "T"},
           {"(move-entity \"chest\" 4 0)", "T"},
           {"(move-entity \"nobody\" 4 0)", "NIL"}});
    // The lower-case name still finds the property that the listing shows in upper case.
    EXPECT_EQ(properties->get("is_locked"), "0");
    // 10 + 4, for the drawn body and for the collision box; y was moved by 0 and stays at 20.
    EXPECT_FLOAT_EQ(body->x_pos, 14.0f);
    EXPECT_FLOAT_EQ(box->x_pos, 14.0f);
    EXPECT_FLOAT_EQ(box->y_pos, 20.0f);
    // The odd capitals are part of the line as it is written, and the match is exact.
    EXPECT_TRUE(logged("VaLUE: NIL"));
    for (const auto& [source, words] :
         std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"(entity-get-properties 'chest)", {"entity-get-properties", "entity"}},
             {"(entity-set-property \"chest\" 'x 1)", {"entity-set-property", "property-name"}},
             {"(move-entity 'mover 1 1)", {"move-entity", "target"}},
             {"(move-entity \"mover\" \"4\" 0)", {"move-entity", "x"}},
             {"(move-entity \"mover\" 4)", {"move-entity", "y"}}}) {
        const std::string failure = run(source);
        // Asserted, so a call that unexpectedly succeeds ends the test before its words are
        // searched.
        ASSERT_EQ(failure.front(), '!') << source;
        for (const std::string& word : words)
            EXPECT_NE(failure.find(word), std::string::npos) << source << ": " << failure;
    }
}

TEST_F(ScriptFunctions, ScreenEffects)
{
    rendering->add(Ref<AbstractRenderRequest>(new RenderGroup()), "effects"); // fades draw here
    ::testing::internal::CaptureStdout();
    // The arguments are dumped in sorted order, duration before intensity, though the script gives
    // them the other way round.
    EXPECT_EQ(run("(push-screen-effect :shake '(:intensity 2 :duration 1))"), "T");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Dumping args:\n:DURATION => 1\n:INTENSITY => 2\nSHAKE IT\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(actions->getActionCount(), 1);
    ::testing::internal::CaptureStdout();
    // An effect name that is not known answers NIL; its output is captured and dropped.
    EXPECT_EQ(run("(push-screen-effect :sparkle '(:duration 1))"), "NIL");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(actions->getActionCount(), 1) << "nothing pushed";
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run("(push-screen-effect :fade '(:duration 100 :keep-duration 0 :invert? t))"), "T");
    EXPECT_EQ(run("(push-screen-effect :fade '())"), "T");
    ::testing::internal::GetCapturedStdout();
    // The shake and the two fades, in the order they were pushed. The lookups below depend on that
    // order.
    ASSERT_EQ(actions->getActionCount(), 3);
    auto fade = cast<FadeScreenAction>(Ref<Object>(actions->getActions().back()));
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->_fadeStep, 1.0f) << "no step for no duration";
    // Second in the list, between the shake and the fade without a duration.
    auto inverted = cast<FadeScreenAction>(Ref<Object>(*std::next(actions->getActions().begin())));
    EXPECT_EQ(inverted->_inverted, 1);
    // A single update of 16 ms: enough to end the fade of no duration, too short for the one of
    // 100 ms.
    actions->update(16);
    const auto& running = actions->getActions();
    EXPECT_EQ(std::find(running.begin(), running.end(), Ref<BackgroundAction>(fade)), running.end())
        << "the fade of no duration ends in its first frame";
    EXPECT_NE(std::find(running.begin(), running.end(), Ref<BackgroundAction>(inverted)),
              running.end());
}

TEST_F(ScriptFunctions, TextBoxesOnlyFromAProcessSizedInTheirOwnFont)
{
    openDisplay(440, 288);
    // A game screen of 220 by 144 on a window twice that size. The centring checked below uses
    // 220, not 440.
    VeltrumGfx::initGraphics(220, 144, 2.0f, 60, 1, 32, 1, 3);
    // run() evaluates directly and not as a process, so there is nothing to pause and no box is
    // pushed.
    table({{"(display-textbox \"Hello\" '())", "NIL"}});
    EXPECT_EQ(actions->getActionCount(), 0) << "nothing outside a process";
    Draw::setFont(ImageFont::load("incbin::small-font.ttf", 24)); // another font current
    // What :auto should come to, the text measured in the box's own font plus 24. Computed while
    // the other font is current, so the measurement must not depend on that.
    const float expected = ShowMessageBoxAction::measure("Find the artifacts") + 24.0f;
    scripts->runScript(scripts->parseScript("(progn (display-textbox \"Find the artifacts\""
                                            " '(:width :auto :height 40 :x :center :y 12"
                                            " :padding 6 :text-align :right)) 'done)"),
                       nullptr);
    // Held by a Ref so the process can still be compared and asked for its state after the update.
    Ref<Krell_Process> process(scripts->getProcesses().back());
    scripts->update(16);
    ASSERT_EQ(actions->getActionCount(), 1);
    auto box = cast<ShowMessageBoxAction>(Ref<Object>(actions->getActions().back()));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(process->isRunning()) << "paused until the box closes";
    // The box carries the process it was opened from, the one paused above.
    EXPECT_EQ(box->getEventData(), process.get());
    EXPECT_FLOAT_EQ(box->_width, expected);
    EXPECT_LT(box->_width, float(Draw::textWidth("Find the artifacts")))
        << "not the current font's width";
    // Centred on the 220 wide screen: a box 100 wide would sit at 60.
    EXPECT_FLOAT_EQ(box->_xPos, (220.0f - expected) / 2.0f);
    EXPECT_FLOAT_EQ(box->_yPos, 12.0f);
    EXPECT_FLOAT_EQ(box->_height, 40.0f);
    EXPECT_EQ(box->_padding, 6);
    // The code for :right, from the table below.
    EXPECT_EQ(box->_textAlignX, 3);

    DisplayTextboxFunction f;
    // Horizontal and vertical names share the codes: 1 for the near side, 2 for the middle, 3 for
    // the far side. 0 means no alignment, which covers :AUTO and a name without its colon.
    for (const auto& [text, code] : std::vector<std::pair<std::string, int>>{{":LEFT", 1},
                                                                             {":TOP", 1},
                                                                             {":CENTER", 2},
                                                                             {":MIDDLE", 2},
                                                                             {":RIGHT", 3},
                                                                             {":BOTTOM", 3},
                                                                             {":AUTO", 0},
                                                                             {"LEFT", 0}}) {
        EXPECT_EQ(f.convertAlignmentSymbol(text), code) << text;
        // The yes or no question must agree with the conversion: true exactly where the code is
        // not 0.
        EXPECT_EQ(f.isAlignmentSymbol(text), code != 0) << text;
    }
    // A width given as a number is used as it stands, and the text plays no part.
    EXPECT_FLOAT_EQ(f.calculateWidth("120", "x"), 120.0f);
}

} // namespace
