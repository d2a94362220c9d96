// collector_bench: the winning run (drive/WinningRun, the title to a new
// game) on a copy of the data tree, as committed and with a list of each
// size given (default 250,000 and 2,000,000 elements) built by a script at
// load and kept in a global for the whole run: what the interpreter's
// cycle collector costs when scripts keep a large heap. Each case is played
// three times, each in a child process of its own on the dummy drivers and
// a fake clock; the least CPU time counts. Prints for each case its CPU
// time from the first frame to the end of the run (the start-up, and with
// it the building of the list, left out), the CPU time of the start-up and
// the collector's passes in it, the passes of the run, the objects they
// walked and their time; then each list's CPU time against the committed
// tree's (goal: at most 1.5x).
//
//   collector_bench [elements...]   (each from 1 to 20,000,000)

#include "bench/Arguments.h"
#include "drive/HeadlessGame.h"
#include "drive/SteeredGame.h"
#include "drive/WinningRun.h"
#include "lisp/Collector.h"
#include "lisp/Krell.h"
#include "platform/Time.h"
#include "platform/fs/FileSystem.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace vt;
using namespace kxdrive;
namespace fs = std::filesystem;

namespace {

/// Elements a top-level form of the planted script adds: far inside the
/// script engine's watchdog on a form at load.
constexpr long kChunk = 50000;
constexpr const char* kPlanted = "data/script_db/kx_kept_list.lisp";
/// Runs of each case; the least CPU time counts.
constexpr int kRuns = 3;

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

/// The script that builds a list of `elements` numbers into KX-KEPT, a
/// chunk a form, so that every form stays far from the load's watchdog.
std::string keptListScript(long elements)
{
    std::string text = ";; A list built at load and kept live for the whole run.\n"
                       "(define (kx-grow n acc) (if (= n 0) acc (kx-grow (- n 1) (cons n acc))))\n"
                       "(define kx-kept nil)\n";
    for (long left = elements; left > 0; left -= kChunk)
        text +=
            "(define kx-kept (kx-grow " + std::to_string(std::min(left, kChunk)) + " kx-kept))\n";
    return text;
}

/// Elements of the list bound to KX-KEPT; -1 when it is not bound.
long keptElements(SteeredGame& game)
{
    Krell* lisp = game._scriptService->getLisp();
    Krell_Atom* list = lisp->getEnvironment()->lookup(lisp->makeSymbol("kx-kept")->nameKey());
    if (!list)
        return -1;
    long n = 0;
    for (; list && list->isPairAtom(); list = list->value_pair.atom[1].get())
        ++n;
    return n;
}

struct Figures
{
    bool ok = false;       // figures came back
    bool finished = false; // every step of the run held
    double playMs = 0;
    double startMs = 0;
    double passMs = 0;
    unsigned long long passes = 0;
    unsigned long long visited = 0;
    unsigned long long startPasses = 0;
    long elements = 0;
};

/// In the child: the winning run in the tree; ends the process.
[[noreturn]] void playIn(const std::string& tree, int out)
{
    // The game's scripts write to standard output (APPLY's lines among
    // them); the figures go through the pipe.
    if (!std::freopen("/dev/null", "w", stdout))
        _exit(1);
    static FakeClock clock(1000);
    Ref<SteeredGame> game = headlessGame(clock, tree);
    WinningRun run(*game);
    double firstFrame = -1;
    long elements = -1;
    KrellCollector::Stats atStart;
    run.everyFrame = [&] {
        if (firstFrame >= 0)
            return;
        firstFrame = processCpuMs();
        atStart = KrellCollector::stats();
        elements = keptElements(*game);
    };
    const std::string failed = run.play();
    const double end = processCpuMs();
    const KrellCollector::Stats& s = KrellCollector::stats();
    if (!failed.empty())
        std::fprintf(stderr, "collector_bench: the winning run stopped at \"%s\"\n",
                     failed.c_str());
    const std::string line = std::to_string(end - firstFrame) + " " + std::to_string(firstFrame) +
                             " " +
                             std::to_string(double(s.nanoseconds - atStart.nanoseconds) / 1e6) +
                             " " + std::to_string(s.passes - atStart.passes) + " " +
                             std::to_string(s.visited - atStart.visited) + " " +
                             std::to_string(elements) + " " + std::to_string(atStart.passes) + "\n";
    const bool written = write(out, line.data(), line.size()) == ssize_t(line.size());
    _exit(failed.empty() && written ? 0
                                    : 1); // the game ends by exiting, its services never torn down
}

Figures inChild(const std::string& tree)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        playIn(tree, fds[1]);
    }
    close(fds[1]);
    char buf[256] = {};
    const ssize_t n = pid > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
    close(fds[0]);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    Figures f;
    f.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    f.ok = n > 0 && std::sscanf(buf, "%lf %lf %lf %llu %llu %ld %llu", &f.playMs, &f.startMs,
                                &f.passMs, &f.passes, &f.visited, &f.elements, &f.startPasses) == 7;
    return f;
}

void print(const std::string& name, const Figures& f)
{
    std::printf("collector.%s.play_cpu %.0f ms\n", name.c_str(), f.playMs);
    std::printf("collector.%s.startup_cpu %.0f ms\n", name.c_str(), f.startMs);
    std::printf("collector.%s.startup_passes %llu count\n", name.c_str(), f.startPasses);
    std::printf("collector.%s.passes %llu count\n", name.c_str(), f.passes);
    std::printf("collector.%s.objects_visited %llu count\n", name.c_str(), f.visited);
    std::printf("collector.%s.pass_time %.0f ms\n", name.c_str(), f.passMs);
}

/// Prints one run's figures (up to where it stopped, when it did not
/// finish); false when it did not, or kept another list than planted.
bool report(const std::string& name, const Figures& f, long elements, const Figures* plain)
{
    if (!f.ok) {
        std::fprintf(stderr, "collector_bench: the run %s gave no figures\n", name.c_str());
        return false;
    }
    if (f.elements != elements) {
        std::fprintf(stderr, "collector_bench: the run %s kept %ld elements, not %ld\n",
                     name.c_str(), f.elements, elements);
        return false;
    }
    print(name, f);
    if (!f.finished) {
        std::fprintf(stderr, "collector_bench: the run %s did not finish\n", name.c_str());
        return false;
    }
    if (plain && plain->ok && plain->finished)
        std::printf("collector.%s.play_cpu_ratio %.2f x goal: at most 1.5\n", name.c_str(),
                    f.playMs / plain->playMs);
    return true;
}

/// The run played kRuns times: the figures of the one that took the least
/// CPU time (the machine's other work only ever adds to it), or of the
/// first that did not finish.
Figures bestOf(const std::string& tree)
{
    Figures best;
    for (int i = 0; i < kRuns; ++i) {
        const Figures f = inChild(tree);
        if (!f.ok || !f.finished)
            return f;
        if (i == 0 || f.playMs < best.playMs)
            best = f;
    }
    return best;
}

/// Ten times the larger default: building a list of 2,000,000 elements
/// peaks at 1.5 GB resident (krell-run), so this one at some 15 GB.
constexpr uint64_t kMostElements = 20000000;

} // namespace

int main(int argc, char** argv)
{
    const kxbench::Usage usage(
        "collector_bench", "collector_bench [elements...]",
        "The winning run on the committed data and with a list of each size (default 250000 "
        "2000000, at most " +
            std::to_string(kMostElements) + ") kept live from load.");
    usage.answerHelp(argc, argv);
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(long(usage.whole("elements", argv[i], 1, kMostElements)));
    if (sizes.empty())
        sizes = {250000, 2000000};

    const fs::path tree =
        fs::temp_directory_path() / ("collector_bench." + std::to_string(getpid()));
    fs::remove_all(tree);
    fs::create_directories(tree);
    fs::copy(fs::path(applicationDirectory()) / "data", tree / "data", fs::copy_options::recursive);

    const Figures plain = bestOf(tree.string());
    bool all = report("unchanged", plain, -1, nullptr);
    for (long n : sizes) {
        std::ofstream(tree / kPlanted, std::ios::trunc) << keptListScript(n);
        all = report("list_" + std::to_string(n), bestOf(tree.string()), n, &plain) && all;
    }
    fs::remove_all(tree);
    return all ? 0 : 1;
}
