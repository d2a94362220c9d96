/*
 * Runs the game-over popup in timed stages and then leads back to the title. enter builds the
 * three requests that update fades and reveals, and handleInput accepts Space only once update has
 * shown the prompt. The dark cover is thus what gates the way out.
 */
#include "game/screens/GameOverOverlay.h"

#include "game/screens/OverlayParts.h"

#include "platform/System.h"
#include "platform/media/Input.h"
#include "platform/reflect/Class.h"

namespace kestrix {

using namespace vt;

void GameOverOverlay::loadResources()
{
    _isPopup = 1;
    _font = ImageFont::load("incbin::small-font.ttf", 9);
}

void GameOverOverlay::enter()
{
    // Without a resource service the picture is null, and the overlay is still built.
    Ref<Image> picture =
        _resourcesDbService ? _resourcesDbService->getImage("trevok.ui.game_over") : nullptr;
    _gameOverText = overlay::picture(picture, 59, 24);
    _backgroundHider = overlay::cover(0, 0, 220, 144);
    _pushStart = overlay::text(_font, "Press SPACE to continue", 0, 120);
    _pushStart->hide();
    add(_backgroundHider, "");
    add(_gameOverText, "");
    add(_pushStart, "");
    if (_audioService) {
        _audioService->stopMusic();
        _audioService->playMusic("trevok.music.game_over");
    }
    Input::flushKeys();
}

void GameOverOverlay::update(float frameTime, int focusTaken, int covered)
{
    GameScreen::update(frameTime, focusTaken, covered);
    // Nothing to animate until enter has built the requests.
    if (!_gameOverText)
        return;
    if (_gameOverText->getAlpha() < 1.0f)
        _gameOverText->SetAlpha(_gameOverText->getAlpha() + 0.02f);
    _backgroundTimer += frameTime;
    if (_backgroundTimer > 500.0f) {
        // The first update past 500 ms only sets the flag; darkening starts with the next one, by
        // 0.01 an update, so a full fade takes about 100 updates.
        if (!_backgroundHiderAnim)
            _backgroundHiderAnim = 1;
        else // no upper limit
            _backgroundHider->setBackgroundAlpha(_backgroundHider->_backgroundAlpha + 0.01f);
    }
    if (_backgroundHider->_backgroundAlpha >= 1.0f)
        _pushStart->show();
}

void GameOverOverlay::handleInput()
{
    if (Input::keyHit(VK_ESCAPE))
        immediateExit(0);
    if (_pushStart && _pushStart->isVisible() && Input::keyHit(VK_SPACE))
        returnToTitle(_screenService.get());
}

void GameOverOverlay::returnToTitle(ScreenManagerService* screens)
{
    if (screens)
        screens->leaveAllScreens();
    // The title is found by its registered name. If none is registered, the screens have still
    // left and no new one is added.
    const Class* title = Class::forName("TitleScreen");
    Ref<GameScreen> next = title ? cast<GameScreen>(title->create()) : nullptr;
    if (next && screens)
        screens->addScreen(next, 1);
}

} // namespace kestrix
