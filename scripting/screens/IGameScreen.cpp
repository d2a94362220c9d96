#include "scripting/screens/IGameScreen.h"

#include "framework/DependencyInjector.h"
#include "scripting/screens/ScreenManager.h"

namespace vt {

IGameScreen::~IGameScreen()
{
    // The injector keys its records by address: a later screen at the same
    // address must not inherit this one's fields.
    DependencyInjector::forget(this);
}

void IGameScreen::pushScreen(const Ref<IGameScreen>& screen)
{
    if (_parentManager)
        _parentManager->addScreen(screen);
}

void IGameScreen::switchScreen(const Ref<IGameScreen>& screen)
{
    if (_parentManager)
        _parentManager->switchScreen(screen);
}

} // namespace vt
