// share_bench: the script engine as the game runs it, with the game's
// scripts (data/script_db beside it) loaded, on the real clock.
//  - For 1, 4, 16 and 32 processes that never end, the time the engine's
//    update takes a frame over 600 frames (mean, p99, max; the share is
//    ScriptEngineService::kProcessShareMs) and the steps each process gets
//    a frame.
//  - The game's guards: the time each runaway takes to be stopped,
//    evaluated through the engine: an endless loop (the watchdog), an
//    endless recursion (the depth limit), a loop of slow steps (APPLY
//    writes four lines a call; they go to nowhere here), one step printing
//    a structure of 2^26 leaves, a handler firing its own event twice.
// Prints plain lines: name, value, unit, goal.

#include "bench/Arguments.h"
#include "framework/EventService.h"
#include "framework/GameKernel.h"
#include "lisp/Exceptions.h"
#include "platform/System.h"
#include "scripting/Register.h"
#include "scripting/ScriptEngineService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

using namespace vt;

namespace {

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void shareWith(ScriptEngineService& engine, int count, int frames)
{
    std::vector<Ref<Krell_Process>> endless;
    for (int i = 0; i < count; ++i) {
        engine.runScript(engine.parseScript("(kx-spin)"), nullptr, "bench");
        endless.push_back(engine.getProcesses().back());
    }
    std::vector<double> times;
    for (int f = 0; f < frames; ++f) {
        const double start = nowMs();
        engine.update(16);
        times.push_back(nowMs() - start);
    }
    uint64_t steps = 0, fewest = UINT64_MAX;
    for (const Ref<Krell_Process>& p : endless) {
        steps += p->stepsWithoutPause();
        fewest = std::min(fewest, p->stepsWithoutPause());
        engine.killProcess(p->getPID());
    }
    std::sort(times.begin(), times.end());
    const double mean = std::accumulate(times.begin(), times.end(), 0.0) / double(frames);
    const char* goal = "goal: within the share";
    std::printf("share.%d_endless.mean %.3f ms %s\n", count, mean, goal);
    std::printf("share.%d_endless.p99 %.3f ms %s\n", count,
                times[std::min(times.size() - 1, size_t(0.99 * double(frames)))], goal);
    std::printf("share.%d_endless.max %.3f ms %s\n", count, times.back(), goal);
    std::printf("share.%d_endless.steps_per_frame %.0f steps (fewest a process: %.0f)\n", count,
                double(steps) / frames, double(fewest) / frames);
}

/// The time the source takes to be stopped by one of the engine's guards.
void guard(ScriptEngineService& engine, const char* name, const char* source)
{
    std::string stopped = "(not stopped)";
    double took = 0;
    {
        DiscardedOutput quiet;
        const double start = nowMs();
        try {
            engine.buildAndRunScript(source, nullptr);
        } catch (const Krell_LimitException& e) {
            stopped = e.what();
        }
        took = nowMs() - start;
    }
    std::printf("guard.%s %.1f ms: %s\n", name, took, stopped.c_str());
    engine.resetKrell();
}

} // namespace

int main(int argc, char** argv)
{
    kxbench::Usage("share_bench", "share_bench",
                   "The script engine's endless processes against their share of the frame, and "
                   "the game's guards, with the game's scripts loaded.")
        .takeNothing(argc, argv);
    return runGuarded([] {
        registerScriptingTypes();
        Ref<GameKernel> kernel(new GameKernel());
        Ref<EventService> events(new EventService());
        Ref<ScriptEngineService> engine(new ScriptEngineService());
        kernel->addService(nullptr, events);
        kernel->addService(nullptr, engine);
        kernel->start(); // loads data/script_db beside the executable
        engine->buildAndRunScript("(define (kx-spin) (kx-spin))", nullptr);
        for (const char* source : {
                 "(define (kx-deep n) (+ 1 (kx-deep (- n 1))))",
                 "(define (kx-apply) (apply kx-apply nil))",
                 "(define (kx-dbl l n) (if (= n 0) l (kx-dbl (cons l l) (- n 1))))",
                 "(add-event-listener \"global\" 'kx-fan '(progn (emit-event 'kx-fan) "
                 "(emit-event 'kx-fan)))",
             })
            engine->buildAndRunScript(source, nullptr);
        std::printf("share %.1f ms a frame for all processes; %s\n",
                    ScriptEngineService::kProcessShareMs,
                    engine->getLisp()->getEnvironment()->lookup(
                        engine->getLisp()->makeSymbol("kx-talk")->nameKey())
                        ? "the game's scripts loaded"
                        : "WITHOUT the game's scripts");
        for (int count : {1, 4, 16, 32})
            shareWith(*engine, count, 600);
        guard(*engine, "watchdog", "(kx-spin)");
        guard(*engine, "depth_limit", "(kx-deep 10000000)");
        guard(*engine, "slow_steps", "(kx-apply)");
        guard(*engine, "one_step_printing", "(print (kx-dbl (list 1) 26))");
        guard(*engine, "handler_fanning_out", "(emit-event 'kx-fan)");
        std::fflush(stdout);
        std::_Exit(0); // as the game ends, its services never torn down
        return 0;
    });
}
