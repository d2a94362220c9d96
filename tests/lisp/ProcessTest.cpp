// Processes: slices under a time budget, pause and resume, sleep, SUSPEND.
#include "lisp/Process.h"

#include "KrellTestSupport.h"
#include "platform/Time.h"
#include "support/TickingClock.h"

namespace vt::test {

// Drives processes by hand, slice by slice, against a clock the tests control. A test parses
// source into a process, starts it, calls execute with a time budget and checks how far the
// program got. Sleeping, pausing and SUSPEND end a slice early; a later execute goes on once the
// clock has reached the wake time or resume was called. Programs share the fixture's global
// environment, so functions defined there beforehand are visible to them. The last group evaluates
// further expressions while a process is in the middle of its own.
class ProcessTest : public KrellTest
{
protected:
    void SetUp() override
    {
        KrellTest::SetUp();
        // This clock moves only when a test advances it, so a budget of 16 does not run out by
        // itself and a slice ends for the reason under test.
        setClock(&clock);
    }
    // The installed clock is a member of the fixture, so it has to be uninstalled before the
    // fixture is destroyed.
    void TearDown() override { setClock(nullptr); }

    // Returns the process unstarted: execute does nothing with it until startProcess is called.
    Ref<Krell_Process> spawn(const std::string& source)
    {
        return lisp->createProcess(lisp->parseExpression(source), global);
    }

    FakeClock clock{5000};
};

TEST_F(ProcessTest, NewProcessWaitsForStart)
{
    Ref<Krell_Process> p = spawn("42");
    EXPECT_FALSE(p->isRunning());
    EXPECT_FALSE(p->isFinished());
    EXPECT_FALSE(p->isSleeping());
    // -1 means it has never slept; after a sleep has ended the value is 0 instead.
    EXPECT_EQ(p->getSleepUntil(), -1);
    EXPECT_EQ(p->execute(16), 0);
    EXPECT_FALSE(p->isFinished());

    p->startProcess();
    EXPECT_EQ(p->execute(0), 0); // no budget, no step
    EXPECT_FALSE(p->isFinished());
    p->execute(16);
    EXPECT_TRUE(p->isFinished());
    // Finishing does not clear the running flag, so a caller has to ask isFinished to learn that a
    // process is done.
    EXPECT_TRUE(p->isRunning());
    EXPECT_EQ(p->getResult()->value_number, 42);
}

TEST_F(ProcessTest, IdsComeFromOneCounter)
{
    Ref<Krell_Process> a = spawn("1");
    // A process without a parent interpreter draws from the same counter. Ids are compared with
    // that of the first process, so it does not matter how many were made earlier.
    Ref<Krell_Process> b = Krell_Process::SpawnProcess(nullptr);
    Ref<Krell_Process> c = spawn("1");
    EXPECT_EQ(b->getPID(), a->getPID() + 1);
    EXPECT_EQ(c->getPID(), a->getPID() + 2);
}

TEST_F(ProcessTest, SpawnedProcessEvaluatesInAChildEnvironment)
{
    Ref<Krell_Process> p = Krell_Process::SpawnProcess(lisp.get());
    EXPECT_EQ(p->getEnvironment()->getParent(), lisp->getEnvironment());
    EXPECT_EQ(p->getSymbolTable(), lisp->getSymbolTable());
    // With the symbol table shared, a name gives the same symbol in both interpreters, and the
    // case of its letters does not count.
    EXPECT_EQ(p->makeSymbol("if"), lisp->makeSymbol("IF"));

    // Given no environment, the process evaluates in its own, so the define stays there: the
    // process finds 7 while the parent interpreter finds no binding.
    Ref<Krell_Process> q = lisp->createProcess(lisp->parseExpression("(define secret 7)"), nullptr);
    q->startProcess();
    q->execute(16);
    ASSERT_TRUE(q->isFinished());
    EXPECT_EQ(q->evaluateExpression(q->parseExpression("secret"), nullptr)->value_number, 7);
    EXPECT_EQ(outcome("secret"),
              "!UnboundSymbolException: Attempted to evaluate symbol \"SECRET\", for which no "
              "binding exists");
}

TEST_F(ProcessTest, BudgetEndsTheSlice)
{
    // The fixture's clock stands still and would never use up a budget, so one that moves during
    // the slice replaces it.
    kxtest::TickingClock ticking;
    setClock(&ticking);
    eval("(define (spin i) (if (= i 0) 'done (spin (- i 1))))");
    Ref<Krell_Process> p = spawn("(spin 5000)");
    p->startProcess();
    p->execute(10);
    EXPECT_FALSE(p->isFinished()); // about ten steps fit
    int slices = 1;
    // The cap ends the test if slices stop making progress.
    while (!p->isFinished() && slices < 100000) {
        p->execute(10);
        ++slices;
    }
    EXPECT_TRUE(p->isFinished());
    // A loose lower bound: 5000 rounds at even one step each, with about ten steps a slice,
    // already need some 500 slices.
    EXPECT_GT(slices, 100);
    EXPECT_EQ(p->getResult()->value_symbol, "DONE");
}

TEST_F(ProcessTest, PauseAndResume)
{
    eval("(define (spin i) (if (= i 0) 'done (spin (- i 1))))");
    Ref<Krell_Process> p = spawn("(spin 10)");
    p->startProcess();
    // Pausing before the first slice shows that the flag is checked before any step is taken.
    p->pause();
    p->execute(16);
    EXPECT_FALSE(p->isFinished());
    EXPECT_FALSE(p->isRunning());
    p->resume();
    p->execute(16);
    EXPECT_TRUE(p->isFinished());
}

TEST_F(ProcessTest, SleepWaitsForTheWakeTime)
{
    Ref<Krell_Process> p = spawn("(progn 1 2 3)");
    p->startProcess();
    // The return value is the wake time: 5000 on the clock plus 500.
    EXPECT_EQ(p->sleepFor(500), 5500);
    EXPECT_TRUE(p->isSleeping());
    p->execute(16);
    EXPECT_TRUE(p->isSleeping());
    // At 5499 the process is one short of its wake time and must stay asleep; at 5500 exactly it
    // wakes.
    clock.advance(499);
    p->execute(16);
    EXPECT_FALSE(p->isFinished());
    clock.advance(1);
    p->execute(16); // wakes and runs in the same call
    EXPECT_FALSE(p->isSleeping());
    EXPECT_EQ(p->getSleepUntil(), 0);
    EXPECT_TRUE(p->isFinished());
}

TEST_F(ProcessTest, SleepingFromInsideAStepStopsBeforeTheNextStep)
{
    struct SleepFunction : Krell_Callable
    {
        Ref<Krell_Atom> call(Krell& k, const Ref<Krell_Atom>& args) override
        {
            // The cast relies on the calling interpreter being a process, which holds for the
            // spawned program below. Do not call this function from a plain interpreter.
            static_cast<Krell_Process&>(k).sleepFor(int(args->getCar()->value_number));
            return Krell::makeNil();
        }
    };
    lisp->addFunction("nap", make<SleepFunction>());
    ::testing::internal::CaptureStdout();
    Ref<Krell_Process> p =
        spawn("(progn (print \"a\") (nap 100) (print \"b\") (nap 100) (print \"c\"))");
    p->startProcess();
    p->execute(16);
    // Output is captured slice by slice to show where each one stopped. The first nap, at 5000,
    // lasts until 5100; the second starts at 5100 and lasts until 5200.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a\n");
    ::testing::internal::CaptureStdout();
    clock.advance(100);
    p->execute(16);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "b\n");
    ::testing::internal::CaptureStdout();
    clock.advance(100);
    p->execute(16);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "c\n");
    EXPECT_TRUE(p->isFinished());
}

TEST_F(ProcessTest, PausingBuiltinStopsBeforeACallThatFollows)
{
    // The call of print after the pause belongs to a later step.
    struct PauseFunction : Krell_Callable
    {
        Ref<Krell_Atom> call(Krell& k, const Ref<Krell_Atom>&) override
        {
            // The pause takes effect after this step, so the returned string has to be kept as the
            // pending argument of print until the process is resumed.
            static_cast<Krell_Process&>(k).pause();
            return Krell::MakeString("x");
        }
    };
    lisp->addFunction("hold", make<PauseFunction>());
    ::testing::internal::CaptureStdout();
    Ref<Krell_Process> p = spawn("(print (hold))");
    p->startProcess();
    p->execute(16);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(p->isFinished());
    ::testing::internal::CaptureStdout();
    p->resume();
    p->execute(16);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "x\n");
    EXPECT_TRUE(p->isFinished());
}

TEST_F(ProcessTest, SuspendStopsAndResumeContinuesWithTheNextForm)
{
    ::testing::internal::CaptureStdout();
    Ref<Krell_Process> p = spawn("(progn (print 1) (suspend) (print 2) 'end)");
    p->startProcess();
    p->execute(16);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "1\n");
    // SUSPEND clears the running flag as pause does, which is why the next execute prints nothing
    // until resume is called.
    EXPECT_FALSE(p->isRunning());
    EXPECT_FALSE(p->isFinished());
    ::testing::internal::CaptureStdout();
    p->execute(16);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ::testing::internal::CaptureStdout();
    p->resume();
    p->execute(16);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "2\n");
    EXPECT_EQ(p->getResult()->value_symbol, "END");
}

TEST_F(ProcessTest, SuspendInAClosureBodyContinuesThatBody)
{
    eval("(define (step-twice) (suspend) 'second)");
    // Two things must survive the suspension: the already evaluated FIRST, waiting as an argument
    // of list, and the place in the closure's body after the suspend.
    Ref<Krell_Process> p = spawn("(list 'first (step-twice))");
    p->startProcess();
    p->execute(16);
    EXPECT_FALSE(p->isFinished());
    p->resume();
    p->execute(16);
    EXPECT_EQ(Krell::expressionToString(p->getResult().get()), "(FIRST SECOND)");
}

// Mend: SUSPEND as the last form of a body, as an argument, or as the whole
// expression stops the process with the value NIL (it used to read a frame
// that is not there).
TEST_F(ProcessTest, SuspendWithoutAFollowingFormGivesNil)
{
    eval("(define (last-form) 1 (suspend))");
    const EvalCase cases[] = {
        {"(suspend)", "NIL"},
        {"(progn 1 (suspend))", "NIL"},
        {"(list 1 (suspend) 3)", "(1 NIL 3)"},
        {"(list (last-form) 2)", "(NIL 2)"},
        {"(when t (suspend))", "NIL"},
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.source);
        Ref<Krell_Process> p = spawn(c.source);
        p->startProcess();
        p->execute(16);
        // Checked after the first slice, so a case cannot pass without having really stopped.
        EXPECT_FALSE(p->isRunning());
        // Tolerates a process that has already finished on suspending as well as one that needs a
        // resume. Each case suspends once, so three rounds are ample, and the limit keeps a stuck
        // process from hanging the test.
        for (int i = 0; i < 3 && !p->isFinished(); ++i) {
            p->resume();
            p->execute(16);
        }
        ASSERT_TRUE(p->isFinished());
        EXPECT_EQ(Krell::expressionToString(p->getResult().get()), c.expected);
    }
}

TEST_F(ProcessTest, FailingStepKeepsTheProcessState)
{
    Ref<Krell_Process> p = spawn("(progn 1 (car 5) 2)");
    p->startProcess();
    EXPECT_THROW(p->execute(16), Krell_UnexpectedTypeException);
    // The exception passes out of execute without ending or pausing the process; what happens to
    // it next is up to the caller.
    EXPECT_TRUE(p->isRunning());
    EXPECT_FALSE(p->isFinished());
    EXPECT_EQ(p->stackDepth(), 1u); // the PROGN body
}

TEST_F(ProcessTest, ScriptEngineStyleUse)
{
    // %pid% bound in the process's own environment, as the script engine does.
    Ref<Krell_Process> p = spawn("%pid%");
    // The binding has to be in place before the first slice, which looks the symbol up. The
    // process makes the symbol itself, so the key matches the one in its parsed source.
    Krell::setEnvironmentValue(*p->getEnvironment(), p->makeSymbol("%pid%").get(),
                               Krell::MakeInt(p->getPID()));
    p->startProcess();
    p->execute(16);
    EXPECT_EQ(p->getResult()->value_number, p->getPID());
}

// Mend: an evaluation started from inside a step (APPLY, a script function,
// an event handler) or on a process between slices sets the running
// evaluation aside and restores it afterwards, instead of finishing the outer
// program inside the inner call.
class NestedEvaluationTest : public ProcessTest
{
protected:
    /// A script function that evaluates a text with the calling interpreter.
    struct Nested : Krell_Callable
    {
        // While this is null, the evaluation uses the interpreter's own environment.
        Ref<Krell_Environment> env;
        Ref<Krell_Atom> call(Krell& k, const Ref<Krell_Atom>& args) override
        {
            // This re-enters the interpreter whose step is still in progress. A string atom keeps
            // its text in value_symbol, so the argument "(+ 1 2)" is parsed into an expression
            // here.
            return k.evaluateExpression(k.parseExpression(args->getCar()->value_symbol), env);
        }
    };

    void SetUp() override
    {
        // The base set-up must come first, since it provides the interpreter that the function is
        // added to.
        ProcessTest::SetUp();
        nested = make<Nested>();
        lisp->addFunction("nested", nested);
    }

    // Refers to the same object that was registered, so a test can change its environment
    // afterwards and the script function sees it.
    Ref<Nested> nested;
};

TEST_F(NestedEvaluationTest, EvaluationFromInsideAStep)
{
    EXPECT_EQ(eval("(list (nested \"(+ 1 2)\") 5)"), "(3 5)");

    Ref<Krell_Process> p = spawn("(progn (nested \"(+ 1 2)\") (suspend) 'done)");
    p->startProcess();
    p->execute(16);
    // The inner expression has run to its end by now, which must not count as the end of the
    // process.
    EXPECT_FALSE(p->isFinished());
    EXPECT_EQ(p->getResult().get(), Krell::nil()); // SUSPEND's value, not the outer program's end
    p->resume();
    p->execute(16);
    ASSERT_TRUE(p->isFinished());
    EXPECT_EQ(p->getResult()->value_symbol, "DONE");
}

TEST_F(NestedEvaluationTest, ApplyInsideAProcess)
{
    ::testing::internal::CaptureStdout();
    // The inner evaluation gives 4 * 2 = 8 before the suspend, and that 8 must wait as the first
    // argument of list until the second slice. Standard output is captured here but not compared.
    Ref<Krell_Process> p =
        spawn("(list (apply (lambda (x) (* x 2)) '(4)) (progn (suspend) 'after))");
    p->startProcess();
    p->execute(16);
    EXPECT_FALSE(p->isFinished());
    p->resume();
    p->execute(16);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(p->isFinished());
    EXPECT_EQ(Krell::expressionToString(p->getResult().get()), "(8 AFTER)");
}

TEST_F(NestedEvaluationTest, EvaluationOnAPausedProcess)
{
    Ref<Krell_Process> p = spawn("(list (suspend) 'resumed)");
    p->startProcess();
    p->execute(16);
    ASSERT_FALSE(p->isFinished());
    ASSERT_EQ(p->stackDepth(), 1u); // the pending call of list
    // Together with the stack depth above, this is the state the evaluation in between has to put
    // back; the final result then shows that the pending call of list still works.
    Krell_Environment* before = p->getEnvironment();
    EXPECT_EQ(p->evaluateExpression(p->parseExpression("(+ 2 2)"), nullptr)->value_number, 4);
    EXPECT_FALSE(p->isFinished());
    EXPECT_EQ(p->getEnvironment(), before);
    EXPECT_EQ(p->stackDepth(), 1u);
    p->resume();
    p->execute(16);
    ASSERT_TRUE(p->isFinished());
    EXPECT_EQ(Krell::expressionToString(p->getResult().get()), "(NIL RESUMED)");
}

TEST_F(NestedEvaluationTest, EnvironmentIsPutBack)
{
    nested->env = Krell_Environment::Create(global);
    // Reading v after the nested call gives 7 only if f's environment is current again. INNER is
    // what the define itself returns.
    EXPECT_EQ(eval("(define (f v) (list (nested \"(define inner 1)\") v)) (f 7)"), "(INNER 7)");
    // The define landed in the environment handed to the inner evaluation, and its parent, the
    // global one, stayed without the binding.
    EXPECT_NE(nested->env->findHere(lisp->makeSymbol("inner")->nameKey()), nullptr);
    EXPECT_EQ(global->lookup(lisp->makeSymbol("inner")->nameKey()), nullptr);

    // A failing inner evaluation leaves the outer one as it was, too.
    nested->env = nullptr;
    EXPECT_EQ(outcome("(list 1 (nested \"(car 5)\"))").rfind("!UnexpectedTypeException", 0), 0u);
    EXPECT_EQ(lisp->stackDepth(), 1u); // the pending call of list, nothing of the inner one
}

} // namespace vt::test
