// The script engine: script functions and their options, event wrappers,
// loading scripts from a directory or an archive, and the process table.
#include "framework/EventService.h"
#include "framework/GameBase.h"
#include "framework/GameKernel.h"
#include "lisp/Exceptions.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/Input.h"
#include "platform/reflect/Registry.h"
#include "scripting/Register.h"
#include "scripting/ScriptEngineService.h"
#include "scripting/ScriptWrapper.h"
#include "support/GameServices.h"
#include "support/Headless.h"
#include "support/TempDir.h"
#include "support/Zip.h"

#include <gtest/gtest.h>

#include "support/TickingClock.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <signal.h>

using namespace kxtest;

using namespace vt;

namespace {

/// A script function whose body is given by the test.
class LambdaFunction : public ScriptEngineFunction
{
    VT_CLASS(LambdaFunction, ScriptEngineFunction)
public:
    using Body = std::function<Ref<Krell_Atom>(Krell&, const Ref<Krell_Atom>&)>;
    // Without a body the function still binds and initialises, which is enough for a test that
    // only hands it to addFunction; a call then gives a null atom instead of running an empty
    // std::function, which would throw std::bad_function_call.
    explicit LambdaFunction(Body b = {}) : body(std::move(b)) {}
    Ref<Krell_Atom> call(Krell& k, const Ref<Krell_Atom>& args) override
    {
        return body ? body(k, args) : nullptr;
    }
    void afterInit() override
    {
        // Counted rather than flagged, so a test can tell one initialisation from two. The kernel
        // is read here, at the moment of the call, because a later look at it could not show
        // whether it was set before afterInit or after.
        ++afterInits;
        kernelAtInit = getKernel();
    }
    Body body;
    int afterInits = 0;
    GameKernel* kernelAtInit = nullptr;
};

// The interpreter's own printed form, so expectations are written as Lisp text: symbols come out
// upper-cased and strings keep their quotes. A note of 'ran reads RAN, and the string Hi reads
// "Hi" with the quotes included.
std::string printed(const Krell_Atom* atom)
{
    return Krell::expressionToString(atom);
}

/// Limits a test sets on the engine's interpreter, so that a runaway stops
/// at once; the engine's own figures are tested apart.
const Krell::Limits kSmall{10000, 500};

// Tests compare whole debug lines with this text, so it has to match the interpreter's message to
// the letter. The limit is a parameter because some tests run under kSmall and others under the
// engine's own figures.
std::string stepLimitText(uint64_t steps)
{
    return "Evaluation stopped: " + std::to_string(steps) +
           " steps without a pause (the step limit)";
}

std::string depthLimitText(size_t frames)
{
    return "Evaluation stopped: the stack reached " + std::to_string(frames) +
           " frames (the depth limit)";
}

/// Options read from a list written in Lisp: "(:width 120)" etc.
ScriptEngineFunction::Options optionsOf(Krell& lisp, const std::string& source)
{
    // getArgs takes the tail of a call's arguments, whose first element is the option list, and
    // not the option list itself. So "(:width 120)" is wrapped to ((:width 120)) before it is
    // handed over. The local Ref holds the new cell while getArgs reads it through a raw pointer.
    Ref<Krell_Atom> rest = Krell::cons(lisp.parseExpression(source), Krell::makeNil());
    return ScriptEngineFunction::getArgs(rest.get());
}

// Each test gets a kernel with an event service and a script engine, added but not started: the
// interpreter exists only after kernel->start(), so a test that evaluates anything calls that
// first. There are two ways to run a script. eval, number and bound run it to its end on the
// engine's interpreter and let its exceptions out; start makes a process, which moves only when
// the test calls engine->update.
class ScriptEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerScriptingTypes();
        registerClass<LambdaFunction>("LambdaFunction");
        setClock(&clock);
        // The sink captures the fixture and the clock is one of its members, so both are installed
        // by address. TearDown has to take them out again before the fixture is destroyed.
        setDebugSink([this](const std::string& line) { debug.push_back(line); });
        kernel = new GameKernel();
        events = new EventService();
        engine = new ScriptEngineService();
        kernel->addService(nullptr, events);
        // The engine adds its handler for EVENT_RESUME_PROCESS to the event service when the
        // kernel starts, so even the tests that fire no events need both services.
        kernel->addService(nullptr, engine);
    }
    /// Binds "note", which records the printed form of its argument.
    void bindNote()
    {
        // Symbols are recorded upper-cased, as they print: (note 'after) adds "AFTER". Tests use
        // the notes to prove that a handler or a later part of a form ran, or that it did not,
        // without relying on debug output.
        bind("note", [this](Krell&, const Ref<Krell_Atom>& args) {
            notes.push_back(printed(ScriptEngineFunction::argAt(args.get(), 0)));
            return Krell::makeNil();
        });
    }
    void TearDown() override
    {
        // Services go first, while the sink and the clock they may still use are in place.
        // Reversing the order would let the release run without the fake clock, or with its debug
        // lines going elsewhere.
        releaseServices(kernel.get());
        setDebugSink(nullptr);
        setClock(nullptr);
    }

    /// Binds a function the scripts can call.
    Ref<LambdaFunction> bind(const std::string& name, LambdaFunction::Body body)
    {
        // The function is handed back so that a test can look at its afterInits and kernelAtInit
        // once addFunction has initialised it.
        Ref<LambdaFunction> f(new LambdaFunction(std::move(body)));
        engine->addFunction(name, f);
        return f;
    }
    std::string eval(const std::string& source)
    {
        return printed(engine->buildAndRunScript(source, nullptr).get());
    }
    int64_t number(const std::string& source)
    {
        // value_number is read without a look at the atom's type, so this is for sources known to
        // yield an integer. Use eval where the kind of result matters, since its printed form
        // shows it.
        return engine->buildAndRunScript(source, nullptr)->value_number;
    }
    /// False when evaluating the symbol fails for want of a binding.
    bool bound(const std::string& name)
    {
        // Evaluating the bare symbol is the lookup. Only the unbound-symbol exception means false;
        // any other failure goes through to the test. The failed evaluation leaves its frames on
        // the interpreter's stack, so resetKrell clears them before the next script runs.
        try {
            engine->buildAndRunScript(name, nullptr);
            return true;
        } catch (const Krell_UnboundSymbolException&) {
            engine->resetKrell();
            return false;
        }
    }
    /// The lines reported to the player: the debug lines without those of
    /// the script functions' own debug output.
    std::vector<std::string> reported() const
    {
        std::vector<std::string> lines;
        // rfind with position 0 can match only at the start of the line, so comparing its result
        // with 0 is a test for a prefix. Lines that merely contain one of these texts further on
        // are kept.
        for (const std::string& line : debug)
            if (line.rfind("Emitting an event: ", 0) != 0 &&
                line.rfind("Added event handler: ", 0) != 0)
                lines.push_back(line);
        return lines;
    }
    bool logged(const std::string& line) const
    {
        return std::find(debug.begin(), debug.end(), line) != debug.end();
    }
    // Starts a process and returns the newest entry of the table, which is appended at the back.
    // The pointer is a borrowed one: the table drops a process that finishes or is killed, so a
    // test that looks at it afterwards must hold a Ref of its own.
    Krell_Process* start(const std::string& source)
    {
        int before = engine->getProcessCount();
        engine->runScript(engine->parseScript(source), nullptr);
        // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and so
        // do not compile in a function that returns one.
        EXPECT_EQ(engine->getProcessCount(), before + 1);
        return engine->getProcesses().back().get();
    }

    // This clock moves only when a test advances it. With it in place a process's time slice
    // cannot run out by time, and a sleeping process wakes only at the moment the test chooses.
    FakeClock clock{10000};
    std::vector<std::string> debug;
    std::vector<std::string> notes;
    Ref<GameKernel> kernel;
    Ref<EventService> events;
    Ref<ScriptEngineService> engine;
};

} // namespace

// --- Script functions: arguments and options ---------------------------------------

TEST_F(ScriptEngine, OptionListsReadAsText)
{
    kernel->start();
    Krell& lisp = *engine->getLisp();
    using O = ScriptEngineFunction::Options;
    struct Case
    {
        const char* list;
        O expected;
    };
    // The rows fix how values turn into text. Symbols and keys come out upper-cased while strings
    // keep their case, so :center gives ":CENTER" but "ff00aa" stays as written. Integers are
    // printed with their sign, and a key given twice keeps its last value: (:x 1 :x 2) gives "2".
    const Case cases[] = {
        {"(:width 120 :x :center)", O{{":WIDTH", "120"}, {":X", ":CENTER"}}},
        {"()", O{}},
        {"nil", O{}},
        {"(:foreground \"ff00aa\")", O{{":FOREGROUND", "ff00aa"}}},
        {"(:x 1 :x 2)", O{{":X", "2"}}},
        {"(:speed -3 :frame trevok.ui.box)", O{{":SPEED", "-3"}, {":FRAME", "TREVOK.UI.BOX"}}},
        // A key that ends the list reads as "".
        {"(:width)", O{{":WIDTH", ""}}},
        {"(:width 10 :height)", O{{":WIDTH", "10"}, {":HEIGHT", ""}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(optionsOf(lisp, c.list), c.expected) << c.list;
    // A call without options may reach getArgs as a null pointer or as nil, depending on how its
    // arguments were taken apart. Both must read as no options.
    EXPECT_TRUE(ScriptEngineFunction::getArgs(nullptr).empty()) << "no option argument";
    EXPECT_TRUE(ScriptEngineFunction::getArgs(Krell::nil()).empty());
}

TEST_F(ScriptEngine, MapsBecomeAssociationListsInKeyOrder)
{
    kernel->start();
    ScriptEngineFunction::Options map;
    // The keys go in against the expected order, so the result can only come out right if the list
    // follows the map's ordering and not the order of insertion. The printed pairs are dotted, key
    // and value both being strings.
    map["ZETA"] = "last";
    map["ALPHA"] = "first";
    Ref<Krell_Atom> list = ScriptEngineFunction::convertTMapToAssocList(*engine->getLisp(), map);
    EXPECT_EQ(printed(list.get()), "((\"ALPHA\" . \"first\") (\"ZETA\" . \"last\"))");
    // An empty map gives nil, the empty list, and not a null pointer: the result is dereferenced
    // here at once.
    EXPECT_TRUE(ScriptEngineFunction::convertTMapToAssocList(*engine->getLisp(), {})->nilp());
}

TEST_F(ScriptEngine, ArgumentChecksThrowTheInterpretersExceptions)
{
    kernel->start();
    Ref<Krell_Atom> n = Krell::MakeInt(4);
    EXPECT_NO_THROW(ScriptEngineFunction::requireArg("move-entity", "x", n.get()));
    EXPECT_NO_THROW(ScriptEngineFunction::requireArgType("move-entity", "x", n.get(),
                                                         Krell_Atom::ATOM_TYPE_INTEGER));
    // The try block is used instead of EXPECT_THROW because the text matters as well as the type.
    // FAIL makes a call that throws nothing a failure too; without it the test would pass in
    // silence.
    try {
        ScriptEngineFunction::requireArg("emit-event", "event-name", Krell::nil());
        FAIL();
    } catch (const Krell_MissingArgumentException& e) {
        EXPECT_STREQ(e.what(), "Operator \"emit-event\" is missing argument \"event-name\"");
    }
    // A null atom counts as missing just as nil does above, so a script function can pass on
    // whatever it found at that place in the argument list.
    EXPECT_THROW(ScriptEngineFunction::requireArg("emit-event", "event-name", nullptr),
                 Krell_MissingArgumentException);
    try {
        ScriptEngineFunction::requireArgType("move-entity", "target", n.get(),
                                             Krell_Atom::ATOM_TYPE_STRING);
        FAIL();
    } catch (const Krell_UnexpectedTypeException& e) {
        // Unlike the missing-argument text, this one starts with the exception's class name. It
        // names the expected type first and the given one last.
        EXPECT_STREQ(e.what(), "Krell_UnexpectedTypeException: Operator \"move-entity\" expected "
                               "argument \"target\" to be type \"STRING\", \"INTEGER\" given.");
    }
}

TEST_F(ScriptEngine, FunctionsAreBoundWithTheKernel)
{
    kernel->start();
    // Two checks on one throw: the inner catch compares the message, then rethrows so that
    // EXPECT_THROW still sees the type. Swallowing it there would make the outer check fail.
    EXPECT_THROW(
        {
            try {
                engine->addFunction("", new LambdaFunction());
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Invalid function name");
                throw;
            }
        },
        Exception);
    try {
        engine->addFunction("nothing", nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid function handler");
    }
    // The name is given in lower case and called in upper case below. The reader upper-cases
    // symbols, so a function bound under its name as written could not be reached by a script. The
    // call computes 2 * 21 = 42.
    Ref<LambdaFunction> f = bind("game:twice", [](Krell&, const Ref<Krell_Atom>& args) {
        return Krell::MakeInt(2 * ScriptEngineFunction::argAt(args.get(), 0)->value_number);
    });
    EXPECT_EQ(f->afterInits, 1);
    EXPECT_EQ(f->kernelAtInit, kernel.get()) << "the kernel is set before afterInit";
    EXPECT_EQ(number("(GAME:TWICE 21)"), 42) << "bound under the upper-cased name";
}

TEST_F(ScriptEngine, EveryTableNameWithoutItsClassIsReported)
{
    kernel->start();
    // The expectation is taken from the class registry and not from a fixed list, so the test
    // holds whichever script function classes are linked in. For each table entry exactly one of
    // two things must be true: its class is registered and its name is bound, or it is reported
    // and its name is unbound.
    for (const ScriptEngineService::FunctionEntry& entry : ScriptEngineService::scriptFunctions()) {
        const bool reported =
            std::find(debug.begin(), debug.end(),
                      std::string("ScriptEngineService: no script function class ") +
                          entry.className + " for " + entry.name) != debug.end();
        const bool known = Class::forName(entry.className) != nullptr;
        EXPECT_EQ(reported, !known) << entry.className;
        EXPECT_EQ(bound(entry.name), known) << entry.name;
    }
}

// --- Event wrappers -------------------------------------------------------------------

TEST_F(ScriptEngine, WrappersHandleTheirNamesExactly)
{
    Ref<ScriptWrapper> w(new ScriptWrapper());
    // addEvent returns the wrapper, so calls can be chained. Names are compared as given, with no
    // folding of case: door_opened is handled and DOOR_OPENED is not. No kernel is started, since
    // matching names needs no interpreter.
    w->addEvent("door_opened")->addEvent("PLAYER_DIED");
    EXPECT_TRUE(w->canHandle("door_opened"));
    EXPECT_TRUE(w->canHandle("PLAYER_DIED"));
    EXPECT_FALSE(w->canHandle("DOOR_OPENED"));
    EXPECT_FALSE(w->canHandle(""));
}

TEST_F(ScriptEngine, HandlerFiredMidEvaluationLeavesTheOuterEvaluationAsItWas)
{
    kernel->start();
    bindNote();
    Ref<ScriptWrapper> w(new ScriptWrapper());
    w->addEvent("PING")
        ->setCaller(Ref<Krell>(engine->getLisp()))
        ->setBody(engine->parseScript("(note (list 'handled (+ 1 2)))"));
    events->addCallback("PING", w, "execute");
    bind("fire", [](Krell&, const Ref<Krell_Atom>&) {
        // fireEvent runs the handler before it returns, so the handler's evaluation takes place
        // inside a single step of the outer one. If it left a frame behind or took one away, the
        // list around it would come out wrong.
        GameEvent::fireEvent("PING");
        return Krell::MakeInt(2);
    });
    // The handler runs on the interpreter whose step called "fire"; the
    // list being built around the call must come out whole.
    EXPECT_EQ(eval("(list 1 (fire) (+ 10 1) 4)"), "(1 2 11 4)");
    EXPECT_EQ(notes, std::vector<std::string>{"(HANDLED 3)"});

    // A process as the handler's interpreter, paused in the middle of its
    // own form: the handler runs and the process later finishes its form.
    Ref<Krell_Process> p(start("(list (fire) (pause-me) (fire) 5)"));
    bind("pause-me", [](Krell& k, const Ref<Krell_Atom>&) {
        // The interpreter passed to a script function is the one running it. The cast to a
        // reference throws std::bad_cast if the function is called on the engine's plain
        // interpreter, so such functions are only for scripts run as processes.
        dynamic_cast<Krell_Process&>(k).pause();
        return Krell::MakeInt(3);
    });
    // From here the handler runs on the process, also when PING is fired while that process is
    // paused in the middle of its list. The handler must run all the same, without waking the
    // process or disturbing the values 2 and 3 already gathered.
    w->setCaller(p);
    engine->update(16);
    ASSERT_FALSE(p->isRunning());
    GameEvent::fireEvent("PING");
    p->resume();
    engine->update(16);
    EXPECT_TRUE(p->isFinished());
    EXPECT_EQ(printed(p->getResult().get()), "(2 3 2 5)");
    EXPECT_EQ(notes.size(), 4u);
}

// --- Loading scripts ----------------------------------------------------------------------

TEST_F(ScriptEngine, LoadsTheDirectoryInOrderAndHonoursTheSkipMarker)
{
    kernel->start();
    TempDir dir;
    // The files depend on each other by name order: a gives a = 1 and a2 = 2, and c then computes
    // 2 + 10 = 12. The skip marker counts only at the head of the file, so b is skipped, and so is
    // d with words after the marker, but c, which has it on its second line, loads. An empty file
    // counts as loaded.
    dir.write("a.lisp", "(define a 1)\n(define a2 (+ a 1))\n");
    dir.write("b.lisp", ";;;###skip-autoload\n(define b 2)\n");
    dir.write("c.lisp", "; uses a\n;;;###skip-autoload\n(define c (+ a2 10))\n");
    dir.write("d.lisp", ";;;###skip-autoload later\n(define d 4)\n");
    createDirectory(dir.file("e"));
    dir.write("e/inner.lisp", "(define inner 5)\n");
    dir.write("f.lisp", "");
    // Starting the kernel writes lines of its own about the script folder, so they are dropped
    // before the exact list is compared.
    debug.clear();
    engine->loadLibraryFunctions(dir.path());
    const std::string base = dir.path() + "/";
    EXPECT_EQ(debug, (std::vector<std::string>{
                         "[script_db] - Loaded " + base + "a.lisp",
                         "[script_db] - Skipped " + base + "b.lisp",
                         "[script_db] - Loaded " + base + "c.lisp",
                         "[script_db] - Skipped " + base + "d.lisp",
                         "[script_db] - Skipped " + base + "e",
                         "[script_db] - Loaded " + base + "f.lisp",
                     }));
    EXPECT_EQ(number("c"), 12) << "a later script sees what an earlier one defined";
    EXPECT_FALSE(bound("b"));
    EXPECT_FALSE(bound("d"));
    EXPECT_FALSE(bound("inner")) << "subdirectories are not entered";
}

// An editor may save a script with a byte-order mark; the reader would
// take it for a symbol's name.
TEST_F(ScriptEngine, AByteOrderMarkAtTheHeadOfAScriptIsSkipped)
{
    kernel->start();
    TempDir dir;
    dir.write("a.lisp", "\xEF\xBB\xBF(define marked 1)\n");
    // The mark must be passed over before the look for the skip marker as well. Otherwise the
    // marker would not stand at the head of the file and the script would be loaded.
    dir.write("b.lisp", "\xEF\xBB\xBF;;;###skip-autoload\n(define skipped 2)\n");
    engine->loadLibraryFunctions(dir.path());
    EXPECT_EQ(number("marked"), 1);
    EXPECT_FALSE(bound("skipped"));
}

// Every entity script calls what global.lisp defines: a folder without one
// the game can read is said, naming the path, before any script misses it.
TEST_F(ScriptEngine, AFolderWithoutAReadableGlobalScriptIsSaidNamingThePath)
{
    TempDir dir;
    // No kernel is started: checkGlobalScript is called on the class and needs only a path. The
    // rows share one folder, and each starts from what the row before left there, so their order
    // matters. The link, for instance, can be made only once the directory of that name is
    // removed.
    const std::string global = dir / "global.lisp";
    const std::string tail =
        "; without it the game-wide helpers and handlers it defines are missing, and every "
        "script that calls them fails";
    const struct
    {
        const char* name;
        std::function<void()> plant;
        // The reason expected in the middle of the line; the folder, the path and the tail around
        // it are the same for each row. An empty text means that no line at all is expected.
        std::string said;
    } cases[] = {
        {"there", [&] { dir.write("global.lisp", "(define g 1)\n"); }, ""},
        {"missing", [&] { std::filesystem::remove(global); }, "it is missing"},
        {"a folder", [&] { createDirectory(global); }, "it is a directory, not a regular file"},
        {"a link to itself",
         [&] {
             std::filesystem::remove(global);
             // A link that points to its own name can never be resolved, so the system's ELOOP
             // error comes back. The text in brackets is the system's wording of that error.
             std::filesystem::create_symlink("global.lisp", global);
         },
         "it cannot be read (Too many levels of symbolic links)"},
        {"moved into a subfolder",
         [&] {
             std::filesystem::remove(global);
             dir.write("old/global.lisp", "(define g 1)\n");
         },
         "it is missing; " + (dir / "old/global.lisp") +
             " is one, but the folder's subfolders are not read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        debug.clear();
        ScriptEngineService::checkGlobalScript(dir.path());
        EXPECT_EQ(debug, c.said.empty()
                             ? std::vector<std::string>()
                             : std::vector<std::string>{"In the script folder " + dir.path() +
                                                        ", " + global + ": " + c.said + tail});
    }
    debug.clear();
    ScriptEngineService::checkGlobalScript(dir / "no_such_folder");
    EXPECT_TRUE(debug.empty()) << "said as the folder is loaded";
}

TEST_F(ScriptEngine, LoadsEachArchiveEntryAsTheArchiveHoldsIt)
{
    kernel->start();
    bindNote();
    TempDir dir;
    createDirectory(dir.file("my@mods"));
    // The archive has no .zip ending and lies under a folder with an @ in its name; neither may
    // keep it from being opened as an archive.
    const std::string archive = dir.file("my@mods/script_db");
    // Entries load in the order they are written here, not sorted: sub/two.lisp needs the "one"
    // defined by the first entry, and Greet.lisp comes before greet.lisp. Unlike a directory's
    // subfolders, scripts under sub/ are loaded; only the folder's own entry is skipped.
    kxtest::writeZip(archive, {
                                  {"one.lisp", "(define one 1)"},
                                  {"skip.lisp", ";;;###skip-autoload\n(define skipped 1)"},
                                  {"sub/", ""},
                                  {"sub/two.lisp", "(define two (+ one 1))", true},
                                  // Names that a lookup without regard to case would confuse.
                                  {"Greet.lisp", "(note 'upper)"},
                                  {"greet.lisp", "(note 'lower)"},
                              });
    debug.clear();
    engine->loadLibraryFunctions(archive);
    EXPECT_EQ(debug, (std::vector<std::string>{
                         "[script_db] - Loaded one.lisp",
                         "[script_db] - Skipped skip.lisp",
                         "[script_db] - Skipped sub/",
                         "[script_db] - Loaded sub/two.lisp",
                         "[script_db] - Loaded Greet.lisp",
                         "[script_db] - Loaded greet.lisp",
                     }));
    EXPECT_EQ(number("two"), 2);
    EXPECT_FALSE(bound("skipped"));
    // If entries were looked up again by name without regard to case, one of the two scripts would
    // run twice and the other not at all, and the notes would show the same word twice.
    EXPECT_EQ(notes, (std::vector<std::string>{"UPPER", "LOWER"}));
}

// A failing form of a script file first names where it stands; its own
// failure then passes on unchanged, and the forms before it stay evaluated.
TEST_F(ScriptEngine, AScriptThatFailsAtLoadNamesItsFileLineAndForm)
{
    kernel->start();
    const struct
    {
        const char* source;
        std::string where; // after "In script FILE, "
        std::string failure;
    } cases[] = {
        {"(define before 1)\n\n  (define b (+ before 1)))\n",
         "line 3, column 26, reading a top-level form:", "Syntax Error"},
        {"(define before 1)\n(define (f x)\n  (+ x 1)\n",
         "at the end of the file, reading the top-level form that begins at line 2, column 1:",
         "Syntax Error"},
        {"(define before 1)\n(list 1\n  . 2 3)\n",
         "line 3, column 7, reading the top-level form that begins at line 2, column 1:",
         "Syntax Error"},
        {"(define before 1) ; first\n   (kx-undefined 1 \"two\")\n",
         "line 2, column 4, evaluating the top-level form (KX-UNDEFINED 1 \"two\"):",
         "Attempted to evaluate symbol \"KX-UNDEFINED\", for which no binding exists"},
        {"(define before 1)\n(list \"a long text that the line naming the form cuts short\" "
         "(oops))",
         "line 2, column 1, evaluating the top-level form (LIST \"a long text that the line naming "
         "the form cuts short\" ...:",
         "Attempted to evaluate symbol \"OOPS\", for which no binding exists"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // The same file is overwritten for each row, so the path in the report stays the same and
        // only the position and the failure vary.
        const std::string file = dir.write("broken.lisp", c.source);
        debug.clear();
        try {
            // The report goes to the debug sink while the exception itself carries only the
            // original failure. That is why the two are checked apart: e.what() must hold no file
            // or line.
            engine->loadFile(file);
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.failure);
        }
        EXPECT_EQ(debug, std::vector<std::string>{"In script " + file + ", " + c.where});
        engine->resetKrell(); // what a failing form left on the stack
        EXPECT_EQ(number("before"), 1) << "the forms before stay evaluated";
        // Set to 0 so that the next row's check for 1 proves its own first form ran. Without this
        // a row whose file stopped before any evaluation would still find the 1 left by the row
        // before.
        eval("(define before 0)");
    }

    // An archive's entry is named by its URL.
    const std::string archive = dir.file("script_db.zip");
    kxtest::writeZip(archive, {{"bad.lisp", "(define ok 1)\n(oops)\n"}});
    debug.clear();
    EXPECT_THROW(engine->loadLibraryFunctions(archive), Krell_UnboundSymbolException);
    EXPECT_TRUE(logged("In script zip::" + archive +
                       "://bad.lisp, line 2, column 1, evaluating the top-level form (OOPS):"));
}

// A form a limit stops at load is skipped with a report naming it, and the
// file loads on: a runaway in the scripts must not keep the game from
// starting. Any other failure still stops the load (above).
TEST_F(ScriptEngine, AFormALimitStopsAtLoadIsSkippedAndTheFileLoadsOn)
{
    kernel->start();
    engine->getLisp()->setLimits(kSmall);
    TempDir dir;
    // One runaway for each limit. (kx-spin) calls itself in tail position, so its stack does not
    // grow and only the steps can stop it. (kx-deep n) has a pending + for every level, so it
    // reaches 500 frames long before 10,000 steps. The 'x in front puts the second call in column
    // 4, which shows that the column is the form's and not the line's.
    const std::string file = dir.write(
        "runaway.lisp", "(define (kx-spin) (kx-spin))\n(kx-spin)\n"
                        "(define (kx-deep n) (+ 1 (kx-deep (- n 1))))\n'x (kx-deep 10000000)\n"
                        "(define after 1)\n");
    debug.clear();
    EXPECT_NO_THROW(engine->loadFile(file));
    EXPECT_EQ(
        debug,
        (std::vector<std::string>{
            "Skipped the top-level form (KX-SPIN) (file " + file + ", line 2, column 1):",
            stepLimitText(kSmall.steps),
            "Skipped the top-level form (KX-DEEP 10000000) (file " + file + ", line 4, column 4):",
            depthLimitText(kSmall.depth),
        }));
    EXPECT_EQ(number("after"), 1);
    // A limit can strike hundreds of frames deep. The skipped form's frames must be gone before
    // the next form is evaluated, and none may be left once the file is loaded.
    EXPECT_EQ(engine->getLisp()->stackDepth(), 0u);
}

// The guards hold for all a script sets off. Each row plants handlers, sets
// something off (a form loaded, a process, the game firing an event), and
// expects one report; set off again, the runaway is not paid for again:
// its handler does not run (its note is not taken).
TEST_F(ScriptEngine, TheGuardsHoldForEverythingAScriptSetsOff)
{
    kernel->start();
    engine->getLisp()->setLimits(kSmall);
    bindNote();
    eval("(define (kx-spin) (kx-spin))");
    eval("(define (kx-count n) (if (= n 0) 'done (kx-count (- n 1))))");
    // Each round conses the list onto itself, so the printed structure doubles while only one new
    // cell is made. Twenty rounds give 2^20, or 1,048,576, leaves from about twenty cells: cheap
    // to build, and expensive for anything that walks it whole.
    eval("(define (kx-dbl l n) (if (= n 0) l (kx-dbl (cons l l) (- n 1))))");
    const std::string nesting = "Evaluation stopped: evaluations nested " +
                                std::to_string(Krell::kNestingLimit) + " deep (the nesting limit)";
    const std::string steps = stepLimitText(kSmall.steps);
    TempDir dir;
    const auto load = [&](const std::string& form) {
        const std::string file = dir.write("set-off.lisp", form + "\n");
        engine->loadFile(file);
        std::string text = printed(engine->parseScript(form).get());
        if (text.size() > 60) // as the line cuts it
            text = text.substr(0, 60) + " ...";
        return "Skipped the top-level form " + text + " (file " + file + ", line 1, column 1):";
    };
    const auto process = [&](const std::string& source) {
        Krell_Process* p = start(source);
        // The line is built before the frames run: p is borrowed from the table, which lets go of
        // the process when it is killed, so its PID may not be asked for afterwards. The limit of
        // 100 frames keeps a process that is never killed from hanging the test.
        const std::string line = "Skipped script process " + std::to_string(p->getPID()) + ":";
        for (int frame = 0; frame < 100 && engine->getProcessCount() > 0; ++frame)
            engine->update(16);
        EXPECT_EQ(engine->getProcessCount(), 0) << "the process is killed";
        return line;
    };
    // Here the game itself fires the event, with no form or process around it. The handler is then
    // the outermost thing that can be skipped, so it heads the report and no "It stood in" line
    // follows.
    const auto fired = [&](const std::string& event) {
        GameEvent::fireEvent(event);
        return "Skipped the script handler of event " + event + ":";
    };
    const auto stoodIn = [](const std::string& event) {
        return "It stood in the script handler of event " + event + ", which is not run again";
    };
    const struct
    {
        const char* name;
        const char* handler; // (add-event-listener "global" 'EVENT 'handler)
        const char* event;
        std::function<std::string()> setOff; // the first line of the report
        std::vector<std::string> rest;       // the report's other lines
    } rows[] = {
        {"a handler emitting its own event twice, at load",
         "(progn (note 'ran) (emit-event 'kx-fan) (emit-event 'kx-fan))",
         "KX_FAN",
         [&] { return load("(emit-event 'kx-fan)"); },
         {nesting, stoodIn("KX_FAN")}},
        {"the same around a process",
         "(progn (note 'ran) (emit-event 'kx-fan2) (emit-event 'kx-fan2))",
         "KX_FAN2",
         [&] { return process("(progn (emit-event 'kx-fan2) (note 'after))"); },
         {nesting, stoodIn("KX_FAN2")}},
        {"a handler re-emitting once, then looping",
         "(progn (note 'ran) (emit-event 'kx-nest) (kx-spin))",
         "KX_NEST",
         [&] { return load("(emit-event 'kx-nest)"); },
         {nesting, stoodIn("KX_NEST")}},
        {"a process feeding a looping handler",
         "(progn (note 'ran) (kx-spin))",
         "KX_LOOP",
         [&] { return process("(progn (emit-event 'kx-loop) (note 'after))"); },
         {steps, stoodIn("KX_LOOP")}},
        // About 6,000 steps each, 10,000 for all.
        {"handlers within the watchdog each, but not together",
         "(progn (note 'ran) (kx-count 3000))",
         "KX_HALF",
         [&] { return load("(list (emit-event 'kx-half) (emit-event 'kx-half))"); },
         {steps, stoodIn("KX_HALF")}},
        {"a handler the game fires, looping",
         "(progn (note 'ran) (kx-spin))",
         "KX_STUCK",
         [&] { return fired("KX_STUCK"); },
         {steps}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string event = row.event;
        // Scripts write event names with hyphens where the game has underscores: the event KX_FAN
        // is listened to and emitted as 'kx-fan. The row holds the game's form because the report
        // uses it, and the listener is planted under the other.
        std::replace(event.begin(), event.end(), '_', '-');
        eval("(add-event-listener \"global\" '" + event + " '" + row.handler + ")");
        // Cleared after the listener is added, so that the report holds only what the trigger
        // causes.
        debug.clear();
        notes.clear();
        // setOff is what runs the scripts, so it has to come before any look at the debug lines or
        // notes. Its return value is the first line expected, and the row's remaining lines are
        // appended to it.
        std::vector<std::string> report{row.setOff()};
        report.insert(report.end(), row.rest.begin(), row.rest.end());
        EXPECT_EQ(reported(), report);
        EXPECT_FALSE(notes.empty()) << "the handler ran";
        // In the process rows (note 'after) follows the emit. A note of AFTER would mean that only
        // the handler was stopped and the process around it went on.
        EXPECT_EQ(std::count(notes.begin(), notes.end(), "AFTER"), 0) << "what set it off stopped";
        EXPECT_EQ(engine->getLisp()->stackDepth(), 0u);

        debug.clear();
        notes.clear();
        // The second time only the side effects count and the returned line is ignored. The
        // handler has been taken out of use, so the same form or process must now get through
        // without a RAN, and no top-level form may be skipped.
        row.setOff();
        EXPECT_EQ(std::count(notes.begin(), notes.end(), "RAN"), 0) << "not run again";
        for (const std::string& line : debug)
            EXPECT_EQ(line.rfind("Skipped the top-level form", 0), std::string::npos)
                << "nothing stops: " << line;
    }
    // A process's own print of a structure of a million leaves.
    debug.clear();
    // The doubling takes few steps; the walk over the million leaves happens inside the one call
    // to print. The steps must be counted there as well, or that single call would hold up the
    // frame for as long as it takes.
    const std::string printing = process("(print (kx-dbl (list 1) 20))");
    EXPECT_EQ(reported(), (std::vector<std::string>{printing, steps}));
    EXPECT_EQ(number("(+ 1 2)"), 3) << "the interpreter goes on";
}

// A load that runs long still answers, as the title would: a close request
// (the window's close button, SIGTERM) or Escape ends the game while the
// form runs. Unanswered, the load would run on to its watchdog and end.
TEST_F(ScriptEngine, ALongLoadAnswersEscapeAndACloseRequest)
{
    // In this style the child process starts the test program anew and runs this test up to the
    // death statement, instead of going on from a fork of the current state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Game : GameBase
    {
        void handleEvent(PlatformEvent*) override {}
    };
    TempDir dir;
    dir.write("long.lisp", "(define (kx-spin) (kx-spin))\n(kx-spin)\n");
    // Runs only in the child process of EXPECT_EXIT. The request is made before the load starts,
    // so it is already waiting when the endless form begins. Exit code 3 is reached only if the
    // load comes back by itself, by its step limit; a request that is answered ends the process
    // with 0 before that.
    const auto loadLong = [&](void (*ask)()) {
        Ref<Game> game(new Game()); // answers a close request, as the game does
        kxtest::TickingClock ticking(10);
        setClock(&ticking);
        kernel->start();
        // A minute of the clock: the steps end it first, after 20 s of it.
        engine->getLisp()->setLimits({2000000, ScriptEngineService::kDepthLimit, 60000});
        Input::enablePolling();
        ask();
        engine->loadLibraryFunctions(dir.path());
        immediateExit(3);
    };
    EXPECT_EXIT(loadLong([] { Input::feedKey(VK_ESCAPE, true); }), ::testing::ExitedWithCode(0),
                "");
    // The signal's default action would end the process as killed by a signal, which
    // ExitedWithCode(0) does not accept. So this also checks that SIGTERM is caught and turned
    // into an orderly exit.
    EXPECT_EXIT(loadLong([] { raise(SIGTERM); }), ::testing::ExitedWithCode(0), "");
    // After the load, Escape is the screens' to answer: tended, the window
    // keeps it for them.
    EXPECT_EXIT(
        {
            kxtest::TickingClock ticking(100);
            setClock(&ticking);
            kernel->start();
            engine->getLisp()->setLimits({20000, ScriptEngineService::kDepthLimit, 60000});
            Input::enablePolling();
            Input::feedKey(VK_ESCAPE, true);
            eval("(define (kx-spin) (kx-spin))");
            try {
                eval("(kx-spin)");
            } catch (const Krell_LimitException&) {
                // Outside a load the same endless form must run into its limit, with Escape
                // neither ending the game nor being used up. The exit code tells the outcomes
                // apart: 4 when the key press is still there to be read, 5 when it was swallowed,
                // 6 when the form returned without the limit's exception.
                immediateExit(Input::keyHit(VK_ESCAPE) == 1 ? 4 : 5);
            }
            immediateExit(6);
        },
        ::testing::ExitedWithCode(4), "");
}

// The same script failing the same way again is counted, not said again;
// the count is said when it fails another way, and at the level's end.
TEST_F(ScriptEngine, AFailureRepeatedIsCountedAndSaidOnce)
{
    kernel->start();
    // The handler looks kx-what up each time it runs, so redefining the variable changes the way
    // it fails without touching the handler. The integer 5 gives one failure text, the string
    // "five" another.
    eval("(add-event-listener \"global\" 'kx-boom '(car kx-what))");
    debug.clear();
    eval("(define kx-what 5)");
    // Of the four firings the first is said in full and three are only counted. The count comes
    // out when the fifth firing fails in another way, ahead of the new report; the sixth repeats
    // that new failure and leaves a count of 1 for sayRepeats.
    for (int i = 0; i < 4; ++i)
        GameEvent::fireEvent("KX_BOOM");
    const std::string skipped = "Skipped the script handler of event KX_BOOM:";
    const std::string carOf5 = "Krell_UnexpectedTypeException: Operator \"CAR\" expected a type of "
                               "\"PAIR\", got \"INTEGER\"";
    EXPECT_EQ(reported(), (std::vector<std::string>{skipped, carOf5}));
    eval("(define kx-what \"five\")");
    GameEvent::fireEvent("KX_BOOM");
    GameEvent::fireEvent("KX_BOOM");
    const std::string again =
        "Skipped the script handler of event KX_BOOM 3 more times, the same way";
    const std::string carOfText = "Krell_UnexpectedTypeException: Operator \"CAR\" expected a type "
                                  "of \"PAIR\", got \"STRING\"";
    EXPECT_EQ(reported(), (std::vector<std::string>{skipped, carOf5, again, skipped, carOfText}));
    debug.clear();
    engine->sayRepeats();
    EXPECT_EQ(reported(),
              std::vector<std::string>{
                  "Skipped the script handler of event KX_BOOM 1 more time, the same way"});
    debug.clear();
    // The earlier call said the count and set it back, so this one has nothing to say. The failure
    // itself is still remembered: the firing that follows adds to the count in silence, and that 1
    // turns up in the last sayRepeats of this test.
    engine->sayRepeats();
    GameEvent::fireEvent("KX_BOOM");
    EXPECT_TRUE(reported().empty()) << "said already; counted for the next level's end";

    // Processes of the same script, one after another.
    const ScriptOrigin origin{"the script handler of event KX_HIT of entity \"sign\"", "file F",
                              "sign"};
    // Each round makes a new process with a PID of its own, so repeats have to be recognised by
    // the script's origin and failure, not by the process. The first failure is reported and the
    // other two are counted.
    for (int i = 0; i < 3; ++i) {
        engine->runScript(engine->parseScript("(car 5)"), nullptr, origin);
        engine->update(16);
    }
    ASSERT_EQ(reported().size(), 2u);
    // Only the start of the line is compared, because the PID that follows "process " is not known
    // here.
    EXPECT_EQ(reported()[0].rfind("Skipped " + origin.what + " (file F; process ", 0), 0u)
        << reported()[0];
    debug.clear();
    engine->sayRepeats();
    EXPECT_EQ(reported(),
              (std::vector<std::string>{
                  "Skipped the script handler of event KX_BOOM 1 more time, the same way",
                  "Skipped " + origin.describe() + " 2 more times, the same way"}));
}

// The engine's own figures, on its interpreter and every process it starts.
TEST_F(ScriptEngine, TheEngineSetsItsWatchdogAndDepthLimit)
{
    kernel->start();
    const Krell::Limits& limits = engine->getLisp()->getLimits();
    EXPECT_EQ(limits.steps, ScriptEngineService::kWatchdogSteps);
    EXPECT_EQ(limits.depth, ScriptEngineService::kDepthLimit);
    Krell_Process* p = start("(+ 1 2)");
    EXPECT_EQ(p->getLimits().steps, ScriptEngineService::kWatchdogSteps);
    EXPECT_EQ(p->getLimits().depth, ScriptEngineService::kDepthLimit);
    eval("(define (kx-deep n) (+ 1 (kx-deep (- n 1))))");
    // The number passed is far above the depth limit, so the recursion cannot end by itself first;
    // the text must name the engine's own depth figure and not a step count.
    try {
        eval("(kx-deep 10000000)");
        ADD_FAILURE() << "the recursion went on";
    } catch (const Krell_LimitException& e) {
        EXPECT_EQ(e.what(), depthLimitText(ScriptEngineService::kDepthLimit));
    }
    EXPECT_EQ(engine->getLisp()->stackDepth(), 0u);
}

// A process is never stopped for running long: it is reported once a run
// without a pause and goes on; one that reaches the depth limit is reported
// and killed. The fixture's clock stands still: each slice ends after its
// steps, and the frames go on until all is said.
TEST_F(ScriptEngine, AProcessRunningLongIsReportedAndOneAtTheDepthLimitKilled)
{
    kernel->start();
    // Set before any process is started: the processes take their limits from the engine's
    // interpreter, and the texts expected below quote the figures of kSmall.
    engine->getLisp()->setLimits(kSmall);
    bindNote();
    eval("(define (kx-spin) (kx-spin))");
    eval("(define (kx-deep n) (+ 1 (kx-deep (- n 1))))");
    const std::string origin = "the script handler of event BOOM of entity \"sign\"";
    engine->runScript(engine->parseScript("(kx-spin)"), nullptr, origin);
    // runScript returns no process here, so each one is fetched from the back of the table
    // straight after it starts. The Ref keeps the killed one readable later, when its PID is
    // needed for the expected line.
    Ref<Krell_Process> handler = engine->getProcesses().back();
    Ref<Krell_Process> plain(start("(kx-spin)"));
    engine->runScript(engine->parseScript("(kx-deep 10000000)"), nullptr, origin);
    Ref<Krell_Process> deep = engine->getProcesses().back();
    Ref<Krell_Process> fine(start("(note 'fine)"));
    debug.clear();
    // Four lines are expected: one "Running long" for each of the two spinning processes, and two
    // for the process killed at the depth limit, its heading and the reason. The frame limit ends
    // the loop if one of them never comes.
    for (int frame = 0; frame < 1000 && debug.size() < 4; ++frame)
        engine->update(16);
    EXPECT_EQ(notes, std::vector<std::string>{"FINE"}) << "the other processes go on";
    const std::string running = " has taken " + std::to_string(kSmall.steps) +
                                " steps without a pause; it goes on, a slice a frame, until it "
                                "ends or is killed";
    const auto said = [&](const std::string& line) {
        return std::count(debug.begin(), debug.end(), line);
    };
    EXPECT_EQ(said("Running long: " + origin + " (process " + std::to_string(handler->getPID()) +
                   ")" + running),
              1);
    EXPECT_EQ(said("Running long: script process " + std::to_string(plain->getPID()) + running), 1);
    const std::string skipped =
        "Skipped " + origin + " (process " + std::to_string(deep->getPID()) + "):";
    auto at = std::find(debug.begin(), debug.end(), skipped);
    // The reason must be the very next line after its heading, so this makes sure that such a line
    // exists before at[1] is read.
    ASSERT_TRUE(at != debug.end() && at + 1 != debug.end());
    EXPECT_EQ(at[1], depthLimitText(kSmall.depth));
    EXPECT_EQ(debug.size(), 4u);
    EXPECT_EQ(engine->getProcesses(), (std::vector<Ref<Krell_Process>>{handler, plain}));
    debug.clear();
    const uint64_t before = handler->stepsWithoutPause();
    for (int i = 0; i < 3; ++i)
        engine->update(16);
    EXPECT_GT(handler->stepsWithoutPause(), before) << "it runs on";
    EXPECT_TRUE(debug.empty()) << "said once";
    engine->killProcess(handler->getPID());
    engine->killProcess(plain->getPID());
    EXPECT_EQ(engine->getProcessCount(), 0);
}

TEST_F(ScriptEngine, MissingScriptsOnlyWriteALine)
{
    kernel->start();
    const std::string expected =
        "Could not load script files from " + applicationDirectory() + "/data/script_db";
    // The check allows for both states of the machine: either the folder beside the executable was
    // missing and the start said so, or it exists and no such line is due.
    EXPECT_TRUE(logged(expected) ||
                fileType(applicationDirectory() + "/data/script_db") != FileType::None);
    debug.clear();
    engine->loadLibraryFunctions("/nonexistent/script_db");
    EXPECT_EQ(debug, std::vector<std::string>{"Could not load script files from "
                                              "/nonexistent/script_db"});
}

TEST_F(ScriptEngine, StartBuildsTheInterpreterAndLoadsBesideTheExecutable)
{
    // Made, not looked for: the suite's whole run may hold it at the same time.
    const std::string data = applicationDirectory() + "/data";
    // createDirectory fails if the folder is already there, and the test is then skipped. That
    // makes the remove_all below right: it can only delete a folder this test made itself.
    if (!createDirectory(data))
        GTEST_SKIP() << data << " exists already";
    createDirectory(data + "/script_db");
    {
        // The stream is a temporary, so it is closed and its text written out at the end of this
        // statement, before the kernel starts and reads the file.
        std::ofstream(data + "/script_db/boot.lisp") << "(define booted (+ 40 2))\n";
    }
    EXPECT_EQ(engine->getLisp(), nullptr) << "no interpreter before the start";
    kernel->start();
    std::filesystem::remove_all(data);
    ASSERT_NE(engine->getLisp(), nullptr);
    EXPECT_EQ(number("booted"), 42);
    EXPECT_EQ(number("(car (list 7 8))"), 7) << "the built-ins are there";
    ObjectBag* resume = events->getHandlers("EVENT_RESUME_PROCESS");
    ASSERT_NE(resume, nullptr);
    EXPECT_EQ(resume->getSize(), 1);
}

// --- Processes ------------------------------------------------------------------------------

TEST_F(ScriptEngine, ProcessesKnowTheirIdAndLeaveWhenFinished)
{
    kernel->start();
    // %pid% is bound for each process to its own number, so the result of the multiplication by 1
    // is the id as the script saw it, to be compared with getPID.
    Krell_Process* p = start("(* %pid% 1)");
    const int id = p->getPID();
    EXPECT_EQ(engine->getProcess(id), p);
    EXPECT_TRUE(p->isRunning()) << "started at once";
    EXPECT_FALSE(p->isFinished()) << "but stepped only by the next update";
    // The update finishes the process and the table lets go of it. Without this Ref the result
    // could not be read afterwards.
    Ref<Krell_Process> keep(p);
    engine->update(16);
    EXPECT_TRUE(keep->isFinished());
    EXPECT_EQ(keep->getResult()->value_number, id);
    EXPECT_EQ(engine->getProcess(id), nullptr);
    EXPECT_EQ(engine->getProcessCount(), 0);
    EXPECT_EQ(engine->getProcess(9999999), nullptr);
    // An id that is not in the table is ignored by all three calls. A script can hold on to the
    // number of a process that has ended since.
    engine->stopProcess(9999999); // nothing to do
    engine->resumeProcess(9999999);
    engine->killProcess(9999999);
}

TEST_F(ScriptEngine, RunningProcessesShareAFixedPartOfTheFrame)
{
    kernel->start();
    eval("(define (spin i) (if (= i 0) 'done (spin (- i 1))))");
    kxtest::TickingClock ticking;
    setClock(&ticking);
    Ref<Krell_Process> a(start("(spin 400)"));
    Ref<Krell_Process> b(start("(spin 400)"));
    Ref<Krell_Process> paused(start("(spin 1)"));
    paused->pause();
    // What the frame took before does not matter: a long one gives no more.
    for (float frameTime : {16.0f, 1000.0f}) {
        // Reading this clock also moves it, so the time measured is work done and not real time.
        // The bound is three shares and not one, to leave room for the step that crosses the end
        // and for rounding to whole milliseconds.
        const uint64_t before = millis();
        engine->update(frameTime);
        EXPECT_LE(millis() - before, uint64_t(3 * ScriptEngineService::kProcessShareMs))
            << frameTime;
    }
    EXPECT_FALSE(a->isFinished()) << "two frames' shares are not enough";
    EXPECT_FALSE(b->isFinished());
    int frames = 2;
    // The loop waits for one process to be left and not for none, since the paused one keeps its
    // place in the table. The upper limit on frames keeps a stuck process from hanging the test.
    while (engine->getProcessCount() > 1 && frames < 10000) {
        engine->update(16);
        ++frames;
    }
    EXPECT_GT(frames, 10);
    EXPECT_TRUE(a->isFinished());
    EXPECT_TRUE(b->isFinished());
    EXPECT_FALSE(paused->isFinished()) << "a paused process is not stepped";
    EXPECT_EQ(engine->getProcess(paused->getPID()), paused.get()) << "but stays in the table";
    engine->resumeProcess(paused->getPID());
    for (int i = 0; i < 10 && !paused->isFinished(); ++i)
        engine->update(16);
    EXPECT_TRUE(paused->isFinished());
    EXPECT_EQ(engine->getProcessCount(), 0);
    // The ticking clock is a local and is gone when the test body ends, but TearDown still
    // releases the services after that. The fixture's clock has to be back in place by then.
    setClock(&clock);
}

// The main loop's frame time is the time since the previous frame. Were a
// process given that as its budget, its overrun would lengthen the frame
// and so its next budget, frame after frame.
TEST_F(ScriptEngine, AProcessThatNeverEndsKeepsTheFramesFlat)
{
    kernel->start();
    eval("(define (kx-spin) (kx-spin))");
    kxtest::TickingClock ticking; // it moves with the work done
    setClock(&ticking);
    Ref<Krell_Process> runaway(start("(kx-spin)"));
    uint64_t last = millis();
    float frameTime = 16;
    std::vector<uint64_t> times;
    for (int i = 0; i < 600; ++i) {
        engine->update(frameTime);
        const uint64_t now = millis();
        times.push_back(now - last);
        // Feeds each frame's measured length into the next update, as the main loop does. If the
        // budget grew with it, the times would climb from frame to frame and the spread checked
        // below would widen far past a millisecond.
        frameTime = float(now - last);
        last = now;
    }
    // The first frame is left out, since it also covers what happened between taking the first
    // reading and settling into the loop. The spread of 1 allowed is the rounding to whole
    // milliseconds.
    const auto [shortest, longest] = std::minmax_element(times.begin() + 1, times.end());
    EXPECT_LE(*longest - *shortest, 1u);
    EXPECT_LE(*longest, uint64_t(3 * ScriptEngineService::kProcessShareMs));
    EXPECT_TRUE(runaway->isRunning()) << "slowed, never stopped";
    EXPECT_EQ(engine->getProcessCount(), 1);
    setClock(&clock);
}

// All running processes together stay within the share, whatever their
// number, on a clock that moves with the work (10 us a reading), and the
// share reaches every one of them.
TEST_F(ScriptEngine, EndlessProcessesTogetherStayWithinTheShare)
{
    kernel->start();
    eval("(define (kx-spin) (kx-spin))");
    constexpr uint64_t kTick = 10;
    // The share in microseconds, the unit of the ticking clock. The bounds below are three ticks,
    // or 30 us, on either side, and they stay the same for 1 process and for 32, so a cost per
    // process in each frame would show.
    const auto share = uint64_t(ScriptEngineService::kProcessShareMs * 1000);
    for (int count : {1, 4, 16, 32}) {
        SCOPED_TRACE(count);
        kxtest::TickingClock ticking(kTick);
        setClock(&ticking);
        std::vector<Ref<Krell_Process>> endless;
        for (int i = 0; i < count; ++i)
            endless.emplace_back(start("(kx-spin)"));
        uint64_t shortest = UINT64_MAX, longest = 0;
        for (int frame = 0; frame < 20; ++frame) {
            // Peeked, because an ordinary reading moves this clock on and would add its own tick
            // to the frame being measured.
            const uint64_t before = ticking.peekMicros();
            engine->update(16);
            const uint64_t took = ticking.peekMicros() - before;
            shortest = std::min(shortest, took);
            longest = std::max(longest, took);
        }
        EXPECT_LE(longest, share + 3 * kTick) << "the share, and the step that crosses it";
        EXPECT_GE(shortest, share - 3 * kTick) << "all of it used";
        for (const Ref<Krell_Process>& p : endless) {
            EXPECT_GT(p->stepsWithoutPause(), 0u) << "process " << p->getPID();
            // The table must be empty before the next count starts, or the endless processes of
            // this round would take part in the next one as well.
            engine->killProcess(p->getPID());
        }
        setClock(&clock);
    }
}

// A step that takes long (a slow script function, or a collector pass)
// counts against the share: the processes after it wait this frame and lead
// the next one's walk.
TEST_F(ScriptEngine, ASlowStepCountsAgainstTheShare)
{
    kernel->start();
    bind("slow", [this](Krell&, const Ref<Krell_Atom>&) {
        // One call uses up the whole share and 2 ms more, on a clock that otherwise stands still.
        // So the first process alone ends the first frame's walk, and the two behind it have taken
        // no step.
        clock.advance(uint64_t(ScriptEngineService::kProcessShareMs) + 2);
        return Krell::makeNil();
    });
    eval("(define (kx-slow) (slow) (kx-slow))");
    eval("(define (kx-spin) (kx-spin))");
    Ref<Krell_Process> slow(start("(kx-slow)"));
    Ref<Krell_Process> b(start("(kx-spin)"));
    Ref<Krell_Process> c(start("(kx-spin)"));
    engine->update(16);
    EXPECT_GT(slow->stepsWithoutPause(), 0u);
    EXPECT_EQ(b->stepsWithoutPause(), 0u);
    EXPECT_EQ(c->stepsWithoutPause(), 0u);
    // The walk now begins where the last one broke off, so b and c run before the slow process
    // comes round again. If it always began at the front of the table, they would never get a
    // step.
    engine->update(16);
    EXPECT_GT(b->stepsWithoutPause(), 0u);
    EXPECT_GT(c->stepsWithoutPause(), 0u);
}

TEST_F(ScriptEngine, SleepingProcessesWaitForTheClock)
{
    kernel->start();
    bindNote();
    bind("nap", [](Krell& k, const Ref<Krell_Atom>& args) {
        auto& p = dynamic_cast<Krell_Process&>(k);
        // sleepFor only marks the process as sleeping and returns at once; the step then ends, and
        // the rest of the progn waits until the process is awake.
        return Krell::MakeInt(
            p.sleepFor(int(ScriptEngineFunction::argAt(args.get(), 0)->value_number)));
    });
    Ref<Krell_Process> p(start("(progn (note 'dozing) (nap 100) (note 'awake))"));
    engine->update(16);
    EXPECT_TRUE(p->isSleeping());
    EXPECT_EQ(notes, std::vector<std::string>{"DOZING"});
    // The sleep is measured by the clock and not by the time passed to update: after 99 ms the
    // process still sleeps, in spite of the frame of 16, and at exactly 100 ms it goes on.
    clock.advance(99);
    engine->update(16);
    EXPECT_EQ(notes.size(), 1u);
    clock.advance(1);
    engine->update(16);
    EXPECT_EQ(notes, (std::vector<std::string>{"DOZING", "AWAKE"}));
    EXPECT_EQ(engine->getProcessCount(), 0);
}

TEST_F(ScriptEngine, AProcessThatKillsItselfIsCountedOnce)
{
    kernel->start();
    bind("kill-self", [this](Krell&, const Ref<Krell_Atom>& args) {
        // This takes the process out of the table from within its own step, while update is still
        // walking the table. Its removal must not be counted a second time when the step returns,
        // nor make the walk pass over the process behind it.
        engine->killProcess(int(ScriptEngineFunction::argAt(args.get(), 0)->value_number));
        return Krell::makeNil();
    });
    Ref<Krell_Process> a(start("(kill-self %pid%)"));
    Ref<Krell_Process> b(start("(progn 1 (kill-self %pid%))"));
    Ref<Krell_Process> other(start("(progn 1 2)"));
    engine->update(16);
    EXPECT_EQ(engine->getProcessCount(), 0);
    EXPECT_TRUE(engine->getProcesses().empty());
    // A count that had gone below zero, or had been left too high, by the kills above would show
    // here, where exactly one process is running.
    Ref<Krell_Process> later(start("(progn 1 2)"));
    EXPECT_EQ(engine->getProcessCount(), 1) << "the count follows the table";
    engine->update(16);
    EXPECT_EQ(engine->getProcessCount(), 0);
}

// Mend: a handler that set off its own event before it waited started
// itself again a frame later, and again: a process a frame, each waiting for
// ever, and the table, the frame and the game's memory grew without end.
// One script keeps at most its share of processes; it starts no more until
// one of them ends, said once and counted, and other scripts start as before.
TEST_F(ScriptEngine, AScriptThatStartsItselfAgainKeepsABoundedShareOfProcesses)
{
    kernel->start();
    const ScriptOrigin origin{"the script handler of event KX_MEET of entity \"hermit\"",
                              "file F, line 3", "hermit"};
    // It waits for what never comes.
    Ref<Krell_Atom> body = engine->parseScript("(progn (again) (nap) 'done)");
    bind("again", [&](Krell&, const Ref<Krell_Atom>&) {
        // Each process calls this once and then sleeps, and the fixture's clock never moves, so
        // none of them ends. The table grows by one a frame until the last one allowed asks for
        // another and is refused. That happens once, hence a single report after all the frames.
        engine->runScript(body, nullptr, origin); // as its event would
        return Krell::makeNil();
    });
    bind("nap", [](Krell& k, const Ref<Krell_Atom>&) {
        dynamic_cast<Krell_Process&>(k).sleepFor(1000000);
        return Krell::makeNil();
    });
    const int most = ScriptEngineService::kMostProcessesOfAScript;
    engine->runScript(body, nullptr, origin);
    debug.clear();
    for (int frame = 0; frame < most + 20; ++frame)
        engine->update(16);
    EXPECT_EQ(engine->getProcessCount(), most);
    const std::string refused = std::to_string(most) +
                                " processes of it are running already, the most one script may "
                                "keep; it starts no more until one of them ends";
    EXPECT_EQ(reported(),
              (std::vector<std::string>{"Skipped " + origin.describe() + ":", refused}));

    Ref<Krell_Atom> waits = engine->parseScript("(progn (nap) 'done)");
    Krell_Process* other = start("(progn (nap) 'done)");
    // The same file and line, but another entity: the share is kept for each origin separately, so
    // this one starts although the first script is at its limit.
    engine->runScript(waits, nullptr,
                      ScriptOrigin{"the script handler of event KX_MEET of entity \"guard\"",
                                   "file F, line 3", "guard"});
    EXPECT_EQ(engine->getProcessCount(), most + 2) << "other scripts start";
    // The front of the table is the oldest process of the first script, so this frees one place in
    // its share. Of most + 2 processes two are killed, which leaves most. The next start makes it
    // most + 1, and the one after that is refused and only counted.
    engine->killProcess(engine->getProcesses().front()->getPID());
    engine->killProcess(other->getPID());
    engine->runScript(waits, nullptr, origin);
    EXPECT_EQ(engine->getProcessCount(), most + 1) << "one ended, one more starts";
    engine->runScript(waits, nullptr, origin);
    EXPECT_EQ(engine->getProcessCount(), most + 1);
    debug.clear();
    engine->sayRepeats();
    EXPECT_EQ(reported(), std::vector<std::string>{"Skipped " + origin.describe() +
                                                   " 1 more time, the same way"});
}

TEST_F(ScriptEngine, ResumeEventResumesTheProcessItCarries)
{
    kernel->start();
    bindNote();
    Ref<Krell_Process> p(start("(note 'resumed)"));
    p->pause();
    engine->update(16);
    EXPECT_FALSE(p->isFinished());
    // The extra carried by an event can be anything, or nothing. The handler has to find out
    // whether it is a process before using it, and leave the paused one as it is.
    GameEvent::fireEvent("EVENT_RESUME_PROCESS", nullptr, box("not a process"));
    GameEvent::fireEvent("EVENT_RESUME_PROCESS", nullptr, nullptr);
    EXPECT_FALSE(p->isRunning()) << "an extra that is no process is left alone";
    GameEvent::fireEvent("EVENT_RESUME_PROCESS", nullptr, p);
    EXPECT_TRUE(p->isRunning());
    // Resuming only marks the process as running. Its form is evaluated by the next update, not
    // inside the event.
    engine->update(16);
    EXPECT_TRUE(p->isFinished());
    EXPECT_EQ(notes, std::vector<std::string>{"RESUMED"});
}

TEST_F(ScriptEngine, ASecondStartBuildsAFreshInterpreterAndKeepsTheTable)
{
    kernel->start();
    eval("(define old 1)");
    Ref<Krell_Process> p(start("(progn 1 2)"));
    // Paused so that it stays in the table across the stop and the second start, whatever else
    // might step the processes.
    p->pause();
    Krell* first = engine->getLisp();
    kernel->stop();
    kernel->start();
    EXPECT_NE(engine->getLisp(), first);
    EXPECT_FALSE(bound("old"));
    EXPECT_EQ(engine->getProcess(p->getPID()), p.get());
    // Stopping does not take the callback back, so the second start leaves two. One resume event
    // then calls the handler twice, and resuming a process that already runs has to change
    // nothing.
    EXPECT_EQ(events->getHandlers("EVENT_RESUME_PROCESS")->getSize(), 2)
        << "the callback is added once more";
}

TEST_F(ScriptEngine, EnvironmentHelpers)
{
    kernel->start();
    Krell_Environment* global = engine->getEnvironment();
    Ref<Krell_Environment> child = Krell_Environment::Create(Ref<Krell_Environment>(global));
    // The variable is set in the child only, and the interpreter finds it because the child is
    // made its current environment on the next line. Scripts run for an entity can see such a name
    // without it becoming global.
    engine->setEnvironmentString("%self%", "bat_1", child.get());
    engine->getLisp()->setEnvironment(child);
    EXPECT_EQ(eval("%self%"), "\"bat_1\"");
    engine->stepOutOfEnvironment();
    EXPECT_EQ(engine->getEnvironment(), global);
    // A second step from the root must stay there: taking the missing parent would leave the
    // interpreter without any environment to look names up in.
    engine->stepOutOfEnvironment();
    EXPECT_EQ(engine->getEnvironment(), global) << "the root has no parent";
    engine->setEnvironmentString("greeting", "Hi", nullptr);
    EXPECT_EQ(eval("greeting"), "\"Hi\"");
    engine->resetKrell();
    EXPECT_EQ(engine->getEnvironment(), global) << "a reset keeps the environment";
}
