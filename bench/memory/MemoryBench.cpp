// The game's peak memory: the busiest zone played as the frame benchmark
// plays it (3,000 frames), then the winning run from the title to a new
// game, each in a child process of its own on the dummy drivers and a fake
// clock. Prints each one's peak resident memory (getrusage) and peak count
// of live objects, then the larger of each.

#include "bench/Arguments.h"
#include "drive/Busiest.h"
#include "drive/HeadlessGame.h"
#include "drive/Pilot.h"
#include "drive/SteeredGame.h"
#include "drive/WinningRun.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

using namespace vt;
using namespace kxdrive;

namespace {

long g_peakObjects = 0;

void sampleObjects()
{
    g_peakObjects = std::max(g_peakObjects, Object::liveCount());
}

/// The frame benchmark's scenario; 0 when it reached the busiest zone.
int busiestZonePlay()
{
    static FakeClock clock(1000);
    Ref<SteeredGame> game = headlessGame(clock);
    game->begin();
    game->onFrame = [](int) {
        sampleObjects();
        return true;
    };
    if (!startPlaying(*game, clock))
        return 1;
    const Zone zone = busiestZone(*game);
    if (zone.name.empty())
        return 1;
    enterZone(*game, zone.name);
    for (int i = 0; i < 3000; ++i) {
        busyKeys(i);
        game->frame(clock);
    }
    return 0;
}

/// The winning run; 0 when every step held.
int winningPlay()
{
    static FakeClock clock(1000);
    Ref<SteeredGame> game = headlessGame(clock);
    WinningRun run(*game);
    run.everyFrame = sampleObjects;
    const std::string failed = run.play();
    if (!failed.empty())
        std::fprintf(stderr, "memory_bench: the winning run stopped at \"%s\"\n", failed.c_str());
    return failed.empty() ? 0 : 1;
}

struct Peak
{
    bool ok = false;
    long rssKb = 0;
    long objects = 0;
};

Peak inChild(const std::function<int()>& play)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int status = play();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const std::string line =
            std::to_string(usage.ru_maxrss) + " " + std::to_string(g_peakObjects) + "\n";
        if (write(fds[1], line.data(), line.size()) != ssize_t(line.size()))
            _exit(3);
        _exit(status); // the game ends by exiting, its services never torn down
    }
    close(fds[1]);
    char buf[128] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Peak peak;
    peak.ok = n > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
              std::sscanf(buf, "%ld %ld", &peak.rssKb, &peak.objects) == 2;
    return peak;
}

} // namespace

int main(int argc, char** argv)
{
    kxbench::Usage("memory_bench", "memory_bench",
                   "The game's peak memory and live objects: the busiest zone played, then the "
                   "winning run, each in a child process.")
        .takeNothing(argc, argv);
    const Peak zone = inChild(busiestZonePlay);
    const Peak win = inChild(winningPlay);
    if (!zone.ok || !win.ok) {
        std::fprintf(stderr, "memory_bench: a play did not finish\n");
        return 1;
    }
    std::printf("memory.busiest_zone.peak_rss %.1f MB\n", double(zone.rssKb) / 1024.0);
    std::printf("memory.busiest_zone.peak_objects %ld count\n", zone.objects);
    std::printf("memory.winning_run.peak_rss %.1f MB\n", double(win.rssKb) / 1024.0);
    std::printf("memory.winning_run.peak_objects %ld count\n", win.objects);
    std::printf("memory.peak_rss %.1f MB goal: under 64 MB\n",
                double(std::max(zone.rssKb, win.rssKb)) / 1024.0);
    std::printf("memory.peak_objects %ld count\n", std::max(zone.objects, win.objects));
    return 0;
}
