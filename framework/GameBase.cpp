/*
 * Drives the game: the constructor creates the kernel and joins the emit-event hook chain, and
 * runLoop then updates and renders the kernel's services until isFinished turns true. Events
 * arrive at the static hook, which finds the game object through its context and calls handleEvent
 * on it. The service calls pass through to the kernel.
 */
#include "framework/GameBase.h"

#include "platform/EventPump.h"
#include "platform/Exception.h"
#include "platform/Hooks.h"
#include "platform/System.h"
#include "platform/Time.h"
#include "platform/media/Display.h"

namespace vt {

GameBase::GameBase() : _kernel(new GameKernel())
{
    addHook(emitEventHook(), &GameBase::handleEvents, 0, this);
    catchCloseSignals();
}

GameBase::~GameBase()
{
    // Function and context together name the entry to remove; left in place, it would hand a
    // destroyed game object to handleEvents.
    removeHook(emitEventHook(), &GameBase::handleEvents, this);
}

void GameBase::setFrameRate(int framesPerSecond)
{
    if (framesPerSecond < 1)
        throw Exception("Frame rate must be at least 1");
    _frameRate = framesPerSecond;
}

Ref<Object> GameBase::handleEvents(int, const Ref<Object>& data, Object* context)
{
    auto* event = dynamic_cast<PlatformEvent*>(data.get());
    // The event is Null when the data is no PlatformEvent, as after the EventService has consumed
    // a named event, so handleEvent must check it.
    if (auto* game = dynamic_cast<GameBase*>(context))
        game->handleEvent(event);
    // Here, not in each screen: a close request holds on every screen, the
    // loading screen's and the overlays' too.
    if (event && event->id == EVENT_APP_CLOSE)
        immediateExit(0);
    return data;
}

void GameBase::runLoop()
{
    Ref<PeriodicTimer> timer(new PeriodicTimer(_frameRate));
    // Integer division: 60 frames per second give 16, and a rate above 1000 gives 0.
    float frameTime = static_cast<float>(1000 / _frameRate);
    uint64_t previous = millis();
    _kernel->start();
    do {
        _kernel->update(frameTime);
        _kernel->render(frameTime);
        timer->wait();
        Display::flip(false);
        // Measured across the wait and the flip, so the next update receives the full length of
        // the frame before it.
        frameTime = static_cast<float>(millis() - previous);
        previous = millis();
    } while (!isFinished());
    _kernel->stop();
}

void GameBase::shutdown()
{
    Display::close();
}

void GameBase::addServiceToKernel(Ref<GameService> service, const Class* cls)
{
    _kernel->addService(cls, std::move(service));
}

void GameBase::_addKernelService(Ref<GameService> service, const Class* cls)
{
    addServiceToKernel(std::move(service), cls);
}

GameService* GameBase::_getKernelService(const Class* cls) const
{
    return _kernel->getService(cls);
}

GameService* GameBase::_getKernelServiceByName(const std::string& name) const
{
    const Class* cls = Class::forName(name);
    return cls ? _kernel->getService(cls) : nullptr;
}

} // namespace vt
