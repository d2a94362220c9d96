// The interpreter's limits: an evaluation that never ends stops at the step
// limit, a recursion without end at the depth limit, evaluations run inside
// one another's steps at the nesting limit; each stops only the evaluation
// that reached it, and the interpreter goes on.
#include "lisp/Process.h"

#include "KrellTestSupport.h"
#include "platform/Time.h"
#include "support/TickingClock.h"

#include <string>

namespace vt::test {

namespace {

std::string stepLimitText()
{
    return "Evaluation stopped: " + std::to_string(Krell::kStepLimit) +
           " steps without a pause (the step limit)";
}

std::string depthLimitText()
{
    return "Evaluation stopped: the stack reached " + std::to_string(Krell::kDepthLimit) +
           " frames (the depth limit)";
}

/// (guarded 'expr): evaluates expr inside this step; :STOPPED when a limit
/// stopped it, as a script handler fired by a script function is skipped.
class Guarded : public Krell_Callable
{
    VT_CLASS(Guarded, Krell_Callable)
public:
    Ref<Krell_Atom> call(Krell& k, const Ref<Krell_Atom>& args) override
    {
        try {
            return k.evaluateExpression(Ref<Krell_Atom>(args->getCar()), nullptr);
        } catch (const Krell_LimitException&) {
            return k.makeSymbol(":STOPPED");
        }
    }
};

/// (nest): evaluates (nest) inside this step, without end.
class Nest : public Krell_Callable
{
    VT_CLASS(Nest, Krell_Callable)
public:
    Ref<Krell_Atom> call(Krell& k, const Ref<Krell_Atom>&) override
    {
        ++calls;
        return k.evaluateExpression(k.parseExpression("(nest)"), nullptr);
    }
    int calls = 0;
};

} // namespace

class LimitTest : public KrellTest
{
protected:
    void SetUp() override
    {
        KrellTest::SetUp();
        eval("(define (spin) (spin))");
        eval("(define (count-down n) (if (= n 0) 'done (count-down (- n 1))))");
        eval("(define (deep n) (if (= n 0) 0 (+ 1 (deep (- n 1)))))");
    }
    void TearDown() override { setClock(nullptr); }

    /// The text of the limit that stops the evaluation in the global
    /// environment, or "" when it completes.
    std::string stoppedBy(const std::string& source)
    {
        try {
            lisp->evaluateExpression(lisp->parseExpression(source), global);
            return "";
        } catch (const Krell_LimitException& e) {
            return e.what();
        }
    }

    Ref<Krell_Process> start(const std::string& source)
    {
        Ref<Krell_Process> p = lisp->createProcess(lisp->parseExpression(source), global);
        p->startProcess();
        return p;
    }
};

TEST_F(LimitTest, AnEvaluationStopsAtALimitAndLeavesTheInterpreterAsItWas)
{
    const struct
    {
        const char* source;
        std::string stopped;
    } cases[] = {
        {"(spin)", stepLimitText()},
        {"(deep 10000000)", depthLimitText()},
        // Below the limits: two steps an iteration, a frame a level.
        {"(count-down 40000)", ""},
        {"(deep 9000)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        lisp->setEnvironment(global);
        EXPECT_EQ(stoppedBy(c.source), c.stopped);
        EXPECT_EQ(lisp->stackDepth(), 0u);
        if (!c.stopped.empty()) {
            EXPECT_EQ(lisp->getEnvironment(), global.get()) << "the environment is put back";
        }
        EXPECT_EQ(eval("(+ 1 2)"), "3") << "the next evaluation starts afresh";
    }
}

TEST_F(LimitTest, ALimitInANestedEvaluationStopsOnlyThatOne)
{
    lisp->addFunction("guarded", make<Guarded>());
    EXPECT_EQ(eval("(list 1 (guarded '(spin)) (guarded '(deep 10000000)) (guarded '(+ 2 2)) 5)"),
              "(1 :STOPPED :STOPPED 4 5)");
}

TEST_F(LimitTest, EvaluationsNestedTooDeepStopAtTheNestingLimit)
{
    Ref<Nest> nest = make<Nest>();
    lisp->addFunction("nest", nest);
    EXPECT_EQ(outcome("(nest)"), "!LimitException: Evaluation stopped: evaluations nested " +
                                     std::to_string(Krell::kNestingLimit) +
                                     " deep (the nesting limit)");
    EXPECT_EQ(nest->calls, Krell::kNestingLimit);
    EXPECT_EQ(lisp->stackDepth(), 0u);
    EXPECT_EQ(eval("(+ 1 2)"), "3");
}

TEST_F(LimitTest, AProcessThatNeverPausesStopsAtTheStepLimitWhateverTheClock)
{
    // A clock that stands still never spends a budget.
    FakeClock still;
    setClock(&still);
    Ref<Krell_Process> p = start("(spin)");
    try {
        p->execute(16);
        FAIL() << "the slice did not end";
    } catch (const Krell_LimitException& e) {
        EXPECT_EQ(e.what(), stepLimitText());
    }
    EXPECT_THROW(p->execute(16), Krell_LimitException) << "no step more";

    // On a clock that moves, the steps add up over the slices.
    kxtest::TickingClock ticking;
    setClock(&ticking);
    Ref<Krell_Process> q = start("(spin)");
    int slices = 0;
    EXPECT_THROW(
        for (;;) {
            q->execute(50);
            ++slices;
        },
        Krell_LimitException);
    EXPECT_GT(slices, 100);
}

TEST_F(LimitTest, APauseStartsAProcessCountAgain)
{
    FakeClock still;
    setClock(&still);
    // Each half takes about 70,000 steps; together they would pass the limit.
    Ref<Krell_Process> p = start("(progn (count-down 35000) (suspend) (count-down 35000))");
    p->execute(16);
    ASSERT_FALSE(p->isRunning()) << "suspended";
    p->resume();
    p->execute(16);
    EXPECT_TRUE(p->isFinished());
    EXPECT_EQ(Krell::expressionToString(p->getResult().get()), "DONE");
}

} // namespace vt::test
