/*
 * Gives screens their shared exit path and forwards drawing requests to a render group that lives
 * as long as the screen. Leaving either tears everything down at once or, with a transition-off
 * time set, just marks the screen and calls leave.
 */
#include "scripting/screens/GameScreen.h"

#include "gfx/SpriteRenderingService.h"
#include "scripting/screens/ScreenManager.h"

namespace vt {

GameScreen::GameScreen() : _group(new RenderGroup()) {}

void GameScreen::update(float /*frameTime*/, int focusTaken, int /*covered*/)
{
    // Overwritten on each update, so it reflects the latest call.
    _noFocus = focusTaken;
}

void GameScreen::exitScreen()
{
    // Taking the screen off the stack may drop the last reference to it.
    Ref<GameScreen> keep(this);
    _screenExiting = 1;
    // With a time above 0 the screen stays on the stack and its group stays with the renderer.
    if (_transitionOffTime <= 0) {
        if (ScreenManager* manager = getParent())
            manager->removeScreen(this);
        _group->clear();
        if (_renderer)
            _renderer->remove(_group.get(), 1);
    }
    // Runs after the removal, so the screen may already be off the stack here.
    leave();
}

void GameScreen::add(const Ref<AbstractRenderRequest>& request, const std::string& name)
{
    _group->add(request, name);
}

void GameScreen::remove(AbstractRenderRequest* request)
{
    _group->remove(request);
}

void GameScreen::removeByName(const std::string& name)
{
    _group->removeByName(name);
}

} // namespace vt
