// The soak: the real game on the dummy drivers with a fake clock of 16 ms a
// frame, played by random keys (Left, Right, Up, Down, S, D, Space and T),
// each held a random span, from a seeded generator. Nothing the keys do
// ends the game: Escape and G (the game over on demand) are not among them,
// and on the title Down never moves past the credits to the exit. A
// session ends at the victory, at a game over, or after its frames. Every
// third seed first follows the winning run's keys to the tower and plays
// at random from there. Each session is a child process; when one ends the
// next begins, until the minutes have passed. Every step of frames (up to
// 10,000, fewer in a short session) a session reports its resident memory
// and live objects; their growth from its first sample on must stay within
// the bounds printed, and every session must end by itself.
//
//   soak [--minutes M] [--seed S] [--frames N] [--require-screen NAME]
//   soak --replay SEED:FRAME     the session of that seed, in this process
//   soak --help                  the usage, status 0
//
// An unknown option, a missing value or one that is not a number of the
// option's kind is refused with the usage and status 2. A session that
// fails is reported with the last lines its game wrote to standard error,
// and a soak in which no session lived to a second memory sample fails: its
// growth check would have checked nothing.
//
// A session counts only the frames it feeds keys to: none while a level
// loads on its thread, so a seed replays the same keys at the same points
// of play whatever the loader's timing.

#include "bench/Arguments.h"
#include "drive/HeadlessGame.h"
#include "drive/SteeredGame.h"
#include "drive/WinningRun.h"
#include "game/screens/GameOverOverlay.h"
#include "game/screens/TitleScreen.h"
#include "game/screens/VictoryOverlay.h"
#include "platform/Object.h"
#include "platform/media/Input.h"
#include "scripting/GameKeys.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace vt;
using namespace kxdrive;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KX_SOAK_ASAN 1
#endif
#ifdef KX_SOAK_ASAN
// Under the address sanitizer, freed memory waits in its quarantine (256 MB
// by default) before it is used again, so the resident size would grow by
// that much in any session; a small one lets the growth check see the
// game's own memory, however the soak is started. A session ends as the
// game does, its services never torn down: the growth check stands in for
// the leak checker. ASAN_OPTIONS still overrides both.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=8:detect_leaks=0";
}
#endif

namespace {

// A session's warm-up begins when it first plays in a level. From then it
// samples its memory every `step` frames, and its growth counts from its
// first sample on (the warm-up is one step), leaving out the steps in which
// it entered a level for the first time: a level's resources load then and
// stay. The step fits the frames the session is expected to play, judged
// from its pace over kPaceFrames: a short soak on a loaded machine samples
// often enough for a growth check, a long one every kLongestStep frames.
constexpr long kLongestStep = 10000;
constexpr long kShortestStep = 250;
constexpr long kStepsWanted = 8; // per session, over its expected frames
constexpr long kPaceFrames = 200;
constexpr long kRssGrowthBoundKb = 16 * 1024; // after the warm-up, per session
constexpr long kObjectGrowthBound = 4000;     // likewise
constexpr int kHangSeconds = 60;              // a session whose frames stop this long hangs
constexpr int kKeys[] = {VK_LEFT,  VK_RIGHT,   VK_UP,    VK_DOWN,
                         KEY_JUMP, KEY_ATTACK, VK_SPACE, KEY_TRACE};
constexpr uint32_t kTowerEvery = 3; // seeds; the others play at random from the title
const char* const kTower = "trevok.levels.tower_of_doom";

// Endings that are faults of the session, not of play.
const char* const kRunStopped = "the winning run stopped: ";
const char* const kGameEnded = "the game ended its loop";

bool towerSession(uint32_t seed)
{
    return seed % kTowerEvery == 0;
}

/// Two fingers on the keyboard: each holds one key (or none) for a
/// random span, then picks again.
class RandomKeys
{
public:
    explicit RandomKeys(uint32_t seed) : _rng(seed) {}

    /// Lets go of keys whose span is over and picks again; a key that
    /// `allowed` refuses leaves its finger idle for the span.
    void step(const std::function<bool(int)>& allowed)
    {
        for (Finger& f : _fingers) {
            if (--f.left > 0)
                continue;
            if (f.key)
                Input::feedKey(f.key, false);
            f.key = 0;
            const uint32_t pick = _rng() % 12; // 4 in 12: idle
            if (pick < std::size(kKeys) && allowed(kKeys[pick])) {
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

/// The Shared record in memory mapped for the parent and the child it forks;
/// get() is Null when the mapping failed. Unmapped when this goes, on every
/// way out of a session.
class SharedMapping
{
public:
    SharedMapping()
    {
        void* at = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                        -1, 0);
        if (at != MAP_FAILED)
            _shared = new (at) Shared{};
    }
    ~SharedMapping()
    {
        if (!_shared)
            return;
        _shared->~Shared();
        munmap(_shared, sizeof(Shared));
    }
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;

    [[nodiscard]] Shared* get() const { return _shared; }

private:
    Shared* _shared = nullptr;
};

/// What a session does every frame, whoever presses the keys: it notes
/// each new top screen, counts the frames played, samples memory and tells
/// when the session is over.
class SoakSession
{
public:
    using Say = std::function<void(const std::string&)>;

    SoakSession(SteeredGame& game, uint32_t seed, long frames,
                std::chrono::steady_clock::time_point deadline, Say say, Shared* shared)
        : _game(game), _keys(seed), _frames(frames), _deadline(deadline), _say(std::move(say)),
          _shared(shared)
    {
    }

    /// Notes the top screen; false once the session is over. While a level
    /// loads nothing is pressed or counted (loading() holds).
    bool watch()
    {
        _top = _game.topName();
        if (std::find(_seen.begin(), _seen.end(), _top) == _seen.end()) {
            _seen.push_back(_top);
            _say("screen " + _top);
        }
        if (loading()) {
            _keys.releaseAll();
            std::this_thread::sleep_for(std::chrono::microseconds(200)); // the loader's turn
            return true;
        }
        if (_ending.empty())
            _ending = endingNow();
        return _ending.empty();
    }
    [[nodiscard]] bool loading() const { return _top == "GameplayLoadingScreen"; }

    /// One counted frame: the frame number for the parent's watch, and a
    /// memory sample every step of frames once the pace has set the step.
    void count()
    {
        ++_played;
        if (_shared)
            _shared->frame.store(_played, std::memory_order_relaxed);
        if (_top == "GameplayScreen")
            noteLevel();
        if (_warmFrom < 0)
            return;
        if (_played - _warmFrom == kPaceFrames)
            planSamples();
        if (_step > 0 && (_played - _warmFrom) % _step == 0)
            _say("sample " + std::to_string(_played) + " " + std::to_string(residentKb()) + " " +
                 std::to_string(Object::liveCount()));
    }

    /// In play: the first time begins the warm-up, and a level not played
    /// before is said, for the growth check to leave its loading out.
    void noteLevel()
    {
        if (_warmFrom < 0) {
            _warmFrom = _played;
            _warmedAt = std::chrono::steady_clock::now();
        }
        const std::string level = _game._sessionDbService->getString("player.current_level");
        if (std::find(_levels.begin(), _levels.end(), level) == _levels.end()) {
            _levels.push_back(level);
            _say("level " + std::to_string(_played));
        }
    }

    /// A frame of random keys; false once the session is over.
    bool playRandom()
    {
        if (!watch())
            return false;
        if (!loading()) {
            _keys.step([this](int key) { return allowed(key); });
            count();
        }
        return true;
    }

    /// Reports why the session ended (what it saw, else `ending`), once.
    void finish(const std::string& ending)
    {
        if (_finished)
            return;
        _finished = true;
        _keys.releaseAll();
        if (_ending.empty())
            _ending = ending;
        _say("ending " + _ending);
        _say("end " + std::to_string(_played));
    }

    [[nodiscard]] long played() const { return _played; }
    void say(const std::string& line) { _say(line); }

private:
    /// The step between samples: an eighth of the frames the session may
    /// still play after its warm-up began, by its pace since, within the
    /// shortest and longest step.
    void planSamples()
    {
        const auto now = std::chrono::steady_clock::now();
        long expected = _frames - _warmFrom;
        if (_deadline != std::chrono::steady_clock::time_point::max()) {
            const double took = std::chrono::duration<double>(now - _warmedAt).count();
            const double left = std::chrono::duration<double>(_deadline - now).count();
            const double pace = double(kPaceFrames) / std::max(took, 1e-3);
            expected = std::min(expected, kPaceFrames + long(std::max(0.0, left) * pace));
        }
        _step = std::clamp(expected / kStepsWanted, kShortestStep, kLongestStep);
        _say("step " + std::to_string(_step));
    }

    /// "" while the session goes on, else why it ends. An overlay ends it
    /// at its prompt, or as it goes when a Space hit that waited for the
    /// prompt took it away in the same frame.
    std::string endingNow()
    {
        if (auto* over = dynamic_cast<kestrix::GameOverOverlay*>(_game.top())) {
            _overlay = "game over";
            if (over->_pushStart && over->_pushStart->isVisible())
                return _overlay;
        } else if (auto* won = dynamic_cast<kestrix::VictoryOverlay*>(_game.top())) {
            _overlay = "victory";
            if (won->_allDone)
                return _overlay;
        } else if (!_overlay.empty()) {
            return _overlay;
        }
        if (_played >= _frames)
            return "frames";
        if (std::chrono::steady_clock::now() > _deadline)
            return "time";
        return "";
    }

    /// On the title, Down never moves the selection from the credits on to
    /// the exit, which would end the game.
    bool allowed(int key) const
    {
        auto* title = dynamic_cast<kestrix::TitleScreen*>(_game.top());
        return !(title && key == VK_DOWN &&
                 title->_currentButton >= kestrix::TitleScreen::BUTTON_CREDITS);
    }

    SteeredGame& _game;
    RandomKeys _keys;
    long _frames;
    std::chrono::steady_clock::time_point _deadline;
    Say _say;
    Shared* _shared;
    long _played = 0;
    long _warmFrom = -1;              // the frame its warm-up began; -1 before
    std::vector<std::string> _levels; // played so far
    std::chrono::steady_clock::time_point _warmedAt;
    long _step = 0; // frames between memory samples; 0 until the pace is known
    std::string _top;
    std::string _ending;
    std::string _overlay; // the overlay on top, once one was
    bool _finished = false;
    std::vector<std::string> _seen;
};

/// The winning run's keys until the player plays in the tower, then random
/// keys there; what run returned.
int playFromTheTower(SteeredGame& game, SoakSession& soak)
{
    WinningRun run(game);
    bool going = true, handed = false;
    run.everyFrame = [&] {
        if (handed)
            return;
        going = soak.watch();
        if (going && !soak.loading())
            soak.count();
    };
    run.handOverWhen = [&] {
        return !going || (run.pilot.playing() &&
                          game._sessionDbService->getString("player.current_level") == kTower);
    };
    run.handOver = [&] {
        if (handed)
            return soak.playRandom();
        handed = true;
        run.pilot.release();
        if (going)
            soak.say("tower " + std::to_string(soak.played()));
        return going;
    };
    const std::string stopped = run.play();
    if (!stopped.empty())
        soak.finish(kRunStopped + WinningRun::whyStopped(stopped));
    return run.runStatus;
}

/// One session in this process: `frames` played frames or until the
/// deadline, the victory or a game over; reports go to `report` (a
/// descriptor; -1 prints them).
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
    Ref<SteeredGame> game = headlessGame(clock);
    SoakSession soak(*game, seed, frames, deadline, say, shared);
    int status = 0;
    if (towerSession(seed)) {
        status = playFromTheTower(*game, soak);
    } else {
        game->onFrame = [&](int) { return soak.playRandom(); };
        status = game->run();
    }
    soak.finish(kGameEnded);
    return status;
}

struct Sample
{
    long frame, rssKb, objects;
};

struct Outcome
{
    long frames = 0;
    long step = 0;             // frames between its memory samples; 0: never set
    std::vector<long> levelAt; // the frames it entered a level for the first time
    long towerAt = -1;         // the frame random play began in the tower
    std::string ending;
    std::vector<std::string> screens;
    std::vector<Sample> samples;
    std::string failure;           // "" when the session ended by itself with status 0
    std::vector<std::string> said; // the last lines of its standard error
};

/// The child's report lines into the outcome.
void readReport(const std::string& text, Outcome& out)
{
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        Sample s{};
        if (line.rfind("screen ", 0) == 0)
            out.screens.push_back(line.substr(7));
        else if (line.rfind("ending ", 0) == 0)
            out.ending = line.substr(7);
        else if (line.rfind("tower ", 0) == 0)
            out.towerAt = std::atol(line.c_str() + 6);
        else if (line.rfind("step ", 0) == 0)
            out.step = std::atol(line.c_str() + 5);
        else if (line.rfind("level ", 0) == 0)
            out.levelAt.push_back(std::atol(line.c_str() + 6));
        else if (std::sscanf(line.c_str(), "sample %ld %ld %ld", &s.frame, &s.rssKb, &s.objects) ==
                 3)
            out.samples.push_back(s);
    }
}

/// The end of what a child writes to standard error: enough for the last
/// lines, however much it writes before them.
class ErrorTail
{
public:
    static constexpr size_t kKeep = 16 * 1024; // bytes
    static constexpr size_t kLines = 6;
    static constexpr size_t kLineLength = 400;

    /// Reads what the descriptor holds now (it does not block).
    void drain(int fd)
    {
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) {
            _text.append(buf, size_t(n));
            if (_text.size() > 2 * kKeep)
                _text.erase(0, _text.size() - kKeep);
        }
    }

    /// The last non-empty lines, each cut to kLineLength.
    [[nodiscard]] std::vector<std::string> lastLines() const
    {
        std::vector<std::string> lines;
        size_t end = _text.size();
        while (end > 0 && lines.size() < kLines) {
            const size_t start = _text.rfind('\n', end - 1);
            const size_t from = start == std::string::npos ? 0 : start + 1;
            std::string line = _text.substr(from, end - from);
            if (!line.empty())
                lines.insert(lines.begin(), line.substr(0, kLineLength));
            if (start == std::string::npos)
                break;
            end = start;
        }
        return lines;
    }

private:
    std::string _text;
};

Outcome runChild(uint32_t seed, long frames, std::chrono::steady_clock::time_point deadline)
{
    Outcome out;
    const SharedMapping mapping;
    Shared* shared = mapping.get();
    int fds[2], errs[2];
    if (!shared || pipe(fds) != 0) {
        out.failure = "no pipe or shared memory";
        return out;
    }
    if (pipe(errs) != 0) {
        close(fds[0]);
        close(fds[1]);
        out.failure = "no pipe for standard error";
        return out;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        close(errs[0]);
        // What the game prints is dropped; what it reports as wrong is kept,
        // for the reason of a failure.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(errs[1], 2);
        close(errs[1]);
        std::exit(session(seed, frames, deadline, fds[1], shared));
    }
    close(fds[1]);
    close(errs[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(errs[0], F_SETFL, O_NONBLOCK);
    ErrorTail said;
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
        said.drain(errs[0]);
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
    said.drain(errs[0]);
    close(errs[0]);
    out.frames = shared->frame.load();

    readReport(text, out);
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
    else if (out.ending.empty())
        out.failure = "the game exited at frame " + std::to_string(out.frames) + replay;
    else if (out.ending == kGameEnded || out.ending.rfind(kRunStopped, 0) == 0)
        out.failure = out.ending + replay;
    if (!out.failure.empty())
        out.said = said.lastLines();
    return out;
}

struct Totals
{
    int sessions = 0, failures = 0;
    long frames = 0;
    int victories = 0, gameOvers = 0, atFrames = 0, atTime = 0;
    int towerSessions = 0, reachedTower = 0;
    int pastWarmUp = 0, growthChecked = 0, growthSamples = 0;
    long shortestStep = 0, longestStep = 0; // of the sessions that set one
    long worstRss = 0, worstObjects = 0;
};

/// The growth after the warm-up (the session's first step): summed from
/// one sample to the next, but over the steps in which the session entered
/// a level for the first time; a check when one step is left.
void checkGrowth(const Outcome& o, Totals& totals)
{
    long rss = 0, objects = 0;
    std::vector<bool> counted(o.samples.size(), false);
    for (size_t i = 1; i < o.samples.size(); ++i) {
        const Sample &from = o.samples[i - 1], &to = o.samples[i];
        if (std::any_of(o.levelAt.begin(), o.levelAt.end(),
                        [&](long at) { return at > from.frame && at <= to.frame; }))
            continue;
        rss += to.rssKb - from.rssKb;
        objects += to.objects - from.objects;
        counted[i - 1] = counted[i] = true;
    }
    const int used = int(std::count(counted.begin(), counted.end(), true));
    if (used == 0)
        return;
    ++totals.growthChecked;
    totals.growthSamples += used;
    totals.worstRss = std::max(totals.worstRss, rss);
    totals.worstObjects = std::max(totals.worstObjects, objects);
    std::printf("  growth after the warm-up, first entries into levels left out: %ld KB resident, "
                "%ld objects (%d samples)\n",
                rss, objects, used);
    if (rss > kRssGrowthBoundKb || objects > kObjectGrowthBound) {
        std::printf("  FAILED: growth beyond its bounds\n");
        ++totals.failures;
    }
}

/// Prints one session's outcome and adds it to the totals.
void report(uint32_t seed, const Outcome& o, const std::string& require, Totals& totals)
{
    ++totals.sessions;
    totals.frames += o.frames;
    std::string screens;
    for (const std::string& name : o.screens)
        screens += (screens.empty() ? "" : ",") + name;
    const std::string tower = !towerSession(seed) ? ""
                              : o.towerAt < 0
                                  ? " (the tower not reached)"
                                  : " (tower from frame " + std::to_string(o.towerAt) + ")";
    std::printf("session %d seed %u frames %ld%s ended by %s; screens %s\n", totals.sessions, seed,
                o.frames, tower.c_str(), o.ending.empty() ? "?" : o.ending.c_str(),
                screens.c_str());
    for (const Sample& x : o.samples)
        std::printf("  frame %ld resident %ld KB objects %ld\n", x.frame, x.rssKb, x.objects);
    if (!o.failure.empty()) {
        std::printf("  FAILED: %s\n", o.failure.c_str());
        if (o.said.empty())
            std::printf("    standard error: (nothing)\n");
        for (const std::string& line : o.said)
            std::printf("    standard error: %s\n", line.c_str());
        ++totals.failures;
    }
    totals.victories += o.ending == "victory";
    totals.gameOvers += o.ending == "game over";
    totals.atFrames += o.ending == "frames";
    totals.atTime += o.ending == "time";
    totals.towerSessions += towerSession(seed);
    totals.reachedTower += o.towerAt >= 0;
    totals.pastWarmUp += !o.samples.empty(); // the first sample ends the warm-up
    if (o.step > 0) {
        totals.shortestStep =
            totals.shortestStep == 0 ? o.step : std::min(totals.shortestStep, o.step);
        totals.longestStep = std::max(totals.longestStep, o.step);
    }
    checkGrowth(o, totals);
    if (!require.empty() &&
        std::find(o.screens.begin(), o.screens.end(), require) == o.screens.end()) {
        std::printf("  FAILED: never reached %s\n", require.c_str());
        ++totals.failures;
    }
}

// --- Options ---------------------------------------------------------------------

struct Options
{
    double minutes = 30;
    long frames = 0;
    uint32_t seed = std::random_device{}();
    std::string require;
    bool replaying = false;
    uint32_t replaySeed = 0;
    long replayFrame = 0;
};

/// What the soak does not understand stops it at once: a soak that ran 0
/// minutes or 30 where 5000 frames were meant would pass for a clean one.
const kxbench::Usage& usage()
{
    static const kxbench::Usage u("soak",
                                  "soak [--minutes M] [--seed S] [--frames N] [--require-screen "
                                  "NAME] | soak --replay SEED:FRAME | soak --help");
    return u;
}

double minutesOption(const std::string& text)
{
    char* end = nullptr;
    const double value = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value > 0.0) || value > 1e6 ||
        text.find_first_not_of("0123456789.") != std::string::npos)
        usage().refuse("--minutes needs a number of minutes above 0, not '" + text + "'");
    return value;
}

Options parseOptions(int argc, char** argv)
{
    Options o;
    const unsigned long long maxLong = std::numeric_limits<long>::max();
    const kxbench::Usage& u = usage();
    u.answerHelp(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool known = a == "--minutes" || a == "--frames" || a == "--seed" ||
                           a == "--require-screen" || a == "--replay";
        if (!known)
            u.refuse("unknown option '" + a + "'");
        const std::string v(u.valueOf(argc, argv, i));
        if (a == "--minutes")
            o.minutes = minutesOption(v);
        else if (a == "--frames")
            o.frames = long(u.whole(a, v, 1, maxLong));
        else if (a == "--seed")
            o.seed = uint32_t(u.whole(a, v, 0, std::numeric_limits<uint32_t>::max()));
        else if (a == "--require-screen") {
            if (v.empty() || v[0] == '-')
                u.refuse("--require-screen needs a screen's class name, not '" + v + "'");
            o.require = v;
        } else {
            const std::string_view text(v);
            const size_t colon = text.find(':');
            const auto seed =
                kxbench::wholeNumber(text.substr(0, colon), std::numeric_limits<uint32_t>::max());
            const auto frame = colon == text.npos
                                   ? std::nullopt
                                   : kxbench::wholeNumber(text.substr(colon + 1), maxLong - 60);
            if (!seed || !frame)
                u.refuse("--replay needs SEED:FRAME, two whole numbers, not '" + v + "'");
            o.replaying = true;
            o.replaySeed = uint32_t(*seed);
            o.replayFrame = long(*frame);
        }
    }
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    const double minutes = options.minutes;
    const long frames = options.frames;
    const uint32_t seed = options.seed;
    const std::string& require = options.require;
    if (options.replaying) {
        const long f = options.replayFrame;
        std::printf("replaying seed %u to frame %ld\n", options.replaySeed, f + 60);
        return session(options.replaySeed, f + 60, std::chrono::steady_clock::time_point::max(), -1,
                       nullptr);
    }

    const auto start = std::chrono::steady_clock::now();
    const auto deadline = frames > 0 ? std::chrono::steady_clock::time_point::max()
                                     : start + std::chrono::milliseconds(long(minutes * 60 * 1000));
    std::mt19937 lengths(seed);
    std::printf("soak: first seed %u, %s; growth bounds from a session's first memory sample "
                "(a step into its play, first entries into levels left out; 1/%ld of its frames, "
                "%ld to %ld): %ld KB resident, %ld "
                "objects\n",
                seed,
                frames > 0 ? (std::to_string(frames) + " frames").c_str()
                           : (std::to_string(minutes) + " minutes").c_str(),
                kStepsWanted, kShortestStep, kLongestStep, kRssGrowthBoundKb, kObjectGrowthBound);
    Totals totals;
    for (uint32_t s = seed;; ++s) {
        const long length = frames > 0 ? frames : 20000 + long(lengths() % 80000);
        const Outcome o = runChild(s, length, deadline);
        report(s, o, require, totals);
        std::fflush(stdout);
        if (frames > 0 || std::chrono::steady_clock::now() >= deadline)
            break;
    }
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: %d sessions, %ld frames in %.0f s; endings: %d victories, %d game overs, "
                "%d at their frames, %d at the time; %d of %d tower sessions reached the tower\n",
                totals.sessions, totals.frames, took, totals.victories, totals.gameOvers,
                totals.atFrames, totals.atTime, totals.reachedTower, totals.towerSessions);
    if (totals.growthChecked == 0) {
        std::printf("soak: FAILED: no session lived to a second memory sample, so the growth "
                    "check checked nothing\n");
        ++totals.failures;
    }
    std::printf("soak: %d sessions past their warm-up (steps of %ld to %ld frames), %d with a "
                "growth check over %d memory samples; worst growth %ld KB resident, %ld objects; "
                "%d failures\n",
                totals.pastWarmUp, totals.shortestStep, totals.longestStep, totals.growthChecked,
                totals.growthSamples, totals.worstRss, totals.worstObjects, totals.failures);
    return totals.failures == 0 ? 0 : 1;
}
