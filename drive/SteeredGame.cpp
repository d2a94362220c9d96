/*
 * Runs the game with a hook service that hands each kernel update to a driver's callback, or lets
 * a driver step the frames itself. setupServices adds the hook after the game's own services; its
 * update calls onFrame and finishes the game when that returns false. After begin, the driver
 * calls frame, which moves the fake clock on before it updates, renders and presents.
 */
#include "drive/SteeredGame.h"

#include "framework/GameKernel.h"
#include "platform/media/Display.h"
#include "platform/reflect/Registry.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace kxdrive {

using namespace vt;

namespace {

class FrameHook : public GameService
{
    VT_CLASS(FrameHook, GameService)
public:
    void update(float) override
    {
        // The frame number starts at 0 and goes up only while a callback is set, as the short
        // circuit skips frames++ otherwise.
        if (game->onFrame && !game->onFrame(frames++))
            game->_finished = 1;
    }
    SteeredGame* game = nullptr;
    int frames = 0;
};

double threadMs()
{
    // CPU time of the calling thread, so sleeps and other threads do not count: 2 s and 500000 ns
    // give 2000.5 ms.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

void useHeadlessDrivers()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Display::setVideoDriver("dummy");
    Display::forceRenderDriver("software");
}

void SteeredGame::registerTypes()
{
    registerClass<SteeredGame>("SteeredGame");
    registerClass<FrameHook>("FrameHook", "implements=\"update\"");
}

int SteeredGame::setupServices()
{
    KestrixGame::setupServices();
    Ref<FrameHook> hook(new FrameHook());
    hook->game = this;
    _addKernelService(hook, nullptr);
    return 0;
}

void SteeredGame::begin()
{
    startUp();
    getKernel()->start();
}

void SteeredGame::frame(FakeClock& clock, int ms, double* updateMs, double* renderMs)
{
    clock.advance(uint64_t(ms));
    const double a = threadMs();
    getKernel()->update(float(ms));
    const double b = threadMs();
    getKernel()->render(float(ms));
    const double c = threadMs();
    Display::flip(false);
    if (updateMs)
        *updateMs = b - a;
    if (renderMs)
        *renderMs = c - b;
}

ScreenManagerService* SteeredGame::screens()
{
    return dynamic_cast<ScreenManagerService*>(
        getKernel()->getServiceByName("ScreenManagerService"));
}

GameScreen* SteeredGame::top()
{
    auto all = screens()->getScreens();
    return all.empty() ? nullptr : all.back().get();
}

std::string SteeredGame::topName()
{
    GameScreen* t = top();
    return t ? t->getClass()->getName() : "";
}

bool SteeredGame::loading()
{
    return topName() == "GameplayLoadingScreen";
}

void SteeredGame::yieldToLoader()
{
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

} // namespace kxdrive
