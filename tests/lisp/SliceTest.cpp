// Process slices step by step: a built-in that takes time (here one that
// moves the fake clock) ends its step, so the budget is tested before the
// next form; APPLY runs on the evaluator's stack, in steps.
#include "lisp/Process.h"

#include "KrellTestSupport.h"
#include "platform/Time.h"
#include "support/TickingClock.h"

#include <string>
#include <vector>

namespace vt::test {

namespace {

FakeClock* g_clock = nullptr;
std::vector<std::string>* g_notes = nullptr;

/// (tick ms): moves the fake clock on, as a slow script function would.
class Tick : public Krell_Callable
{
    VT_CLASS(Tick, Krell_Callable)
public:
    Ref<Krell_Atom> call(Krell&, const Ref<Krell_Atom>& args) override
    {
        g_clock->advance(uint64_t(args->getCar()->value_number));
        return Krell::makeNil();
    }
};

/// (note x): records the printed argument.
class Note : public Krell_Callable
{
    VT_CLASS(Note, Krell_Callable)
public:
    Ref<Krell_Atom> call(Krell&, const Ref<Krell_Atom>& args) override
    {
        g_notes->push_back(Krell::expressionToString(args->getCar()));
        return Krell::makeNil();
    }
};

std::string joined(const std::vector<std::string>& notes)
{
    std::string s;
    for (const std::string& n : notes)
        s += (s.empty() ? "" : " ") + n;
    return s;
}

} // namespace

class SliceTest : public KrellTest
{
protected:
    void SetUp() override
    {
        KrellTest::SetUp();
        setClock(&clock);
        g_clock = &clock;
        g_notes = &notes;
        lisp->addFunction("tick", make<Tick>());
        lisp->addFunction("note", make<Note>());
    }
    void TearDown() override
    {
        setClock(nullptr);
        g_clock = nullptr;
        g_notes = nullptr;
    }

    Ref<Krell_Process> start(const std::string& source)
    {
        Ref<Krell_Process> p = lisp->createProcess(lisp->parseExpression(source), global);
        p->startProcess();
        return p;
    }

    /// The notes after each of `slices` calls of execute(budget).
    std::vector<std::string> run(const std::string& source, double budget, int slices)
    {
        Ref<Krell_Process> p = start(source);
        std::vector<std::string> after;
        for (int i = 0; i < slices; ++i) {
            p->execute(budget);
            after.push_back(joined(notes));
        }
        return after;
    }

    FakeClock clock{5000};
    std::vector<std::string> notes;
};

TEST_F(SliceTest, TheBudgetIsTestedAfterEveryCallThatTookTime)
{
    const std::string body = "(progn (note 'a) (tick 5) (note 'b) (tick 5) (note 'c))";
    struct Case
    {
        double budget;
        std::vector<std::string> afterEachSlice;
    } cases[] = {
        {0, {"", ""}},                        // no budget, no step
        {3, {"A", "A B", "A B C"}},           // below a call's time: one call a slice
        {5, {"A", "A B", "A B C"}},           // equal: the slice is over
        {6, {"A B", "A B C", "A B C"}},       // room for a second call
        {1000, {"A B C", "A B C"}},           // far above: all at once
    };
    for (const Case& c : cases) {
        notes.clear();
        EXPECT_EQ(run(body, c.budget, int(c.afterEachSlice.size())), c.afterEachSlice)
            << "budget " << c.budget;
    }
}

TEST_F(SliceTest, OneSlowCallOverrunsItsSliceAndTheRestWaits)
{
    EXPECT_EQ(run("(progn (tick 100) (note 'a) (note 'b))", 1, 2),
              (std::vector<std::string>{"", "A B"}));
    // The same through a closure's body and an argument list.
    notes.clear();
    eval("(define (slow x) (tick 40) x)");
    EXPECT_EQ(run("(note (list (slow 1) (slow 2)))", 16, 3),
              (std::vector<std::string>{"", "", "(1 2)"}));
}

TEST_F(SliceTest, PauseAndSleepFromOutsideHoldTheNextForm)
{
    Ref<Krell_Process> p = start("(progn (note 'a) (tick 5) (note 'b) (tick 5) (note 'c))");
    p->execute(5);
    EXPECT_EQ(joined(notes), "A");
    p->pause();
    p->execute(100);
    EXPECT_EQ(joined(notes), "A");
    p->resume();
    p->sleepFor(50);
    p->execute(100);
    EXPECT_EQ(joined(notes), "A") << "asleep until the clock moves 50 ms";
    clock.advance(50);
    p->execute(5);
    EXPECT_EQ(joined(notes), "A B");
}

TEST_F(SliceTest, AnEndlessLoopThroughApplyGivesTheSliceBack)
{
    kxtest::TickingClock ticking;
    setClock(&ticking);
    eval("(define (g) (apply g nil))");
    Ref<Krell_Process> p = start("(g)");
    for (int i = 0; i < 3; ++i) {
        p->execute(10);
        EXPECT_FALSE(p->isFinished());
    }
    EXPECT_LT(p->stackDepth(), 4u) << "APPLY in tail position grows no stack";
}

TEST_F(SliceTest, ApplyBodiesRunInSteps)
{
    eval("(define (two) (note 'x) (tick 5) (note 'y) 'done)");
    Ref<Krell_Process> p = start("(apply two nil)");
    p->execute(5);
    EXPECT_EQ(joined(notes), "X");
    p->execute(5);
    EXPECT_TRUE(p->isFinished());
    EXPECT_EQ(joined(notes), "X Y");
    EXPECT_EQ(Krell::expressionToString(p->getResult().get()), "DONE");
}

// APPLY keeps what it gives for a body that finishes: its own environment
// (no caller bindings), its value, and its prints.
TEST_F(SliceTest, ApplyKeepsItsValueAndScope)
{
    eval("(define y 1) (define (get-y) y) (define (call-with-y y) (apply get-y nil))");
    EXPECT_EQ(eval("(call-with-y 7)"), "1") << "APPLY binds in the closure's own environment";
    EXPECT_EQ(eval("(apply + '(1 2))"), "3");
    EXPECT_EQ(eval("(apply apply (list + '(4 5)))"), "9");
    EXPECT_EQ(output("(apply (lambda (a) a) '(1))"),
              "Starting ---\nargNames : (A)\nargs     : (1)\nLooping ---\n");
    EXPECT_EQ(outcome("(apply 5 nil)").substr(0, 24), "!UnexpectedTypeException");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(outcome("(apply (lambda (a) a) nil)").substr(0, 18), "!ArgumentException");
    ::testing::internal::GetCapturedStdout();
}

} // namespace vt::test
