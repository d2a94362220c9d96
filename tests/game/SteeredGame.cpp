/*
 * Setup adds a kernel service holding a plain pointer back to the game; each update passes through
 * it to onFrame, whose false result sets the game's finished flag.
 */
#include "SteeredGame.h"

#include "framework/GameKernel.h"
#include "platform/reflect/Registry.h"

namespace kxtest {

using namespace vt;

namespace {

class FrameHook : public GameService
{
    VT_CLASS(FrameHook, GameService)
public:
    void update(float) override
    {
        // The first call gets 0, the next 1; onFrame must be set by then, as an empty
        // std::function throws.
        if (!game->onFrame(frames++))
            game->_finished = 1;
    }
    SteeredGame* game = nullptr;
    int frames = 0;
};

} // namespace

void SteeredGame::registerTypes()
{
    registerClass<SteeredGame>("SteeredGame");
    registerClass<FrameHook>("FrameHook", "implements=\"update\"");
}

int SteeredGame::setupServices()
{
    KestrixGame::setupServices();
    Ref<FrameHook> hook(new FrameHook());
    // Set before the kernel gets the hook, because update uses the pointer unchecked.
    hook->game = this;
    _addKernelService(hook, nullptr);
    return 0;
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

} // namespace kxtest
