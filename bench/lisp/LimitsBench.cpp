// limits_bench: the figures the interpreter's limits and an embedder's
// watchdog are chosen from, each measured in a child process of its own (so
// that each peak of memory is its own):
//  - steps a second of two runaways under a step watchdog: a tail loop and
//    an endless recursion (whose stack is let grow), and the time the
//    watchdog's steps take;
//  - bytes a frame: the memory a recursion a million levels deep takes, over
//    its frames;
//  - the legitimate programs the interpreter must run to their end with its
//    defaults: each one's time and peak memory.
// Prints plain lines: name, value, unit.
//
//   limits_bench [watchdog steps, 20000000]

#include "bench/Arguments.h"
#include "lisp/Exceptions.h"
#include "lisp/Krell.h"
#include "lisp/Process.h"
#include "lisp/Register.h"
#include "platform/System.h"
#include "platform/Time.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

using namespace vt;

namespace {

const char* const kDefinitions[] = {
    "(define (spin) (spin))",
    "(define (endless) (+ 1 (endless)))",
    "(define (count-down n acc) (if (= n 0) acc (count-down (- n 1) (+ acc 1))))",
    "(define (deep n) (if (= n 0) 0 (+ 1 (deep (- n 1)))))",
    "(define (upto n) (if (= n 0) nil (cons n (upto (- n 1)))))",
    "(define (iota n acc) (if (= n 0) acc (iota (- n 1) (cons n acc))))",
    "(define (fib n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))",
};

double seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

/// Resident memory now, and at its peak, in bytes.
double residentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

double peakBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0;
}

/// What the peak rose over `before`, in megabytes.
double grownMB(double before)
{
    return std::max(0.0, peakBytes() - before) / 1e6;
}

Ref<Krell> interpreter(const Krell::Limits& limits)
{
    Ref<Krell> lisp = make<Krell>();
    lisp->initializeEnvironment();
    for (const char* d : kDefinitions)
        lisp->evaluateIn(lisp->parseExpression(d), nullptr);
    lisp->setLimits(limits);
    return lisp;
}

/// Runs `body` with standard output going nowhere: APPLY writes four
/// lines a call, which would bury the figures (the time still counts them).
template <typename Body>
auto quietly(Body body)
{
    const vt::DiscardedOutput quiet;
    return body();
}

/// Runs `body` in a child process and waits for it.
void inChild(const std::function<void()>& body)
{
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        std::fflush(stdout);
        std::_Exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("(a child failed: status %d)\n", status);
}

/// The source under a watchdog of `steps`: its steps a second.
void runaway(const char* name, const char* source, uint64_t steps)
{
    inChild([&] {
        Ref<Krell> lisp = interpreter({steps, SIZE_MAX});
        const double start = seconds();
        try {
            lisp->evaluateIn(lisp->parseExpression(source), nullptr);
            std::printf("runaway.%s ended before the watchdog\n", name);
            return;
        } catch (const Krell_LimitException&) {
        }
        const double took = seconds() - start;
        std::printf("runaway.%s.steps_per_second %.0f steps/s\n", name, double(steps) / took);
        std::printf("runaway.%s.watchdog %llu steps in %.3f s\n", name, (unsigned long long)steps,
                    took);
    });
}

void bytesPerFrame(int levels)
{
    inChild([&] {
        Ref<Krell> lisp = interpreter({});
        const double before = residentBytes();
        const std::string value = Krell::expressionToString(
            lisp->evaluateIn(lisp->parseExpression("(deep " + std::to_string(levels) + ")"),
                             nullptr)
                .get());
        const double grown = peakBytes() - before;
        std::printf("recursion.levels %d frames (value %s)\n", levels, value.c_str());
        std::printf("recursion.bytes_per_frame %.0f bytes (frame, environment, argument)\n",
                    grown / levels);
        std::printf("recursion.frame_record %zu bytes\n", sizeof(Krell_StackFrame));
    });
}

void legitimate(const char* name, const char* source)
{
    inChild([&] {
        Ref<Krell> lisp = interpreter({});
        const double before = residentBytes();
        const double start = seconds();
        const std::string value = quietly([&] {
            return Krell::expressionToString(
                lisp->evaluateIn(lisp->parseExpression(source), nullptr).get());
        });
        const double took = seconds() - start;
        std::printf("legitimate.%-10s %9.1f ms %8.1f MB peak %8.1f MB more  %s = %s\n", name,
                    took * 1000, peakBytes() / 1e6, grownMB(before), source, value.c_str());
    });
}

/// A process that computes without a pause, finishing over its slices of
/// 4 ms on the real clock.
void legitimateProcess(const char* name, const char* source)
{
    inChild([&] {
        Ref<Krell> lisp = interpreter({});
        const double before = residentBytes();
        const double start = seconds();
        Ref<Krell_Process> p = lisp->createProcess(lisp->parseExpression(source), nullptr);
        p->startProcess();
        int slices = 0;
        while (!p->isFinished()) {
            p->execute(4.0);
            ++slices;
        }
        const double took = seconds() - start;
        std::printf("legitimate.%-10s %9.1f ms %8.1f MB peak %8.1f MB more  %s = %s, %llu steps "
                    "in %d slices\n",
                    name, took * 1000, peakBytes() / 1e6, grownMB(before), source,
                    Krell::expressionToString(p->getResult().get()).c_str(),
                    (unsigned long long)p->stepsWithoutPause(), slices);
    });
}

} // namespace

int main(int argc, char** argv)
{
    // The recursion runs a tenth of the steps with no depth limit: fewer
    // than ten would leave it none, and it would grow until the system
    // stops it. Its frames take some 170 bytes a step, so the top keeps it
    // under 2 GB.
    const kxbench::Usage usage("limits_bench",
                               "limits_bench [watchdog steps, 10 to 100000000; 20000000]",
                               "The figures the interpreter's limits and the game's watchdog are "
                               "chosen from, each case in a child process of its own.");
    const uint64_t watchdog =
        usage.oneWholeOr(argc, argv, "watchdog steps", 10, 100000000, 20000000);
    registerLispTypes();
    runaway("tail_loop", "(spin)", watchdog);
    // Its stack grows a frame a level: a tenth of the steps keeps it to a
    // few hundred megabytes.
    runaway("recursion", "(endless)", watchdog / 10);
    bytesPerFrame(1000000);
    legitimate("tail_loop", "(count-down 1000000 0)");
    legitimate("build", "(nth 99999 (upto 100000))");
    legitimate("length", "(length (iota 100000 nil))");
    legitimate("mapcar", "(nth 99999 (mapcar (lambda (x) (* x 2)) (iota 100000 nil)))");
    legitimate("map", "(nth 5999 (map (lambda (x) (* x 2)) (iota 6000 nil)))");
    legitimate("fib", "(fib 25)");
    legitimateProcess("process", "(count-down 400000 0)");
    return 0;
}
