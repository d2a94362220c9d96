// The soak: the real game on the dummy drivers with a fake clock of 16 ms a
// frame, played by random keys (Left, Right, Up, Down, S, D, Space, G and T,
// never Escape), each held a random span, from a seeded generator. Each
// session is a child process; when one ends the next begins, until the
// minutes have passed. Every 10,000 frames a session reports its resident
// memory and live objects; their growth after the warm-up must stay within
// the bounds printed, and every session must end by itself.
//
//   soak [--minutes M] [--seed S] [--frames N] [--require-screen NAME]
//   soak --replay SEED:FRAME     the session of that seed, in this process
//
// A session counts only the frames it feeds keys to: none while a level
// loads on its thread, so a seed replays the same keys at the same points
// of play whatever the loader's timing.

#include "drive/SteeredGame.h"
#include "game/Register.h"
#include "gfx/Register.h"
#include "platform/Object.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/Input.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace vt;
using namespace kxdrive;

namespace {

constexpr int kSampleEvery = 10000;           // frames
constexpr int kWarmUp = 10000;                // frames before growth counts
constexpr long kRssGrowthBoundKb = 16 * 1024; // after the warm-up, per session
constexpr long kObjectGrowthBound = 4000;     // likewise
constexpr int kHangSeconds = 60;              // a session whose frames stop this long hangs
constexpr int kKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, 'S', 'D', VK_SPACE, 'G', 'T'};

/// Two fingers on the keyboard: each holds one key (or none) for a
/// random span, then picks again.
class RandomKeys
{
public:
    explicit RandomKeys(uint32_t seed) : _rng(seed) {}

    void step()
    {
        for (Finger& f : _fingers) {
            if (--f.left > 0)
                continue;
            if (f.key)
                Input::feedKey(f.key, false);
            f.key = 0;
            const uint32_t pick = _rng() % 13; // 4 in 13: idle
            if (pick < std::size(kKeys)) {
                const int key = kKeys[pick];
                const bool taken = std::any_of(std::begin(_fingers), std::end(_fingers),
                                               [&](const Finger& o) { return o.key == key; });
                if (!taken) {
                    f.key = key;
                    Input::feedKey(key, true);
                }
            }
            f.left = 1 + int(_rng() % 90);
        }
    }
    void releaseAll()
    {
        for (Finger& f : _fingers)
            if (f.key)
                Input::feedKey(f.key, false);
    }

private:
    struct Finger
    {
        int key = 0;
        int left = 0;
    };
    std::mt19937 _rng;
    Finger _fingers[2];
};

long residentKb()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Shared
{
    std::atomic<long> frame; // the child's played frames, read by the parent
};

/// One session in this process: `frames` played frames or until the
/// deadline; reports go to `report` (a descriptor; -1 prints them).
int session(uint32_t seed, long frames, std::chrono::steady_clock::time_point deadline, int report,
            Shared* shared)
{
    auto say = [report](const std::string& line) {
        if (report < 0)
            std::printf("%s\n", line.c_str());
        else if (write(report, line.data(), line.size()) < 0 || write(report, "\n", 1) < 0)
            _exit(4);
    };
    static FakeClock clock(1000);
    useHeadlessDrivers();
    setClock(&clock);
    registerSmallFont();
    changeDirectory(applicationDirectory());
    kestrix::registerGameTypes();
    SteeredGame::registerTypes();
    Ref<SteeredGame> game(new SteeredGame());
    RandomKeys keys(seed);
    long played = 0;
    std::vector<std::string> seen;
    game->onFrame = [&](int) {
        const std::string top = game->topName();
        if (std::find(seen.begin(), seen.end(), top) == seen.end()) {
            seen.push_back(top);
            say("screen " + top);
        }
        if (top == "GameplayLoadingScreen") {
            keys.releaseAll();
            std::this_thread::sleep_for(std::chrono::microseconds(200)); // the loader's turn
            return true;
        }
        if (played >= frames || std::chrono::steady_clock::now() > deadline)
            return false;
        keys.step();
        ++played;
        if (shared)
            shared->frame.store(played, std::memory_order_relaxed);
        if (played % kSampleEvery == 0)
            say("sample " + std::to_string(played) + " " + std::to_string(residentKb()) + " " +
                std::to_string(Object::liveCount()));
        return true;
    };
    const int status = game->run();
    keys.releaseAll();
    say("end " + std::to_string(played));
    return status;
}

struct Sample
{
    long frame, rssKb, objects;
};

struct Outcome
{
    long frames = 0;
    std::vector<std::string> screens;
    std::vector<Sample> samples;
    std::string failure; // "" when the session ended by itself with status 0
};

Outcome runChild(uint32_t seed, long frames, std::chrono::steady_clock::time_point deadline)
{
    Outcome out;
    auto* shared = static_cast<Shared*>(
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    new (shared) Shared{};
    int fds[2];
    if (shared == MAP_FAILED || pipe(fds) != 0) {
        out.failure = "no pipe or shared memory";
        return out;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        std::exit(session(seed, frames, deadline, fds[1], shared));
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::string text;
    int status = 0;
    long lastFrame = -1;
    auto lastMove = std::chrono::steady_clock::now();
    bool hung = false;
    for (;;) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            text.append(buf, size_t(n));
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        const long now = shared->frame.load();
        if (now != lastFrame) {
            lastFrame = now;
            lastMove = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastMove >
                   std::chrono::seconds(kHangSeconds)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(fds[0]);
    out.frames = shared->frame.load();
    munmap(shared, sizeof(Shared));

    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        Sample s{};
        if (line.rfind("screen ", 0) == 0)
            out.screens.push_back(line.substr(7));
        else if (std::sscanf(line.c_str(), "sample %ld %ld %ld", &s.frame, &s.rssKb, &s.objects) ==
                 3)
            out.samples.push_back(s);
    }
    const std::string replay =
        " (replay: soak --replay " + std::to_string(seed) + ":" + std::to_string(out.frames) + ")";
    if (hung)
        out.failure = "hung at frame " + std::to_string(out.frames) + replay;
    else if (WIFSIGNALED(status))
        out.failure = "crashed with signal " + std::to_string(WTERMSIG(status)) + " (" +
                      strsignal(WTERMSIG(status)) + ") at frame " + std::to_string(out.frames) +
                      replay;
    else if (WEXITSTATUS(status) != 0)
        out.failure = "ended with status " + std::to_string(WEXITSTATUS(status)) + " at frame " +
                      std::to_string(out.frames) + replay;
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    double minutes = 30;
    long frames = 0;
    uint32_t seed = std::random_device{}();
    std::string require;
    std::string replay;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--minutes")
            minutes = std::atof(v), ++i;
        else if (a == "--frames")
            frames = std::atol(v), ++i;
        else if (a == "--seed")
            seed = uint32_t(std::strtoul(v, nullptr, 10)), ++i;
        else if (a == "--require-screen")
            require = v, ++i;
        else if (a == "--replay")
            replay = v, ++i;
        else {
            std::fprintf(
                stderr,
                "usage: soak [--minutes M] [--seed S] [--frames N] [--require-screen NAME]\n"
                "       soak --replay SEED:FRAME\n");
            return 2;
        }
    }
    if (!replay.empty()) {
        unsigned long s = 0;
        long f = 0;
        if (std::sscanf(replay.c_str(), "%lu:%ld", &s, &f) != 2)
            return 2;
        std::printf("replaying seed %lu to frame %ld\n", s, f + 60);
        return session(uint32_t(s), f + 60, std::chrono::steady_clock::time_point::max(), -1,
                       nullptr);
    }

    const auto start = std::chrono::steady_clock::now();
    const auto deadline = frames > 0 ? std::chrono::steady_clock::time_point::max()
                                     : start + std::chrono::milliseconds(long(minutes * 60 * 1000));
    std::mt19937 lengths(seed);
    std::printf("soak: first seed %u, %s; growth bounds after %d frames: %ld KB resident, %ld "
                "objects\n",
                seed,
                frames > 0 ? (std::to_string(frames) + " frames").c_str()
                           : (std::to_string(minutes) + " minutes").c_str(),
                kWarmUp, kRssGrowthBoundKb, kObjectGrowthBound);
    int failures = 0, sessions = 0;
    long totalFrames = 0, worstRss = 0, worstObjects = 0;
    for (uint32_t s = seed;; ++s) {
        const long length = frames > 0 ? frames : 20000 + long(lengths() % 80000);
        const Outcome o = runChild(s, length, deadline);
        ++sessions;
        totalFrames += o.frames;
        std::string screens;
        for (const std::string& name : o.screens)
            screens += (screens.empty() ? "" : ",") + name;
        std::printf("session %d seed %u frames %ld screens %s\n", sessions, s, o.frames,
                    screens.c_str());
        for (const Sample& x : o.samples)
            std::printf("  frame %ld resident %ld KB objects %ld\n", x.frame, x.rssKb, x.objects);
        if (!o.failure.empty()) {
            std::printf("  FAILED: %s\n", o.failure.c_str());
            ++failures;
        }
        const auto base = std::find_if(o.samples.begin(), o.samples.end(),
                                       [](const Sample& x) { return x.frame >= kWarmUp; });
        if (base != o.samples.end() && base + 1 < o.samples.end()) {
            const long rss = o.samples.back().rssKb - base->rssKb;
            const long objects = o.samples.back().objects - base->objects;
            worstRss = std::max(worstRss, rss);
            worstObjects = std::max(worstObjects, objects);
            std::printf("  growth after the warm-up: %ld KB resident, %ld objects\n", rss, objects);
            if (rss > kRssGrowthBoundKb || objects > kObjectGrowthBound) {
                std::printf("  FAILED: growth beyond its bounds\n");
                ++failures;
            }
        }
        if (!require.empty() &&
            std::find(o.screens.begin(), o.screens.end(), require) == o.screens.end()) {
            std::printf("  FAILED: never reached %s\n", require.c_str());
            ++failures;
        }
        std::fflush(stdout);
        if (frames > 0 || std::chrono::steady_clock::now() >= deadline)
            break;
    }
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: %d sessions, %ld frames in %.0f s, worst growth %ld KB resident, %ld "
                "objects, %d failures\n",
                sessions, totalFrames, took, worstRss, worstObjects, failures);
    return failures == 0 ? 0 : 1;
}
