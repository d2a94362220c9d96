// The whole game's frame cost in its busiest zone: the real data tree on
// the dummy drivers (software renderer) with a fake clock stepping 16 ms,
// the title and the start by keys, then 3,000 frames of running both ways,
// jumping and punching. The kernel's update and render are timed apart on
// the thread's CPU clock. A second pass adds ten times the zone's enemies.
// Given a number of endless script processes, it starts them in the zone
// first and lets the clock's microseconds, which the script engine's share
// is measured on, run in real time (its milliseconds still step 16 a
// frame). Prints plain lines: name, value, unit, goal.

#include "bench/Arguments.h"
#include "drive/Busiest.h"
#include "drive/HeadlessGame.h"
#include "drive/Pilot.h"
#include "drive/SteeredGame.h"
#include "entities/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace vt;
using namespace kxdrive;

namespace {

struct Figures
{
    std::vector<double> update, render, both;
};

void print(const std::string& pass, const char* what, std::vector<double> v, const char* goal)
{
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    const auto at = [&](double q) {
        return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
    };
    std::printf("%s.%s.mean %.4f ms %s\n", pass.c_str(), what, sum / double(v.size()), goal);
    std::printf("%s.%s.median %.4f ms %s\n", pass.c_str(), what, at(0.5), goal);
    std::printf("%s.%s.p99 %.4f ms %s\n", pass.c_str(), what, at(0.99), goal);
    std::printf("%s.%s.max %.4f ms %s\n", pass.c_str(), what, v.back(), goal);
}

/// One timed frame; a function of its own so that callgrind can count
/// its instructions alone (--toggle-collect=*measuredFrame*).
__attribute__((noinline)) void measuredFrame(SteeredGame& game, FakeClock& clock, Figures& figures)
{
    double update = 0, render = 0;
    game.frame(clock, 16, &update, &render);
    figures.update.push_back(update);
    figures.render.push_back(render);
    figures.both.push_back(update + render);
}

/// The fake clock's milliseconds and the real clock's microseconds.
class RealMicrosClock final : public Clock
{
public:
    explicit RealMicrosClock(FakeClock& fake) : _fake(fake) {}
    uint64_t millis() override { return _fake.millis(); }
    uint64_t micros() override { return _real.micros(); }
    void delayMicros(uint64_t us) override { _fake.delayMicros(us); }

private:
    FakeClock& _fake;
    SystemClock _real;
};

/// Starts `count` script processes that never end.
void startEndless(SteeredGame& game, int count)
{
    ScriptEngineService& engine = *game._scriptService;
    engine.buildAndRunScript("(define (kx-bench-spin) (kx-bench-spin))", nullptr);
    for (int i = 0; i < count; ++i)
        engine.runScript(engine.parseScript("(kx-bench-spin)"), nullptr, "bench");
}

} // namespace

int main(int argc, char** argv)
{
    // An argument the bench does not understand stops it: figures of a run
    // that read "abc" as some number of frames would pass for the ones
    // asked for.
    const kxbench::Usage usage("frame_bench", "frame_bench [frames per pass, 3000] [passes, 1 or "
                                              "2; 2] [endless script processes, 0]");
    usage.answerHelp(argc, argv);
    if (argc > 4)
        usage.refuse("three arguments at most, not " + std::to_string(argc - 1));
    const int frames = argc > 1 ? int(usage.whole("frames per pass", argv[1], 1, 100000000)) : 3000;
    const int passes = argc > 2 ? int(usage.whole("passes", argv[2], 1, 2)) : 2;
    const int endless =
        argc > 3 ? int(usage.whole("endless script processes", argv[3], 0, 100000)) : 0;
    static FakeClock clock(1000);
    static RealMicrosClock realMicros(clock);
    Ref<SteeredGame> game = headlessGame(endless > 0 ? static_cast<Clock&>(realMicros) : clock);
    game->begin();
    if (!startPlaying(*game, clock)) {
        std::fprintf(stderr, "frame_bench: the level never started\n");
        return 1;
    }
    Pilot pilot(*game);
    const Zone zone = busiestZone(*game);
    std::printf("zone %s %d entities\n", zone.name.c_str(), zone.entities);
    enterZone(*game, zone.name);
    startEndless(*game, endless);
    const std::string suffix = endless > 0 ? "_" + std::to_string(endless) + "_endless" : "";

    for (int pass = 0; pass < passes; ++pass) {
        if (pass == 1)
            addEnemies(*game, 9); // ten times the zone's enemies
        Figures figures;
        for (int i = 0; i < frames; ++i) {
            busyKeys(i);
            measuredFrame(*game, clock, figures);
        }
        pilot.release();
        const std::string name = (pass == 0 ? "frame" : "frame_10x_enemies") + suffix;
        print(name, "update", figures.update, "");
        print(name, "render", figures.render, "");
        print(name, "both", figures.both,
              endless > 0 ? "goal: p99 under 1 ms and the scripts' share" : "goal: p99 under 1 ms");
        std::printf("%s.entities %d count\n", name.c_str(),
                    game->_entityService->getWorld()->countEntities());
        std::printf("%s.render_requests %d count\n", name.c_str(),
                    game->_renderingService->countItems());
        std::printf("%s.script_processes %d count\n", name.c_str(),
                    game->_scriptService->getProcessCount());
    }
    std::fflush(stdout);
    std::_Exit(0); // the game ends by exiting, its services never torn down
}
