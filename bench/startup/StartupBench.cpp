// The game's start-up: `startup_child` (the game's own start-up on the
// dummy drivers) run in a fresh process 20 times (--runs N), timed from
// just before its exec to the first present of the title screen, which the
// child reports through a pipe before it exits. Prints the median and the
// maximum, and the median shares of loading the program and its shared
// libraries (exec to its first static constructor), the static
// constructors (to main), reading resource files, decoding images and
// decoding sounds. Ends with a non-zero status when a child fails.

#include "bench/Arguments.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

uint64_t monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000ull + uint64_t(t.tv_nsec);
}

struct Run
{
    double total, loading, constructors, resources, images, sounds; // ms
};

/// One child from exec to its report; false with a message on failure.
bool runOnce(const std::string& child, Run& run, std::string& error)
{
    int fds[2];
    if (pipe(fds) != 0) {
        error = "pipe failed";
        return false;
    }
    const uint64_t start = monotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("KX_STARTUP_REPORT_FD", std::to_string(fds[1]).c_str(), 1);
        execl(child.c_str(), child.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string line;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        line.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = WIFEXITED(status)
                    ? "the child ended with status " + std::to_string(WEXITSTATUS(status))
                    : "the child died of signal " + std::to_string(WTERMSIG(status));
        return false;
    }
    unsigned long long loadedAt, mainAt, presentAt, resources, images, sounds;
    if (std::sscanf(line.c_str(), "%llu %llu %llu %llu %llu %llu", &loadedAt, &mainAt, &presentAt,
                    &resources, &images, &sounds) != 6) {
        error = "the child reported no first present of the title";
        return false;
    }
    run = {double(presentAt - start) / 1e6,
           double(loadedAt - start) / 1e6,
           double(mainAt - loadedAt) / 1e6,
           double(resources) / 1e6,
           double(images) / 1e6,
           double(sounds) / 1e6};
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const kxbench::Usage usage("startup_bench", "startup_bench [--runs N, 1 to 10000; 20]",
                               "The game's start-up, from exec to the title's first present, "
                               "timed over N runs of startup_child beside it.");
    usage.answerHelp(argc, argv);
    int runs = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") != 0)
            usage.refuse("unknown option '" + std::string(argv[i]) + "'");
        runs = int(usage.whole("--runs", usage.valueOf(argc, argv, i), 1, 10000));
    }
    std::string self = argv[0];
    const std::string child = self.substr(0, self.rfind('/') + 1) + "startup_child";
    std::vector<double> total, loading, constructors, resources, images, sounds;
    for (int i = 0; i < runs; ++i) {
        Run run{};
        std::string error;
        if (!runOnce(child, run, error)) {
            std::fprintf(stderr, "startup_bench: run %d: %s\n", i + 1, error.c_str());
            return 1;
        }
        total.push_back(run.total);
        loading.push_back(run.loading);
        constructors.push_back(run.constructors);
        resources.push_back(run.resources);
        images.push_back(run.images);
        sounds.push_back(run.sounds);
    }
    const double m = median(total);
    std::printf("startup.runs %d count\n", runs);
    std::printf("startup.median %.1f ms goal: median under 150 ms\n", m);
    std::printf("startup.max %.1f ms\n", *std::max_element(total.begin(), total.end()));
    const auto share = [&](const char* name, const std::vector<double>& v) {
        const double x = median(v);
        std::printf("startup.%s %.1f ms %.0f%% of the median\n", name, x, 100.0 * x / m);
    };
    share("loading_program_and_libraries", loading);
    share("static_constructors", constructors);
    share("reading_resource_files", resources);
    share("decoding_images", images);
    share("decoding_sounds", sounds);
    return 0;
}
