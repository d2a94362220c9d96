// Scripted entities: a script evaluated once when its entity appears, the
// handlers it registers started as processes for the entity events with
// %self% and %target% bound, and handlers dropped with their entity. The
// handlers here report by emitting "SEEN" with %self% as the source and
// %target% as the extra.

#include "components/ScriptableComponent.h"
#include "content/ContentDb.h"
#include "content/EntityFactory.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "framework/GameEvent.h"
#include "game/Register.h"
#include "game/systems/ScriptInitializerSystem.h"
#include "game/systems/ScriptableDestroySystem.h"
#include "game/systems/ScriptableEventSweeperSystem.h"
#include "lisp/Krell.h"
#include "platform/System.h"
#include "platform/reflect/Registry.h"
#include "scripting/ScriptWrapper.h"
#include "support/GameServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

class SeenLog : public Object
{
    VT_CLASS(SeenLog, Object)
public:
    Ref<Object> seen(Ref<GameEvent> event)
    {
        auto* target = dynamic_cast<Krell_Atom*>(event->extra.get());
        lines.push_back(textOf(event->source) + " <- " +
                        (target ? Krell::expressionToString(target) : "?"));
        return nullptr;
    }
    std::vector<std::string> lines;
};

const char* const kReports =
    "(add-event-listener %self% 'event-entity-damaged '(emit-event 'seen %self% %target%))";

class ScriptedEntities : public GameServicesTest
{
protected:
    void SetUp() override
    {
        GameServicesTest::SetUp();
        registerGameTypes();
        registerClass<SeenLog>("SeenLog").method("seen", &SeenLog::seen);
        kernel->start();
        initializer = new ScriptInitializerSystem();
        for (const Ref<EntitySystem>& s : std::vector<Ref<EntitySystem>>{
                 initializer, new ScriptableEventSweeperSystem(), new ScriptableDestroySystem()})
            entities->addSystem(s);
        entities->initializeSystems();
        events->addCallback("SEEN", log, "seen");
    }
    Entity* scripted(const std::string& tag, const std::string& script)
    {
        Entity* e = entities->createEntity();
        if (!tag.empty())
            e->setTag(tag);
        auto* s = new ScriptableComponent();
        s->script = script;
        e->addComponent(Ref<EntityComponent>(s));
        e->refresh();
        return e;
    }
    static int triggers(Entity* e)
    {
        return e->getComponent<ScriptableComponent>()->_triggers->getSize();
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    Ref<SeenLog> log{new SeenLog()};
    Ref<ScriptInitializerSystem> initializer;
};

TEST_F(ScriptedEntities, HandlersSeeTheLastEventOfAFrameWithSelfAndTarget)
{
    Entity* a = scripted("a", kReports);
    Entity* b = scripted("b", kReports);
    // An untagged entity cannot name itself to add-event-listener (a tag
    // no entity has asks for a global handler): its handler comes from here.
    Entity* anonymous = scripted("", "");
    Ref<ScriptWrapper> own(new ScriptWrapper());
    own->setParent(anonymous)->addEvent("EVENT_ENTITY_DAMAGED");
    own->setBody(scripts->parseScript("(emit-event 'seen %self% %target%)"));
    anonymous->getComponent<ScriptableComponent>()->_triggers->add(own);
    Entity* quiet = scripted("quiet", "");
    scripted("speaker", "(add-event-listener \"quiet\" 'event-entity-damaged '(emit-event 'seen))");
    frame(); // the scripts are evaluated once
    EXPECT_EQ(triggers(a), 1);
    EXPECT_EQ(triggers(anonymous), 1);
    EXPECT_EQ(triggers(quiet), 1) << "registered by another entity's script";
    frame();
    EXPECT_EQ(triggers(a), 1) << "not evaluated again";

    GameEvent::fireEvent("EVENT_ENTITY_DAMAGED", Ref<Object>(b));
    GameEvent::fireEvent("EVENT_ENTITY_DAMAGED", Ref<Object>(a)); // the one the scripts see
    frames(3);
    EXPECT_EQ(log->lines,
              (std::vector<std::string>{"a <- \"a\"", "b <- \"a\"", " <- \"a\"", " <- ?"}))
        << "every scripted entity is offered the last event only";

    log->lines.clear();
    GameEvent::fireEvent("EVENT_ENTITY_DAMAGED", box("nobody"));
    frames(3);
    EXPECT_EQ(log->lines[0], "a <- NIL") << "a source naming no tag";

    // Deleted: the scripted entity's handlers go; those of one without a
    // script of its own stay.
    Ref<ObjectBag> aTriggers = a->getComponent<ScriptableComponent>()->_triggers;
    Ref<ObjectBag> quietTriggers = quiet->getComponent<ScriptableComponent>()->_triggers;
    entities->getWorld()->deleteEntity(a);
    entities->getWorld()->deleteEntity(quiet);
    frame();
    EXPECT_EQ(aTriggers->getSize(), 0);
    EXPECT_EQ(quietTriggers->getSize(), 1);
}

// The destroyed entity is swept (its tag dropped, its object pooled) before
// the handlers run; they are told its tag as it was when the event came,
// not that of an entity made from its object since.
TEST_F(ScriptedEntities, ADestroyedTargetIsNamedAsItWasWhenItFell)
{
    scripted("watcher", "(add-event-listener %self% 'event-entity-destroyed"
                        " '(emit-event 'seen %self% %target%))");
    Entity* victim = entities->createEntity();
    victim->setTag("victim");
    victim->refresh();
    frame();
    GameEvent::fireEvent("EVENT_ENTITY_DESTROYED", Ref<Object>(victim));
    entities->getWorld()->deleteEntity(victim);
    entities->getWorld()->loopStart(); // swept
    Entity* newcomer = entities->createEntity();
    newcomer->setTag("newcomer");
    newcomer->refresh();
    EXPECT_EQ(newcomer, victim) << "the pool gave the object out again";
    frames(3);
    EXPECT_EQ(log->lines, std::vector<std::string>{"watcher <- \"victim\""});
}

// The script engine's watchdog (small here, so that it bites at once)
// stops an entity's first evaluation that never ends: it is reported, naming
// its entity, and skipped. A handler runs as a process, which is never
// stopped: it is reported once, naming its event and entity, and runs on
// slice by slice (the fixture's clock stands still: each slice ends after
// its steps). The other entities' scripts and handlers go on.
TEST_F(ScriptedEntities, RunawayScriptsAreStoppedOrReportedAndTheOthersGoOn)
{
    constexpr uint64_t kSteps = 10000;
    scripts->getLisp()->setLimits({kSteps, ScriptEngineService::kDepthLimit});
    std::vector<std::string> debug;
    setDebugSink([&](const std::string& line) { debug.push_back(line); });
    scripted("stuck", "(progn (define (kx-spin) (kx-spin)) (kx-spin))");
    Entity* a = scripted("a", kReports);
    Entity* spinner = scripted("spinner", "(add-event-listener %self% 'event-entity-damaged"
                                          " '(progn (define (kx-spin) (kx-spin)) (kx-spin)))");
    frame();
    EXPECT_EQ(triggers(a), 1);
    EXPECT_EQ(triggers(spinner), 1);
    EXPECT_EQ(scripts->getLisp()->stackDepth(), 0u);

    const std::string handler =
        "Running long: the script handler of event EVENT_ENTITY_DAMAGED of entity \"spinner\"";
    const auto reports = [&] {
        return std::count_if(debug.begin(), debug.end(),
                             [&](const std::string& l) { return l.starts_with(handler); });
    };
    GameEvent::fireEvent("EVENT_ENTITY_DAMAGED", Ref<Object>(a));
    for (int i = 0; i < 1000 && reports() == 0; ++i)
        frame(); // each slice ends after its steps: the clock stands still
    frames(2);
    setDebugSink(nullptr);
    EXPECT_EQ(log->lines, std::vector<std::string>{"a <- \"a\""});
    ASSERT_EQ(scripts->getProcessCount(), 1) << "the endless handler runs on";
    const auto after = [&](const std::string& line) {
        auto at = std::find(debug.begin(), debug.end(), line);
        return at == debug.end() || at + 1 == debug.end() ? std::string("(missing)") : at[1];
    };
    EXPECT_EQ(after("Skipped the script of entity \"stuck\":"),
              "Evaluation stopped: " + std::to_string(kSteps) +
                  " steps without a pause (the step limit)");
    EXPECT_EQ(reports(), 1);

    // Still in play: the next event reaches both again.
    log->lines.clear();
    GameEvent::fireEvent("EVENT_ENTITY_DAMAGED", Ref<Object>(a));
    frames(2);
    EXPECT_EQ(log->lines, std::vector<std::string>{"a <- \"a\""});
    EXPECT_EQ(scripts->getProcessCount(), 2);
}

// A script a limit stopped would cost its second again at each run: an
// entity's script is not evaluated again when the entity appears again (a
// zone entered anew), nor is a handler started again as a process; each
// run not made is counted, and the count said at the level's end, when the
// systems are cleared.
TEST_F(ScriptedEntities, AScriptALimitStoppedIsNotRunAgain)
{
    constexpr uint64_t kSteps = 10000;
    scripts->getLisp()->setLimits({kSteps, ScriptEngineService::kDepthLimit});
    scripts->buildAndRunScript("(define (kx-dbl l n) (if (= n 0) l (kx-dbl (cons l l) (- n 1))))",
                               nullptr);
    std::vector<std::string> debug;
    setDebugSink([&](const std::string& line) { debug.push_back(line); });
    const char* const stuck = "(progn (emit-event 'seen %self% 1) (define (kx-spin) (kx-spin)) "
                              "(kx-spin))";
    Entity* first = scripted("stuck", stuck);
    Entity* printer = scripted("printer", "(add-event-listener %self% 'event-entity-damaged "
                                          "'(progn (emit-event 'seen %self% 2) "
                                          "(print (kx-dbl (list 1) 20))))");
    frame();
    GameEvent::fireEvent("EVENT_ENTITY_DAMAGED", Ref<Object>(printer));
    frames(3);
    const std::string steps =
        "Evaluation stopped: " + std::to_string(kSteps) + " steps without a pause (the step limit)";
    const auto reported = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : debug)
            if (line.starts_with("Skipped") || line.starts_with("Evaluation"))
                lines.push_back(line.substr(0, line.find(" (process")));
        return lines;
    };
    const std::string printing = "Skipped the script handler of event EVENT_ENTITY_DAMAGED of "
                                 "entity \"printer\"";
    EXPECT_EQ(reported(), (std::vector<std::string>{
                              "Skipped the script of entity \"stuck\":", steps, printing, steps}));
    EXPECT_EQ(log->lines, (std::vector<std::string>{"stuck <- 1", "printer <- 2"}));

    // Again: the entity appears anew, the printer is hit again.
    debug.clear();
    log->lines.clear();
    entities->getWorld()->deleteEntity(first);
    frame();
    scripted("stuck", stuck);
    frame();
    GameEvent::fireEvent("EVENT_ENTITY_DAMAGED", Ref<Object>(printer));
    frames(3);
    EXPECT_TRUE(log->lines.empty()) << "neither ran";
    EXPECT_EQ(scripts->getProcessCount(), 0);
    EXPECT_TRUE(reported().empty());
    entities->clearSystems();
    setDebugSink(nullptr);
    std::vector<std::string> counts = reported();
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<std::string>{
                          printing + " 1 more time, the same way",
                          "Skipped the script of entity \"stuck\" 1 more time, the same way"}));
}

// Templates of a file of their own, for the lines that name it: each
// script fails in its own way, or holds more than one form.
const char* const kFailingTemplates = R"([t:template, n:kx_talker] {
    [scriptable] { script = [[
        (add-event-listener %self% 'event-entity-damaged '(progn (emit-event 'kx-boom) (car 5)))
    ]]; }
}
[t:template, n:kx_talker_child] {
    specializes = kx_talker;
}
[t:template, n:kx_typo] {
    [scriptable] { script = [[ (move-entity %self% "4" 0) ]]; }
}
[t:template, n:kx_unread] {
    [scriptable] { script = [[ (emit-event 'seen %self% ]]; }
}
[t:template, n:kx_chatty] {
    [scriptable] { script = [[ (emit-event 'seen %self% 1) (emit-event 'seen %self% 2) ]]; }
}
)";

// Any failure of an entity's script or of a handler, not only a limit, is
// skipped after two lines: what ran (entity, event), where its text stands
// (the template that defines it, its file and line; the script file and
// line of a global handler), then the failure's own text. The game, the
// interpreter and the other scripts go on.
TEST_F(ScriptedEntities, AnyFailureIsSkippedNamingTheEntityTheEventAndTheTemplatesFileAndLine)
{
    TempDir dir;
    const std::string templates = dir.write("kx.vask", kFailingTemplates);
    const std::string globals =
        dir.write("kx.lisp", "(add-event-listener \"global\" 'kx-boom '(list 1 (car 5)))\n");
    content->addComponentsFile("data/content_db/components.vask");
    content->addTemplateDirectory(dir.path() + "/");
    content->loadContent();
    scripts->loadFile(globals);
    std::vector<std::string> debug;
    setDebugSink([&](const std::string& line) { debug.push_back(line); });
    initializer->warnOfSeveralForms();
    initializer->warnOfSeveralForms();
    EntityFactory::setWorld(entities->getWorld());
    ContentDb* db = content->getContentDb();
    std::map<std::string, Entity*> spawned;
    for (const auto& [name, from] :
         std::vector<std::pair<std::string, std::string>>{{"talker", "kx_talker_child"},
                                                          {"typo", "kx_typo"},
                                                          {"unread", "kx_unread"},
                                                          {"chatty", "kx_chatty"},
                                                          {"chatty_too", "kx_chatty"}}) {
        spawned[name] = EntityFactory::spawnObject(db->getObjectTemplate(from).get(), name);
        spawned[name]->refresh();
    }
    Entity* fine = scripted("fine", kReports);
    frame();
    GameEvent::fireEvent("EVENT_ENTITY_DAMAGED", Ref<Object>(spawned["talker"]));
    frames(3);
    setDebugSink(nullptr);

    const std::string file = dir.path() + "/kx.vask";
    const auto after = [&](const std::string& line) {
        auto at = std::find(debug.begin(), debug.end(), line);
        return at == debug.end() || at + 1 == debug.end() ? std::string("(missing) ") + line
                                                          : at[1];
    };
    EXPECT_EQ(after("Skipped the script of entity \"typo\" (template \"kx_typo\", file " + file +
                    ", line 9):"),
              "Krell_UnexpectedTypeException: Operator \"move-entity\" expected argument \"x\" to "
              "be type \"INTEGER\", \"STRING\" given.");
    EXPECT_EQ(after("Skipped the script of entity \"unread\" (template \"kx_unread\", file " +
                    file + ", line 12):"),
              "Syntax Error");
    EXPECT_EQ(after("Skipped the script handler of event KX_BOOM (file " + globals +
                    ", line 1, column 1):"),
              "Krell_UnexpectedTypeException: Operator \"CAR\" expected a type of \"PAIR\", got "
              "\"INTEGER\"");
    const std::string handler = "Skipped the script handler of event EVENT_ENTITY_DAMAGED of "
                                "entity \"talker\" (template \"kx_talker\", file " +
                                file + ", line 1; process ";
    auto line = std::find_if(debug.begin(), debug.end(),
                             [&](const std::string& l) { return l.starts_with(handler); });
    ASSERT_NE(line, debug.end()) << "the template that defines the script, not its child";
    EXPECT_EQ(line[1], after("Skipped the script handler of event KX_BOOM (file " + globals +
                             ", line 1, column 1):"))
        << "after the global handler it fired was skipped, the process went on to fail itself";
    EXPECT_EQ(std::count(debug.begin(), debug.end(),
                         "In template \"kx_chatty\", file " + file +
                             ", line 15: the script holds more than one form, and only the first "
                             "runs (a progn around them runs them all)"),
              1)
        << "said once, at load, for two entities of the template";
    EXPECT_EQ(log->lines,
              (std::vector<std::string>{"chatty <- 1", "chatty_too <- 1", "fine <- \"talker\""}))
        << "only the first form; the other handler ran";

    EXPECT_EQ(scripts->getLisp()->stackDepth(), 0u);
    EXPECT_EQ(scripts->getProcessCount(), 0);
    EXPECT_EQ(triggers(fine), 1);
    EXPECT_EQ(Krell::expressionToString(scripts->buildAndRunScript("(+ 1 2)", nullptr).get()), "3");
}

} // namespace
