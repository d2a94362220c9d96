// Legitimate programs run to their end with the interpreter's defaults.
// Limits are the embedder's: a watchdog on evaluations to completion (steps
// and time) and a depth limit, set per interpreter and taken by the
// processes it spawns. The watchdog is the outermost evaluation's, shared by
// all it sets off, printing included; a limit reached anywhere under it
// stops the whole, and the interpreter goes on. The nesting limit guards the
// C++ stack whatever the settings. A process is never stopped for running
// long: each slice ends by its budget, on a clock that stands still too.
#include "lisp/Process.h"
#include "lisp/Watchdog.h"

#include "KrellTestSupport.h"
#include "platform/Sanitizer.h"
#include "platform/System.h"
#include "platform/Time.h"
#include "support/TickingClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace vt::test {

namespace {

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

/// The sanitizer build checks the long programs at a tenth of their size.
constexpr int kShrink = KX_ADDRESS_SANITIZER ? 10 : 1;

/// Small limits, so that a runaway stops at once.
const Krell::Limits kSmall{10000, 500};

} // namespace

class LimitTest : public KrellTest
{
protected:
    void SetUp() override
    {
        KrellTest::SetUp();
        define(*lisp);
    }
    void TearDown() override { setClock(nullptr); }

    static void define(Krell& k)
    {
        for (const char* source : {
                 "(define (spin) (spin))",
                 "(define (count-down n acc) (if (= n 0) acc (count-down (- n 1) (+ acc 1))))",
                 "(define (deep n) (if (= n 0) 0 (+ 1 (deep (- n 1)))))",
                 "(define (upto n) (if (= n 0) nil (cons n (upto (- n 1)))))",
                 "(define (iota n acc) (if (= n 0) acc (iota (- n 1) (cons n acc))))",
                 "(define (fib n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))",
             })
            k.evaluateIn(k.parseExpression(source), Ref<Krell_Environment>(k.getEnvironment()));
    }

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

// The sanitizer build runs the interpreter some seventy times slower: it
// checks the same programs at a tenth of their size (still far past what
// the interpreter's old limits let run); the optimised build runs them whole.
TEST_F(LimitTest, TheDefaultsRunLegitimateProgramsToTheirEnd)
{
    EXPECT_EQ(lisp->getLimits().steps, 0u) << "no watchdog";
    EXPECT_GE(lisp->getLimits().depth, 1000000u);
    const int rounds = 1000000 / kShrink, deep = 100000 / kShrink, mapped = 6000 / kShrink;
    const int fib = kShrink > 1 ? 20 : 25;
    const auto text = [](auto... parts) { return (std::string() + ... + std::string(parts)); };
    const std::string n = std::to_string(deep);
    const struct
    {
        std::string source;
        std::string expected;
    } cases[] = {
        {text("(count-down ", std::to_string(rounds), " 0)"), std::to_string(rounds)}, // tail loop
        {text("(nth ", std::to_string(deep - 1), " (upto ", n, "))"), "1"}, // built by recursion
        {text("(length (iota ", n, " nil))"), n}, // the library's recursive length
        {text("(nth ", std::to_string(deep - 1), " (mapcar (lambda (x) (* x 2)) (iota ", n,
              " nil)))"),
         std::to_string(2 * deep)},
        // map's APPLY writes the rest of the list twice a call, cut to a
        // diagnostic line's length: some 50 MB at 6,000.
        {text("(nth ", std::to_string(mapped - 1), " (map (lambda (x) (* x 2)) (iota ",
              std::to_string(mapped), " nil)))"),
         std::to_string(2 * mapped)},
        {text("(fib ", std::to_string(fib), ")"), kShrink > 1 ? "6765" : "75025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        std::string got;
        {
            vt::DiscardedOutput quiet;
            got = outcome(c.source);
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(lisp->stackDepth(), 0u);
        lisp->reset();
    }
}

TEST_F(LimitTest, AProcessComputesAMillionStepsWithoutAPauseOverItsSlices)
{
    kxtest::TickingClock clock(10); // a step's reading takes 10 us
    setClock(&clock);
    const int rounds = 400000 / kShrink; // three steps a round
    Ref<Krell_Process> p = start("(count-down " + std::to_string(rounds) + " 0)");
    int slices = 0;
    while (!p->isFinished() && slices < 100000) {
        p->execute(4);
        ++slices;
    }
    ASSERT_TRUE(p->isFinished());
    EXPECT_EQ(Krell::expressionToString(p->getResult().get()), std::to_string(rounds));
    EXPECT_GE(p->stepsWithoutPause(), uint64_t(1000000 / kShrink));
    EXPECT_GT(slices, 100 / kShrink);
}

TEST_F(LimitTest, TheEmbeddersLimitsStopARunawayAndLeaveTheInterpreterAsItWas)
{
    lisp->setLimits(kSmall);
    const struct
    {
        const char* source;
        std::string stopped;
    } cases[] = {
        {"(spin)", stepLimitText(kSmall.steps)},
        {"(deep 10000000)", depthLimitText(kSmall.depth)},
        // Below the limits: two steps an iteration, a frame a level.
        {"(count-down 4000 0)", ""},
        {"(deep 450)", ""},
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

    // Only there: an interpreter beside it keeps the defaults.
    Ref<Krell> other = make<Krell>();
    other->initializeEnvironment();
    define(*other);
    EXPECT_EQ(Krell::expressionToString(
                  other
                      ->evaluateIn(other->parseExpression("(+ (deep 5000) (count-down 40000 0))"),
                                   nullptr)
                      .get()),
              "45000");
}

TEST_F(LimitTest, ProcessesTakeTheDepthLimitButNeverTheWatchdog)
{
    FakeClock still;
    setClock(&still);
    lisp->setLimits(kSmall);
    Ref<Krell_Process> deep = start("(deep 10000000)");
    try {
        deep->execute(16);
        FAIL() << "the recursion went on";
    } catch (const Krell_LimitException& e) {
        EXPECT_EQ(e.what(), depthLimitText(kSmall.depth));
    }
    Ref<Krell_Process> endless = start("(spin)");
    for (int i = 0; i < 10000 && endless->stepsWithoutPause() <= 3 * kSmall.steps; ++i)
        EXPECT_NO_THROW(endless->execute(1));
    EXPECT_GT(endless->stepsWithoutPause(), 3 * kSmall.steps);
    EXPECT_TRUE(endless->isRunning());
    EXPECT_FALSE(endless->isFinished());
}

// One watchdog for the outermost evaluation and all it sets off: nested
// evaluations that each stay within the limits stop once together they pass
// them, and a limit reached in one stops the outer too, although the nested
// call caught it (the watchdog stays tripped).
TEST_F(LimitTest, NestedEvaluationsShareTheOutermostWatchdog)
{
    lisp->setLimits(kSmall);
    lisp->addFunction("guarded", make<Guarded>());
    const std::string steps = stepLimitText(kSmall.steps);
    const struct
    {
        const char* source;
        std::string stopped;
    } cases[] = {
        // About 6,000 steps each, 10,000 allowed.
        {"(guarded '(count-down 3000 0))", ""},
        {"(list (guarded '(count-down 3000 0)) (guarded '(count-down 3000 0)))", steps},
        {"(list (count-down 3000 0) (guarded '(count-down 3000 0)))", steps},
        {"(list 1 (guarded '(spin)) 'after)", steps},
        {"(list 1 (guarded '(deep 10000000)) 'after)", depthLimitText(kSmall.depth)},
        {"(list (guarded '(guarded '(spin))) 'after)", steps},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(stoppedBy(c.source), c.stopped);
        EXPECT_EQ(lisp->stackDepth(), 0u);
        EXPECT_FALSE(Krell_Watchdog::underWay());
    }
    // Each evaluation begins afresh, whatever the one before took.
    EXPECT_EQ(eval("(count-down 4000 0)"), "4000");

    // Without a watchdog a nested stop is the caller's to catch.
    lisp->setLimits({0, kSmall.depth});
    EXPECT_EQ(eval("(list 1 (guarded '(deep 10000000)) (guarded '(+ 2 2)))"), "(1 :STOPPED 4)");
}

// Slow steps (a built-in that takes 100 ms of the clock) are stopped by
// time long before their count; on a clock that stands still the count
// still holds.
TEST_F(LimitTest, TheWatchdogBoundsTimeWhateverEachStepCosts)
{
    FakeClock fake;
    setClock(&fake);
    lisp->addFunction("slow", make<Krell_Builtin>([](Krell&, const Ref<Krell_Atom>&) {
                          static_cast<FakeClock&>(clock()).advance(100);
                          return Krell::makeNil();
                      }));
    eval("(define (crawl) (slow) (crawl))");
    lisp->setLimits({kSmall.steps, kSmall.depth, 1000});
    EXPECT_EQ(stoppedBy("(crawl)"), "Evaluation stopped: 1000 ms without a pause (the time limit)");
    const uint64_t stoppedAt = fake.millis();
    EXPECT_GE(stoppedAt, 1000u + 1000u);
    EXPECT_LE(stoppedAt, 1000u + 1000u + 100u) << "one slow step past the second at most";
    EXPECT_EQ(stoppedBy("(spin)"), stepLimitText(kSmall.steps)) << "the clock stands still";
    EXPECT_EQ(eval("(count-down 10 0)"), "10");
}

// What a step prints is charged to the watchdog, a step a character: a
// structure of a million leaves shared from twenty conses stops the
// evaluation at the limit instead of printing for seconds. With the
// defaults it prints whole.
TEST_F(LimitTest, PrintingIsChargedToTheWatchdog)
{
    eval("(define (dbl l n) (if (= n 0) l (dbl (cons l l) (- n 1))))");
    lisp->setLimits(kSmall);
    const struct
    {
        const char* source;
        std::string stopped;
    } cases[] = {
        {"(print (dbl (list 1) 20))", stepLimitText(kSmall.steps)},
        {"(print-expression (dbl (list 1) 20))", stepLimitText(kSmall.steps)},
        {"(debuglog (dbl (list 1) 20))", stepLimitText(kSmall.steps)},
        {"(print (dbl (list 1) 8))", ""}, // some 1,500 characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        vt::DiscardedOutput quiet;
        EXPECT_EQ(stoppedBy(c.source), c.stopped);
    }
    lisp->setLimits({});
    ::testing::internal::CaptureStdout();
    // A tenth under the sanitizers, still far past the small limits' steps.
    const int doublings = kShrink > 1 ? 17 : 20;
    EXPECT_EQ(eval("(print (dbl (list 1) " + std::to_string(doublings) + "))"), "NIL");
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_GT(printed.size(), size_t(2) << doublings) << "every leaf";
    EXPECT_EQ(printed.substr(printed.size() - 2), ")\n");
}

// The diagnostic lines of APPLY and of the argument counts show a value
// cut at kDiagnosticLength, marked so; the call takes the value whole.
TEST_F(LimitTest, DiagnosticLinesAreCutAndTheValuesKeptWhole)
{
    eval("(define (dbl l n) (if (= n 0) l (dbl (cons l l) (- n 1))))");
    const std::string mark =
        " ... [cut at " + std::to_string(Krell::kDiagnosticLength) + " characters]";
    const auto lines = [](const std::string& text) {
        std::vector<std::string> all;
        size_t at = 0;
        for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            all.push_back(text.substr(at, end - at));
        return all;
    };
    // A structure of 2^22 leaves, 16 MB printed whole.
    std::vector<std::string> written =
        lines(output("(apply (lambda (x) 'done) (list (dbl 1 22)))"));
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[2].size(),
              std::string("args     : ").size() + Krell::kDiagnosticLength + mark.size());
    EXPECT_EQ(written[2].substr(written[2].size() - mark.size()), mark);
    {
        vt::DiscardedOutput quiet;
        EXPECT_EQ(eval("(apply (lambda (x) (nth 1999 x)) (list (iota 2000 nil)))"), "2000")
            << "the value is whole";
    }
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(evalAtom("(car (iota 3000 nil) 2)"), Krell_ArgumentException);
    written = lines(::testing::internal::GetCapturedStdout());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].size(), Krell::kDiagnosticLength + mark.size());
    // The printer stops where it cuts: 2^40 leaves cut in no time.
    EXPECT_EQ(Krell::expressionToString(evalAtom("(dbl 1 40)").get(), 10),
              "((((((((((" + std::string(" ... [cut at 10 characters]"));
    // An ordinary call is not cut.
    EXPECT_EQ(output("(apply (lambda (a b) a) (list (iota 200 nil) \"text\"))").find(" ... [cut"),
              std::string::npos);
}

// While an evaluation under a time limit runs, the embedder's tending
// function runs about every kTendMs; a watchdog of steps alone (no clock
// read) and an evaluation without a watchdog never call it.
TEST_F(LimitTest, ALongEvaluationTendsTheEmbeddersWindow)
{
    kxtest::TickingClock ticking(100); // a reading takes 0.1 ms
    setClock(&ticking);
    int tended = 0;
    Krell_Watchdog::setTending([&] { ++tended; });
    lisp->setLimits({0, kSmall.depth, 1000});
    EXPECT_EQ(stoppedBy("(spin)"), "Evaluation stopped: 1000 ms without a pause (the time limit)");
    EXPECT_GE(tended, int(1000 / Krell_Watchdog::kTendMs) - 2);
    EXPECT_LE(tended, int(1000 / Krell_Watchdog::kTendMs));
    tended = 0;
    lisp->setLimits(kSmall);
    EXPECT_EQ(stoppedBy("(spin)"), stepLimitText(kSmall.steps));
    lisp->setLimits({});
    EXPECT_EQ(eval("(count-down 20000 0)"), "20000");
    EXPECT_EQ(tended, 0);
    Krell_Watchdog::setTending(nullptr);
}

// A process's own steps are its budget's, never the watchdog's; what a
// step sets off is bounded by a watchdog of the slice.
TEST_F(LimitTest, WhatAProcessStepSetsOffIsBoundedByTheSlicesWatchdog)
{
    FakeClock still;
    setClock(&still);
    lisp->setLimits(kSmall);
    lisp->addFunction("guarded", make<Guarded>());
    Ref<Krell_Process> p = start("(list (count-down 6000 0) (guarded '(spin)) 'after)");
    try {
        for (int i = 0; i < 1000 && !p->isFinished(); ++i)
            p->execute(16);
        FAIL() << "the step that set off the runaway went on";
    } catch (const Krell_LimitException& e) {
        EXPECT_EQ(e.what(), stepLimitText(kSmall.steps));
    }
    EXPECT_FALSE(p->isFinished());
    EXPECT_GT(p->stepsWithoutPause(), 6000u) << "its own loop was not counted";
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

// A clock that stands still never spends a budget: the slice ends after its
// share of steps, and the process carries on in the next.
TEST_F(LimitTest, OnAClockThatStandsStillEachSliceEndsAfterItsSteps)
{
    FakeClock still;
    setClock(&still);
    const auto cap = [](double budget) -> uint64_t {
        return budget > 0 ? std::max<uint64_t>(
                                1, uint64_t(std::ceil(budget * Krell_Process::kSliceStepsPerMs)))
                          : 0;
    };
    Ref<Krell_Process> p = start("(spin)");
    uint64_t before = 0;
    for (double budget : {0.0, 0.00001, 0.001, 0.5, 0.001}) {
        p->execute(budget);
        EXPECT_EQ(p->stepsWithoutPause() - before, cap(budget)) << "budget " << budget;
        before = p->stepsWithoutPause();
    }
    EXPECT_TRUE(p->isRunning());
    p->pause();
    EXPECT_EQ(p->stepsWithoutPause(), 0u) << "a pause ends the run";
    p->resume();
    p->execute(0.5);
    EXPECT_EQ(p->stepsWithoutPause(), cap(0.5));
}

TEST_F(LimitTest, ABudgetFinerThanAMillisecondIsSpentAsItIsUsed)
{
    kxtest::TickingClock clock(10);
    setClock(&clock);
    Ref<Krell_Process> p = start("(spin)");
    p->execute(0.1); // ten readings of 10 us
    EXPECT_GE(p->stepsWithoutPause(), 5u);
    EXPECT_LE(p->stepsWithoutPause(), 10u);
}

} // namespace vt::test
