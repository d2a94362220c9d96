// The read-eval-print loop and the %-code console writer.
#include "lisp/Repl.h"

#include "KrellTestSupport.h"
#include "lisp/ConsoleColor.h"
#include "support/TempDir.h"

#include <cstdio>
#include <fstream>

namespace vt::test {

/// What a call writes to standard output.
template <class F>
std::string captured(F&& body)
{
    ::testing::internal::CaptureStdout();
    // The capture has to be ended on a throw as well. Otherwise standard output stays redirected,
    // and the next CaptureStdout aborts because GoogleTest allows one capture at a time.
    try {
        body();
    } catch (...) {
        ::testing::internal::GetCapturedStdout();
        throw;
    }
    return ::testing::internal::GetCapturedStdout();
}

// The colours and the ANSI switch are static state shared by the whole process, so the fixture
// puts them back both before and after each test.
class ConsoleColorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Switched off before the reset below, so that "%n" changes the stored colours without
        // sending an escape sequence to the real console.
        Console_Color_Win32::setAnsiEnabled(false);
        Console_Color_Win32::Write("%n");
    }
    void TearDown() override
    {
        Console_Color_Win32::setAnsiEnabled(false);
        Console_Color_Win32::Write("%n");
    }
};

TEST_F(ConsoleColorTest, CodesAreTakenOutOfTheText)
{
    EXPECT_EQ(captured([] { consoleWrite("100%% done"); }), "100% done");
    EXPECT_EQ(captured([] { consoleWrite("ends in %"); }), "ends in %");
    EXPECT_EQ(captured([] { consoleWrite("a%qb"); }), "ab"); // unknown code dropped
    EXPECT_EQ(captured([] { consoleWriteLine("%rred%n"); }), "red\n");
    // Convert returns the text with its codes still in it; taking them out happens in the write
    // calls.
    EXPECT_EQ(Console_Color_Win32::Convert("%r x"), "%r x");
}

TEST_F(ConsoleColorTest, CodesSetTheColours)
{
    // Capitals add 8 to the lower-case colour: %r is 4 and %R is 12. Digits set the background and
    // leave the foreground alone, so "%k%1" gives 0 on 4. A "%%" changes neither colour, and "%n"
    // returns both to 7 on 0.
    const struct
    {
        const char* text;
        int foreground;
        int background;
    } cases[] = {
        {"%n", 7, 0},   {"%k", 0, 0},      {"%r", 4, 0},    {"%g", 2, 0},   {"%y", 6, 0},
        {"%b", 1, 0},   {"%m", 5, 0},      {"%p", 5, 0},    {"%c", 3, 0},   {"%w", 7, 0},
        {"%K", 8, 0},   {"%R", 12, 0},     {"%G", 10, 0},   {"%Y", 14, 0},  {"%B", 9, 0},
        {"%M", 13, 0},  {"%P", 13, 0},     {"%C", 11, 0},   {"%W", 15, 0},  {"%k%1", 0, 4},
        {"%k%2", 0, 2}, {"%k%3", 0, 6},    {"%k%4", 0, 1},  {"%k%5", 0, 5}, {"%k%6", 0, 3},
        {"%k%7", 0, 7}, {"%W%4%%", 15, 1}, {"%Wx%n", 7, 0},
    };
    for (const auto& c : cases) {
        // Colours outlast a call, so without this reset a background set by one row would show up
        // in the next.
        Console_Color_Win32::Write("%n");
        captured([&] { Console_Color_Win32::Write(c.text); });
        EXPECT_EQ(Console_Color_Win32::foreground(), c.foreground) << c.text;
        EXPECT_EQ(Console_Color_Win32::background(), c.background) << c.text;
    }
}

TEST_F(ConsoleColorTest, TerminalGetsAnsiSequences)
{
    Console_Color_Win32::setAnsiEnabled(true);
    // Each code sends one complete sequence with both colours, and the default pair is sent as the
    // short reset.
    EXPECT_EQ(captured([] { consoleWrite("%Wx%n"); }), "\x1b[0;97;40mx\x1b[0m");
    EXPECT_EQ(captured([] { consoleWrite("%k%1a"); }), "\x1b[0;30;40m\x1b[0;30;41ma");
    // The first sequence has background 41, not 40, because the call above left %1 in force. The
    // order of these checks therefore matters. The numbering differs too: %6 is stored as
    // background 3 but sent as 46.
    EXPECT_EQ(captured([] { consoleWrite("%r%6b"); }), "\x1b[0;31;41m\x1b[0;31;46mb");
    // "%%" sends the current colours again before its percent sign, hence the second reset.
    EXPECT_EQ(captured([] { consoleWrite("%n%%"); }), "\x1b[0m\x1b[0m%");
}

class ReplTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so the types are registered by the time SetUp
    // makes a Krell_REPL.
    static void SetUpTestSuite() { registerLispTypes(); }
    void SetUp() override
    {
        Console_Color_Win32::setAnsiEnabled(false);
        // A new loop for each test, so definitions last from line to line within a test but not
        // into the next one.
        repl = make<Krell_REPL>();
    }
    std::string line(const std::string& text)
    {
        return captured([&] { repl->evaluateLine(text); });
    }
    Ref<Krell_REPL> repl;
};

TEST_F(ReplTest, PrintsTheValueAfterAnArrow)
{
    EXPECT_EQ(line("(+ 1 2)"), "=> 3\n\n");
    EXPECT_EQ(line("\"s\""), "=> \"s\"\n\n");
    // The second expression would report an unbound symbol if it were evaluated. The define itself
    // gives the symbol X as its value.
    EXPECT_EQ(line("(define x 5) (undefined)"), "=> X\n\n"); // only the first expression
    EXPECT_EQ(line("x"), "=> 5\n\n");
    EXPECT_EQ(line(""), "");
    // The line has no line end, so a comment runs into the end of the text.
    EXPECT_EQ(line("   ; nothing"),
              "Syntax error: Syntax Error: Unexpected/Unknown token during parse: //EOF//\n");
}

TEST_F(ReplTest, ReportsTheFourErrorKinds)
{
    // The arrow is written before evaluation starts, so errors raised while evaluating follow it.
    // A syntax error comes from reading, before the arrow, and prints without one.
    EXPECT_EQ(line("(car 5)"), "=> Unexpected type error: Krell_UnexpectedTypeException: Operator "
                               "\"CAR\" expected a type of \"PAIR\", got \"INTEGER\"\n");
    EXPECT_EQ(line("nope"),
              "=> Unbound symbol: Attempted to evaluate symbol \"NOPE\", for which no "
              "binding exists\n");
    EXPECT_EQ(line("(quote)"), "=> Argument error: A list expression was shorter or longer than "
                               "expected\n");
    EXPECT_EQ(line(")"), "Syntax error: Syntax Error\n");
}

// With the defaults every form runs to its end; where the embedder set
// limits, a form stopped by one is reported and the loop goes on.
TEST_F(ReplTest, AFormStoppedByALimitIsReportedAndTheLoopGoesOn)
{
    // The two functions separate the limits. spin calls itself in tail position and uses up steps
    // without piling up frames, while deep leaves a + waiting at every level and so grows the
    // stack.
    line("(define (spin n) (if (= n 0) 'done (spin (- n 1))))");
    line("(define (deep n) (if (= n 0) 0 (+ 1 (deep (- n 1)))))");
    // Each goes past the bounds the interpreter once set itself (100,000
    // steps, 10,000 frames).
    EXPECT_EQ(line("(spin 50000)"), "=> DONE\n\n");
    EXPECT_EQ(line("(deep 12000)"), "=> 12000\n\n");
    // The first number is the step limit, the second the depth limit. spin runs out of its 1000
    // steps before it has 100 frames, and deep reaches 100 frames first.
    repl->getLisp()->setLimits({1000, 100});
    EXPECT_EQ(line("(spin 50000)"), "=> Limit reached: Evaluation stopped: 1000 steps without a "
                                    "pause (the step limit)\n");
    EXPECT_EQ(line("(deep 12000)"),
              "=> Limit reached: Evaluation stopped: the stack reached 100 frames (the depth "
              "limit)\n");
    EXPECT_EQ(line("(+ 1 2)"), "=> 3\n\n");
    // A stopped form must leave no frames behind, or the next line would start on top of them.
    EXPECT_EQ(repl->getLisp()->stackDepth(), 0u);
}

TEST_F(ReplTest, ErrorLabelIsRedThenNormal)
{
    Console_Color_Win32::setAnsiEnabled(true);
    const std::string text = line("(car 5)");
    // Switched off before the check, so a failure message is printed without colour and the static
    // switch does not stay on for tests outside this fixture.
    Console_Color_Win32::setAnsiEnabled(false);
    // Only the beginning is compared: the label in red on black, then the reset, then the start of
    // the plain message.
    EXPECT_EQ(text.rfind("=> \x1b[0;31;40mUnexpected type error: \x1b[0mKrell_Unexpected", 0), 0u)
        << text;
}

// Mend: a failure of a kind the four labels do not name left run() and took
// the session's definitions with it; only the end of the input ends it now.
TEST_F(ReplTest, AnErrorOfAnyKindIsReportedAndTheLoopGoesOn)
{
    // Throws an int, which no handler for std::exception can catch, so the loop needs a catch for
    // everything else.
    repl->addFunction("boom",
                      Krell::MakeBuiltin([](Krell&, const Ref<Krell_Atom>&) -> Ref<Krell_Atom> {
                          throw 7; // not even a std::exception
                      }));
    const kxtest::TempDir scratch;
    const std::string path =
        scratch.write("input.txt", "(define kept 6)\n(suspend)\n(boom)\n(* kept 7)\n");
    // run() reads standard input, so the script file takes its place for this process.
    FILE* saved = std::freopen(path.c_str(), "r", stdin);
    ASSERT_NE(saved, nullptr);
    const std::string text = captured([&] { repl->run(); });
    // Clears the end-of-file mark that run() left on the shared stream.
    std::clearerr(stdin);
    // Every line read has a prompt before it, and the last "> " is the prompt that met the end of
    // the input. The 42 is 6 * 7, so the definition of kept survived both errors.
    EXPECT_EQ(text, "> => KEPT\n\n> => Error: SUSPEND only works in process mode\n"
                    "> => Error: an exception of an unknown kind\n> => 42\n\n> ");
    EXPECT_EQ(repl->getLisp()->stackDepth(), 0u);
}

// Mend: after an error the loop resets the interpreter and the next line is
// evaluated in the global environment, not in the failed call's.
TEST_F(ReplTest, ErrorResetsTheInterpreter)
{
    // When (car 5) fails inside (f 3), the + is still waiting with 3 collected and x is bound in
    // the call's environment. The checks below show that both are gone.
    line("(define (f x) (+ x (car 5)))");
    EXPECT_NE(line("(f 3)").find("Unexpected type error"), std::string::npos);
    EXPECT_EQ(line("4"), "=> 4\n\n"); // not 7: the failed + is gone
    EXPECT_NE(line("x").find("Unbound symbol"), std::string::npos);
    // The global environment is the one without a parent, so this shows that the loop is no longer
    // inside the call.
    EXPECT_EQ(repl->getEnvironment()->getParent(), nullptr);
    EXPECT_EQ(repl->getLisp()->stackDepth(), 0u);
}

TEST_F(ReplTest, CallsKeepTheGlobalEnvironmentCurrent)
{
    // The inner define binds in the call's own environment, so the name is unknown once g has
    // returned.
    line("(define (g) (define inner 1) inner)");
    EXPECT_EQ(line("(g)"), "=> 1\n\n");
    EXPECT_NE(line("inner").find("Unbound symbol"), std::string::npos);
    EXPECT_EQ(repl->getEnvironment()->getParent(), nullptr);
}

TEST_F(ReplTest, AddFunctionBindsAnyAtom)
{
    // Despite its name, addFunction takes a plain integer as well. The name is given in lower case
    // and is still found, although the reader folds what is typed to upper case.
    repl->addFunction("answer", Krell::MakeInt(42));
    EXPECT_EQ(line("answer"), "=> 42\n\n");
}

TEST_F(ReplTest, RunReadsLinesUntilTheEndOfInput)
{
    const kxtest::TempDir scratch;
    // The error is in the middle line, so the DONE after it shows that the loop read on.
    const std::string path = scratch.write("input.txt", "(* 6 7)\n(car 5)\n'done\n");
    FILE* saved = std::freopen(path.c_str(), "r", stdin);
    ASSERT_NE(saved, nullptr);
    const std::string text = captured([&] { repl->run(); });
    std::clearerr(stdin);
    EXPECT_EQ(text,
              "> => 42\n\n> => Unexpected type error: Krell_UnexpectedTypeException: Operator "
              "\"CAR\" expected a type of \"PAIR\", got \"INTEGER\"\n> => DONE\n\n> ");
}

TEST(ReplExitTest, ExitEndsTheProgram)
{
    // This test has no fixture, so it registers the types itself.
    registerLispTypes();
    const kxtest::TempDir scratch;
    const std::string path = scratch.write("exit.txt", "exit\n(+ 1 2)\n");
    // The block runs in a child process, so replacing stdin and exiting do not touch the test
    // program. Code 3 means the file could not be opened and 4 that run() returned; both fail the
    // check for 0, which "exit" must give before the second line is read.
    EXPECT_EXIT(
        {
            Krell_REPL repl;
            if (!std::freopen(path.c_str(), "r", stdin))
                std::_Exit(3);
            repl.run();
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace vt::test
