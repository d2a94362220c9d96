// Memory: long chains released without recursion, cycles collected, tail
// loops in bounded memory, and a long session that returns to where it began.
#include "lisp/Collector.h"

#include "KrellTestSupport.h"
#include "lisp/Process.h"
#include "platform/Time.h"

#include <pthread.h>

namespace vt::test {

class MemoryTest : public KrellTest
{
protected:
    /// The live objects once the interpreter let go of its last expression
    /// and result and every collectable cycle is gone.
    long settledCount()
    {
        lisp->reset();
        KrellCollector::collect(); // reset leaves the pass to its pace
        return Object::liveCount();
    }
};

/// Runs `body` on a thread with a small stack, where deep recursion would crash.
static void onSmallStack(void (*body)(void*), void* arg)
{
    struct Call
    {
        void (*body)(void*);
        void* arg;
    } call{body, arg};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto* c = static_cast<Call*>(p);
                      c->body(c->arg);
                      return nullptr;
                  },
                  &call),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST_F(MemoryTest, LongListIsReleasedWithoutRecursion)
{
    const long before = settledCount();
    Ref<Krell_Atom> list = Krell::makeNil();
    {
        Ref<Krell_Atom> element = Krell::MakeInt(1);
        for (int i = 0; i < 200000; ++i)
            list = Krell::cons(element, std::move(list));
    }
    EXPECT_GT(Object::liveCount(), before + 200000);
    onSmallStack([](void* p) { *static_cast<Ref<Krell_Atom>*>(p) = nullptr; }, &list);
    EXPECT_EQ(Object::liveCount(), before);
}

TEST_F(MemoryTest, DeepStackAndEnvironmentChainAreReleased)
{
    // A frame a level.
    const int deep = 10000;
    eval("(define (depth i) (if (= i 0) 0 (+ 1 (depth (- i 1)))))");
    const long before = settledCount();
    EXPECT_EQ(eval("(depth " + std::to_string(deep) + ")"), std::to_string(deep));
    EXPECT_EQ(settledCount(), before);

    // An evaluation that fails deep down leaves its frames; reset drops them.
    eval("(define (deep-fail i) (if (= i 0) (car 5) (+ 1 (deep-fail (- i 1)))))");
    const long beforeFailure = settledCount();
    lisp->setEnvironment(global);
    EXPECT_THROW(lisp->evaluateExpression(
                     lisp->parseExpression("(deep-fail " + std::to_string(deep) + ")"), global),
                 Krell_UnexpectedTypeException);
    EXPECT_GE(lisp->stackDepth(), size_t(deep));
    lisp->reset();
    lisp->setEnvironment(global);
    EXPECT_EQ(settledCount(), beforeFailure);
}

TEST_F(MemoryTest, ClosuresAndTheirEnvironmentsAreCollected)
{
    // Each call binds a closure in its own environment: a ring of references.
    eval("(define (make-ring n) (define (inner) n) (inner))");
    const long before = settledCount();
    for (int i = 0; i < 100; ++i)
        eval("(make-ring 1)");
    EXPECT_GT(Object::liveCount(), before + 100); // reference counts alone keep the rings
    EXPECT_EQ(settledCount(), before);
}

TEST_F(MemoryTest, DroppedInterpreterIsCollected)
{
    const long before = settledCount();
    {
        Ref<Krell> other = make<Krell>();
        other->initializeEnvironment();
        other->evaluateExpression(other->parseExpression("(define (f) (g)) (define (g) 1)"),
                                  nullptr);
    }
    EXPECT_EQ(settledCount(), before);
}

TEST_F(MemoryTest, CollectorKeepsWhatIsStillHeld)
{
    eval("(define (adder n) (lambda (x) (+ x n)))");
    Ref<Krell_Atom> held = evalAtom("(adder 5)"); // its environment is reachable only through it
    eval("(define (ring) (define (self) self) self)");
    Ref<Krell_Atom> ring = evalAtom("(ring)");
    KrellCollector::collect();
    lisp->reset();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(lisp->apply(held, lisp->parseExpression("(1)"))->value_number, 6);
    EXPECT_EQ(lisp->apply(ring, Krell::makeNil()), ring);
    ::testing::internal::GetCapturedStdout();
}

// Mend: reset ran a pass each time, and the game resets after every entity
// script, so every one of them walked all that the scripts keep. reset now
// asks for the paced pass; an explicit collection still runs at once.
TEST_F(MemoryTest, ResetLeavesALargeHeapToThePaceAnExplicitPassFreesRingsAtOnce)
{
    eval("(define (grow n acc) (if (= n 0) acc (grow (- n 1) (cons n acc))))");
    eval("(define kept (grow 100000 nil))");
    const auto script = [&] {
        // As an entity's script runs: in a child of the global environment,
        // then a reset. Each leaves a ring: the closure and the environment
        // that binds it.
        Ref<Krell_Environment> env = Krell_Environment::Create(global);
        lisp->evaluateExpression(lisp->parseExpression("(define (ring) ring)"), env);
        lisp->reset();
        lisp->setEnvironment(global);
    };
    script();
    KrellCollector::collect();
    const uint64_t heap = KrellCollector::stats().lastVisited;
    ASSERT_GT(heap, 200000u) << "the list's cells and numbers";
    const size_t environments = KrellCollector::environmentCount();
    const long live = Object::liveCount();
    const KrellCollector::Stats before = KrellCollector::stats();

    for (int i = 0; i < 300; ++i)
        script();
    const KrellCollector::Stats after = KrellCollector::stats();
    EXPECT_LE(after.visited - before.visited, heap + 1000)
        << after.passes - before.passes << " passes after 300 resets";
    EXPECT_GE(KrellCollector::environmentCount(), environments + 300)
        << "the rings wait for the paced pass";

    EXPECT_GE(KrellCollector::collect(), 600u);
    EXPECT_EQ(KrellCollector::environmentCount(), environments);
    EXPECT_EQ(Object::liveCount(), live);
    EXPECT_EQ(eval("(car kept)"), "1") << "what is held stays";
}

// Mend: the pace counted what a pass walked, garbage included, and counted
// it in environments made, while a pass walks objects of every kind: each
// pass that found rings put the next one off further, and rings whose
// environments hold a list left dozens of objects an environment. Scripts
// that each leave a ring, a reset after each, now keep the objects alive
// and those a pass walks within a constant times the live heap plus the
// minimum interval, whatever the rings hold.
TEST_F(MemoryTest, GarbageRingsStayWithinTheLiveHeapAndTheMinimumInterval)
{
    struct Case
    {
        const char* name;
        int kept;     // elements of a list kept live in the global environment
        int elements; // of the list each ring holds; 0: the ring alone
    };
    const Case cases[] = {
        {"the ring alone", 0, 0},
        {"a ring holding 20 numbers", 0, 20},
        {"a ring holding 200 numbers", 0, 200},
        {"20 numbers beside a live heap past the minimum interval", 30000, 20},
    };
    eval("(define (grow n acc) (if (= n 0) acc (grow (- n 1) (cons (+ n 1000) acc))))");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eval("(define kept (grow " + std::to_string(c.kept) + " nil))");
        std::string items = "nil";
        if (c.elements > 0) {
            items = "'(";
            for (int i = 1; i <= c.elements; ++i)
                items += std::to_string(1000 + i) + " ";
            items.back() = ')';
        }
        const std::string text =
            "(progn (define items " + items + ") (define (ring) (list ring items)))";
        KrellCollector::collect();
        const uint64_t heap = uint64_t(Object::liveCount());
        const uint64_t bound = 2 * (heap + KrellCollector::kMinimumInterval);
        const uint64_t passesAtStart = KrellCollector::stats().passes;
        uint64_t passes = passesAtStart;
        for (int i = 0; i < 100000 && passes < passesAtStart + 3; ++i) {
            // As an entity's script runs: in a child of the global
            // environment, which only the ring holds after, then a reset.
            lisp->evaluateExpression(lisp->parseExpression(text),
                                     Krell_Environment::Create(global));
            lisp->reset();
            lisp->setEnvironment(global);
            const uint64_t alive = uint64_t(Object::liveCount());
            if (alive > bound) {
                ADD_FAILURE() << alive << " objects alive after " << i + 1 << " scripts and "
                              << passes - passesAtStart << " passes; the live heap is " << heap;
                break;
            }
            const KrellCollector::Stats& s = KrellCollector::stats();
            if (s.passes != passes && s.lastVisited > bound) {
                ADD_FAILURE() << "a pass walked " << s.lastVisited << " objects after " << i + 1
                              << " scripts; the live heap is " << heap;
                break;
            }
            passes = s.passes;
        }
        EXPECT_GE(passes - passesAtStart, 3u) << "passes in 100,000 scripts";
        EXPECT_EQ(eval("(length kept)"), std::to_string(c.kept)) << "what is held stays";
    }
}

TEST_F(MemoryTest, CollectorWaitsWhileAStepRuns)
{
    struct Collect : Krell_Callable
    {
        Ref<Krell_Atom> call(Krell&, const Ref<Krell_Atom>&) override
        {
            return Krell::MakeInt(static_cast<int64_t>(KrellCollector::collect()));
        }
    };
    lisp->addFunction("collect-now", make<Collect>());
    eval("(define (make-ring n) (define (inner) n) (inner))");
    eval("(make-ring 1)");
    EXPECT_EQ(eval("(collect-now)"), "0");
}

// Mend: a process that loops for ever, sleeping each round, runs in bounded
// memory and every lookup gives what the unbounded chain of environments gave.
TEST_F(MemoryTest, EndlessTailLoopRunsInBoundedMemory)
{
    FakeClock clock(1000);
    setClock(&clock);
    eval("(define limit 3)");
    eval("(define (patrol i seen)"
         "  (let ((step (+ i 1)))"
         "    (when (= (mod i 1000) 0) (sleep-a-while))"
         "    (if (= i 20000)"
         "        (list seen limit)"
         "        (patrol step (+ seen (if (< (mod i limit) limit) 1 0))))))");
    struct Sleep : Krell_Callable
    {
        Ref<Krell_Atom> call(Krell& k, const Ref<Krell_Atom>&) override
        {
            static_cast<Krell_Process&>(k).sleepFor(10);
            return Krell::makeNil();
        }
    };
    lisp->addFunction("sleep-a-while", make<Sleep>());
    Ref<Krell_Process> p = lisp->createProcess(lisp->parseExpression("(patrol 0 0)"), global);
    p->startProcess();
    long atRound2 = 0;
    size_t envsAtRound2 = 0;
    for (int round = 0; round < 300 && !p->isFinished(); ++round) {
        clock.advance(10);
        p->execute(16);
        if (round == 2) {
            atRound2 = Object::liveCount();
            envsAtRound2 = KrellCollector::environmentCount();
        }
        if (round > 2) {
            EXPECT_LE(Object::liveCount(), atRound2 + 50) << round;
            EXPECT_LE(KrellCollector::environmentCount(), envsAtRound2 + 5) << round;
        }
    }
    setClock(nullptr);
    ASSERT_TRUE(p->isFinished());
    EXPECT_EQ(Krell::expressionToString(p->getResult().get()), "(20000 3)");
}

// The long session: a process builds closures and lists in a loop for
// 100,000 slices; afterwards the live object count is back where it began.
TEST_F(MemoryTest, SoakReturnsToTheStartingCount)
{
    eval("(define (soak i)"
         "  (let ((items (list i (+ i 1))))"
         "    (mapcar (lambda (x) (cons x items)) items))"
         "  (suspend)"
         "  (soak (+ i 1)))");
    const long before = settledCount();
    {
        Ref<Krell_Process> p = lisp->createProcess(lisp->parseExpression("(soak 0)"), global);
        p->startProcess();
        long atSlice1000 = 0;
        for (int slice = 0; slice < 100000; ++slice) {
            p->resume();
            p->execute(16);
            if (slice == 1000)
                atSlice1000 = Object::liveCount();
        }
        EXPECT_FALSE(p->isFinished());
        EXPECT_LE(Object::liveCount(), atSlice1000 + 100);
    }
    EXPECT_EQ(settledCount(), before);
}

} // namespace vt::test
