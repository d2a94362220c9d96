/*
 * Joins the screen stack to the kernel: the manager holds the order and runs the screens, while
 * this code supplies their services and keeps their render groups in step with the stack.
 * Additions prepare the screen before the manager sees it, and removals withdraw its group before
 * the manager frees it. Only GameScreens are visible through it.
 */
#include "scripting/screens/ScreenManagerService.h"

#include "framework/DependencyInjector.h"
#include "framework/GameKernel.h"
#include "gfx/SpriteRenderingService.h"
#include "platform/media/gfx/Draw.h"

namespace vt {

Ref<ScreenManagerService> ScreenManagerService::Create()
{
    return Ref<ScreenManagerService>(new ScreenManagerService());
}

ScreenManagerService::ScreenManagerService() : _screenManager(ScreenManager::Create()) {}

SpriteRenderingService* ScreenManagerService::getRenderer() const
{
    GameKernel* kernel = _kernelInfo ? _kernelInfo->getKernel() : nullptr;
    return kernel ? kernel->getService<SpriteRenderingService>() : nullptr;
}

// Null also when the top is not a GameScreen; popScreen and popScreenAndLeave then do nothing,
// though the stack is not empty.
GameScreen* ScreenManagerService::topScreen() const
{
    return dynamic_cast<GameScreen*>(_screenManager->top());
}

void ScreenManagerService::addScreen(const Ref<GameScreen>& screen, int /*unused*/)
{
    if (!screen)
        return;
    // Injection and the renderer come before the manager's addScreen, because that runs
    // loadResources and enter, which may need them.
    DependencyInjector::addInjectableFields(screen.get());
    injectServices(*DependencyInjector::_fetchObject(screen.get()),
                   _kernelInfo ? _kernelInfo->getKernel() : nullptr);
    if (SpriteRenderingService* renderer = getRenderer()) {
        renderer->add(Ref<RenderGroup>(screen->getRenderGroup()), "");
        screen->setRenderer(renderer);
    }
    _screenManager->addScreen(screen);
    screen->afterAdd();
}

void ScreenManagerService::switchScreen(const Ref<GameScreen>& screen)
{
    // This popScreen removes the top directly, without the exitScreen call the manager's own
    // makes.
    popScreen();
    Draw::cls();
    addScreen(screen, 1);
}

void ScreenManagerService::withdrawGroup(GameScreen* screen, SpriteRenderingService* renderer)
{
    if (renderer && screen)
        renderer->remove(screen->getRenderGroup(), 1);
}

void ScreenManagerService::removeScreen(GameScreen* screen)
{
    if (!screen)
        return;
    Ref<GameScreen> keep(screen);
    withdrawGroup(screen, getRenderer());
    _screenManager->removeScreen(screen);
}

void ScreenManagerService::popScreen()
{
    removeScreen(topScreen());
}

void ScreenManagerService::popScreenAndLeave()
{
    if (Ref<GameScreen> screen{topScreen()}) {
        screen->leave();
        removeScreen(screen.get());
    }
}

void ScreenManagerService::leaveAllScreens()
{
    // The loop walks a copy, so removals do not disturb it. The closing clearScreens also takes
    // screens that are not GameScreens and those a leave call added.
    for (const Ref<GameScreen>& screen : getScreens()) {
        screen->leave();
        removeScreen(screen.get());
    }
    clearScreens();
}

void ScreenManagerService::clearScreens()
{
    // The manager alone would leave the groups in the render queue, drawn
    // on after their screens were gone.
    SpriteRenderingService* renderer = getRenderer();
    for (const Ref<GameScreen>& screen : getScreens())
        withdrawGroup(screen.get(), renderer);
    _screenManager->clearScreens();
}

std::vector<Ref<GameScreen>> ScreenManagerService::getScreens() const
{
    std::vector<Ref<GameScreen>> screens;
    for (const Ref<IGameScreen>& s : _screenManager->getScreens())
        if (auto* g = dynamic_cast<GameScreen*>(s.get()))
            screens.emplace_back(g);
    return screens;
}

void ScreenManagerService::traceScreens() const
{
    _screenManager->traceScreens();
}

void ScreenManagerService::update(float frameTimeMs)
{
    // The cast drops the fraction and nothing carries it over: 16.7 becomes 16 each frame.
    _screenManager->update(int(frameTimeMs));
}

void ScreenManagerService::render(float frameTimeMs)
{
    _screenManager->render(int(frameTimeMs));
}

} // namespace vt
