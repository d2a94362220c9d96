// Kestrix: the program entry. For now the game object opens its window and
// runs the main loop until Escape.

#include "framework/Framework.h"
#include "framework/GameBase.h"
#include "platform/Display.h"
#include "platform/Exception.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "platform/reflect/Registry.h"

namespace kestrix {

using namespace vt;

/// Ends the program at once on Escape, and clears the screen each frame.
class EscapeService : public GameService
{
    VT_CLASS(EscapeService, GameService)
public:
    void update(float) override
    {
        if (Input::keyHit(VK_ESCAPE))
            immediateExit(0);
    }
    void render(float) override { Display::clear(0, 0, 0); }
};

class KestrixGame : public GameBase
{
    VT_CLASS(KestrixGame, GameBase)
public:
    void handleEvent(PlatformEvent*) override {}

    int run()
    {
        Display::setTitle("Kestrix");
        Display::showMouse(false);
        Input::enablePolling();
        DisplayMode mode;
        mode.width = 440;
        mode.height = 288;
        mode.renderDriver = "opengl";
        if (!Display::open(mode))
            throw Exception("Could not open the display: " + Display::lastError());
        _addKernelService(Ref<GameService>(new EscapeService()), nullptr);
        runLoop();
        shutdown();
        return 0;
    }
};

static void registerGameTypes()
{
    registerClass<EscapeService>("EscapeService", "implements=\"update, render\"");
    registerClass<KestrixGame>("KestrixGame");
}

} // namespace kestrix

int main()
{
    return vt::runGuarded([] {
        vt::registerFrameworkTypes();
        kestrix::registerGameTypes();
        vt::Ref<kestrix::KestrixGame> game(new kestrix::KestrixGame());
        return game->run();
    });
}
