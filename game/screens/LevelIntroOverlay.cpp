/*
 * Builds a clear band and a title standing just off the right edge on entry, then moves both along
 * one timer in update until the overlay exits. The timer decides when each phase may start, while
 * the slide and the fade advance a fixed amount per update, so their length depends on the update
 * rate.
 */
#include "game/screens/LevelIntroOverlay.h"

#include "game/screens/OverlayParts.h"

namespace kestrix {

using namespace vt;

LevelIntroOverlay* LevelIntroOverlay::setTitle(const std::string& title)
{
    _titleText = title;
    return this;
}

void LevelIntroOverlay::loadResources()
{
    _isPopup = 1;
    _font = ImageFont::load("incbin::small-font.ttf", 9);
}

void LevelIntroOverlay::enter()
{
    _background = overlay::cover(0, 32, 220, 11);
    _levelTitle = overlay::text(_font, _titleText, 220, 33);
    add(_background, "");
    add(_levelTitle, "");
}

void LevelIntroOverlay::update(float frameTime, int focusTaken, int covered)
{
    GameScreen::update(frameTime, focusTaken, covered);
    _timer += frameTime;
    if (_timer >= 250.0f && _background && _levelTitle) {
        // In from the right until the title stands at 0; after 2500 ms out
        // to the left. Alpha values are not clamped.
        if (_levelTitle->getX() > 0.0f) {
            // From 220 the title needs 22 updates of 10 to reach 0, by which time the band's alpha
            // is about 0.66.
            _background->setBackgroundAlpha(_background->_backgroundAlpha + 0.03f);
            _levelTitle->move(-10.0f, 0.0f);
        } else if (_timer > 2500.0f) {
            _background->setBackgroundAlpha(_background->_backgroundAlpha - 0.03f);
            _levelTitle->move(-10.0f, 0.0f);
        }
    }
    if (_timer > 3000.0f)
        exitScreen();
}

void LevelIntroOverlay::leave()
{
    if (_background)
        remove(_background.get());
    if (_levelTitle)
        remove(_levelTitle.get());
    _background = nullptr;
    _levelTitle = nullptr;
    _font = nullptr;
}

} // namespace kestrix
