#include "game/KestrixGame.h"

#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/media/Display.h"
#include "platform/media/Input.h"

namespace kestrix {

using namespace vt;

void EscapeService::update(float)
{
    if (Input::keyHit(VK_ESCAPE))
        immediateExit(0);
}

void EscapeService::render(float)
{
    Display::clear(0, 0, 0);
}

int KestrixGame::run()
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

} // namespace kestrix
