// pace_bench: the collector's pace under many short scripts that each leave
// garbage. Each script runs as the game runs an entity's: read from its
// text, evaluated in a new child of the global environment, then the
// interpreter is reset and steps back out. Each defines a list of 20
// numbers and a closure in its environment: the closure refers to the
// environment that binds it, a ring that reference counts never free, and
// the ring holds the list. Only the collector's paced passes free them.
// Prints, after each tenth of the scripts, the passes so far, the most
// objects one pass of that tenth walked, the objects and environments
// alive and the resident memory; then the resident memory at
// the end against after the first tenth (goal: at most 1.3x). The objects
// walked a pass stay flat when the pace counts what lives.
//
//   pace_bench [scripts, 1000000 by default, at least 10]

#include "bench/Arguments.h"
#include "lisp/Collector.h"
#include "lisp/Krell.h"
#include "lisp/Register.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

using namespace vt;

namespace {

constexpr uint64_t kDefaultScripts = 1000000;
constexpr uint64_t kLeastScripts = 10;
/// Far past what a run may ask for, and far inside uint64_t.
constexpr uint64_t kMostScripts = 1000000000000;

long residentKb()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

/// The script each run reads: a list of 20 numbers and a closure that
/// returns it, both bound in the script's own environment.
std::string scriptText()
{
    std::string list = "(list";
    for (int i = 1; i <= 20; ++i)
        list += " " + std::to_string(1000 + i);
    list += ")";
    return "(progn (define kx-items " + list + ") (define (kx-ring) kx-items) (kx-ring))";
}

} // namespace

int main(int argc, char** argv)
{
    const kxbench::Usage usage(
        "pace_bench", "pace_bench [scripts, 1000000 by default, at least 10]",
        "Runs the scripts, each leaving a ring of garbage that holds a list of 20 numbers, a reset "
        "after each; prints the collector's passes, the objects they walk and the resident memory "
        "after each tenth.");
    const uint64_t scripts =
        usage.oneWholeOr(argc, argv, "scripts", kLeastScripts, kMostScripts, kDefaultScripts);

    registerLispTypes();
    Ref<Krell> lisp = make<Krell>();
    lisp->initializeEnvironment();
    Ref<Krell_Environment> global(lisp->getEnvironment());
    const std::string text = scriptText();

    const uint64_t tenth = scripts / 10;
    const double start = cpuSeconds();
    long residentAtTenth = 0;
    uint64_t passesBefore = KrellCollector::stats().passes;
    uint64_t mostWalked = 0;
    for (uint64_t i = 1; i <= scripts; ++i) {
        Ref<Krell_Environment> env = Krell_Environment::Create(global);
        lisp->evaluateExpression(lisp->parseExpression(text), env);
        lisp->reset();
        lisp->setEnvironment(global);
        const KrellCollector::Stats& s = KrellCollector::stats();
        if (s.passes != passesBefore) {
            mostWalked = std::max(mostWalked, s.lastVisited);
            passesBefore = s.passes;
        }
        if (i % tenth != 0 && i != scripts)
            continue;
        const long resident = residentKb();
        if (i == tenth)
            residentAtTenth = resident;
        const std::string at = "pace.after_" + std::to_string(i);
        std::printf("%s.passes %llu count\n", at.c_str(), (unsigned long long)s.passes);
        std::printf("%s.most_walked_a_pass %llu objects\n", at.c_str(),
                    (unsigned long long)mostWalked);
        std::printf("%s.objects_alive %ld count\n", at.c_str(), Object::liveCount());
        std::printf("%s.environments_alive %zu count\n", at.c_str(),
                    KrellCollector::environmentCount());
        std::printf("%s.resident %ld KB\n", at.c_str(), resident);
        std::fflush(stdout);
        mostWalked = 0;
    }
    const KrellCollector::Stats& s = KrellCollector::stats();
    std::printf("pace.cpu %.2f s\n", cpuSeconds() - start);
    std::printf("pace.pass_time %.0f ms\n", double(s.nanoseconds) / 1e6);
    std::printf("pace.objects_walked %llu count\n", (unsigned long long)s.visited);
    std::printf("pace.resident_ratio %.2f x goal: at most 1.3 (the end against after %llu "
                "scripts)\n",
                double(residentKb()) / double(residentAtTenth), (unsigned long long)tenth);
    return 0;
}
