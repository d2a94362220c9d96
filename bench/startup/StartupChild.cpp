// The game's own start-up as `kestrix` runs it, on the dummy drivers, in a
// process the start-up benchmark starts: at the first present of the title
// screen it writes one line to the descriptor in KX_STARTUP_REPORT_FD and
// ends with status 0. The line gives, in nanoseconds of the monotonic
// clock: the time the program's first static constructor ran (the shared
// libraries loaded), the time main began, the time of the present, and the
// time spent reading resource files, decoding images and decoding sounds.
// Without KX_STARTUP_REPORT_FD it starts the game as well and reports to
// nobody.

#include "bench/Arguments.h"
#include "drive/SteeredGame.h"
#include "framework/GameKernel.h"
#include "game/KestrixGame.h"
#include "game/Register.h"
#include "gfx/Register.h"
#include "platform/Hooks.h"
#include "platform/System.h"
#include "platform/WorkTimes.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/Display.h"
#include "scripting/screens/ScreenManagerService.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

uint64_t monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000ull + uint64_t(t.tv_nsec);
}

uint64_t g_mainStart = 0;
uint64_t g_loaded = 0;
int g_reportFd = -1;

__attribute__((constructor(101))) void loaded()
{
    g_loaded = monotonicNs();
}

class TitleWatch : public vt::Object
{
public:
    kestrix::KestrixGame* game = nullptr;
};

vt::Ref<vt::Object> presented(int, const vt::Ref<vt::Object>& data, vt::Object* context)
{
    const uint64_t at = monotonicNs();
    auto* watch = static_cast<TitleWatch*>(context);
    auto* screens = dynamic_cast<vt::ScreenManagerService*>(
        watch->game->getKernel()->getServiceByName("ScreenManagerService"));
    if (!screens || screens->getScreens().empty() ||
        screens->getScreens().back()->getClass()->getName() != "TitleScreen")
        return data;
    char line[200];
    const int n = std::snprintf(
        line, sizeof line, "%llu %llu %llu %llu %llu %llu\n", (unsigned long long)g_loaded,
        (unsigned long long)g_mainStart, (unsigned long long)at,
        (unsigned long long)vt::workNanoseconds(vt::Work::ReadingResourceFiles),
        (unsigned long long)vt::workNanoseconds(vt::Work::DecodingImages),
        (unsigned long long)vt::workNanoseconds(vt::Work::DecodingSounds));
    if (g_reportFd >= 0 && write(g_reportFd, line, size_t(n)) != n)
        _exit(3);
    _exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    g_mainStart = monotonicNs();
    const kxbench::Usage usage(
        "startup_child", "KX_STARTUP_REPORT_FD=FD startup_child",
        "The game's start-up, ended at the title's first present; the line of times goes to the "
        "descriptor FD. startup_bench starts it.");
    usage.takeNothing(argc, argv);
    // A descriptor that is not a number would be read as 0, standard input.
    if (const char* fd = std::getenv("KX_STARTUP_REPORT_FD"))
        g_reportFd = int(usage.whole("KX_STARTUP_REPORT_FD", fd, 1, 1u << 20));
    kxdrive::useHeadlessDrivers();
    return vt::runGuarded([] {
        vt::registerSmallFont();
        vt::changeDirectory(vt::applicationDirectory());
        kestrix::registerGameTypes();
        vt::Ref<kestrix::KestrixGame> game(new kestrix::KestrixGame());
        vt::Ref<TitleWatch> watch(new TitleWatch());
        watch->game = game.get();
        vt::addHook(vt::Display::presentHook(), presented, 0, watch.get());
        game->run();
        return 2; // the title was never presented
    });
}
