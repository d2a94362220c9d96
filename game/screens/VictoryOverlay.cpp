/*
 * Prepares everything in enter, hidden or clear, and lets update reveal it in turn: the cover
 * darkens, then the window action is pushed, then a second timer shows the lines, while the
 * picture fades in alongside. loadResources must run before enter, since it loads the font and
 * stores the zone count that enter prints. The statistics are read once and do not change while
 * shown.
 */
#include "game/screens/VictoryOverlay.h"

#include "game/screens/GameOverOverlay.h"
#include "game/screens/OverlayParts.h"
#include "platform/System.h"
#include "platform/Time.h"
#include "platform/media/Input.h"

#include <cmath>

namespace kestrix {

using namespace vt;

void VictoryOverlay::loadResources()
{
    _isPopup = 1;
    _font = ImageFont::load("incbin::small-font.ttf", 9);
    if (!_sessionDb)
        return;
    int64_t zones = 0;
    // rfind from position 0 matches only at the start of the key, and the comparison adds 1 or 0.
    // The total's own key, "stats.zones_explored", has no dot after "zones", so it is not counted
    // itself.
    for (const auto& [key, value] : _sessionDb->getSession()->getData())
        zones += key.rfind("stats.zones.", 0) == 0;
    _sessionDb->setInt("stats.zones_explored", zones);
}

std::string VictoryOverlay::_percentage(int value, int total) const
{
    // Rounding up makes any count above zero show at least 1%: 5 of 22 is 22.7 and gives 23%. The
    // doubles keep the fraction that integer division would drop. total must not be 0.
    return std::to_string(int64_t(std::ceil(double(value) * 100.0 / double(total)))) + "%";
}

Ref<TextRenderRequest> VictoryOverlay::line(const std::string& text, int y)
{
    Ref<TextRenderRequest> request = overlay::text(_font, text, 0, y);
    request->hide();
    return request;
}

void VictoryOverlay::enter()
{
    Ref<Image> picture =
        _resourcesDbService ? _resourcesDbService->getImage("trevok.ui.you_won") : nullptr;
    _gameOverText = overlay::picture(picture, 35, 10);
    _backgroundHider = overlay::cover(0, 0, 220, 144);
    _pushStart = line("Press SPACE to restart", 130);

    auto stat = [&](const char* key) { return _sessionDb ? _sessionDb->getInt(key) : 0; };
    const int64_t seconds = (int64_t(millis()) - stat("stats.start_time")) / 1000;
    // Seconds below 10 get a leading zero and minutes are not turned into hours: 125 gives 2:05,
    // 3725 gives 62:05.
    const int64_t s = seconds % 60;
    _timeTaken = line("Time Taken: " + std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") +
                          std::to_string(s),
                      63);
    _enemiesDefeated =
        line("Enemies Defeated: " + std::to_string(stat("stats.enemies_defeated")), 78);
    const int items = int(stat("stats.items_collected"));
    _itemsCollected = line("Items Collected: " + std::to_string(items) + " (" +
                               _percentage(items, kTotalItems) + ")",
                           93);
    const int zones = int(stat("stats.zones_explored"));
    _zonesExplored = line("Zones Explored: " + std::to_string(zones) + " (" +
                              _percentage(zones, kTotalZones) + ")",
                          108);

    // The cover goes into the shared "effects" group, not among the overlay's own requests.
    // Without that group it is not added, though update still counts its alpha.
    if (RenderGroup* effects = _renderService ? _renderService->getGroup("effects") : nullptr)
        effects->add(_backgroundHider, "");
    for (const Ref<AbstractRenderRequest>& r :
         std::vector<Ref<AbstractRenderRequest>>{_gameOverText, _pushStart, _timeTaken,
                                                 _enemiesDefeated, _itemsCollected, _zonesExplored})
        add(r, "");

    // Only built here; update pushes it once the cover is dark enough. Its text is empty because
    // the statistics are requests of their own.
    _windowAppear = Ref<ShowMessageBoxAction>(new ShowMessageBoxAction());
    _windowAppear->setX(10.0f);
    _windowAppear->setY(55.0f);
    _windowAppear->setWidth(200.0f);
    _windowAppear->setHeight(71.0f);
    _windowAppear->setBackgroundAlpha(1.0f);
    _windowAppear->setBackgroundHex("#533B1C");
    _windowAppear->setFrame("trevok.ui.window_frame");
    _windowAppear->setText("");
    Input::flushKeys();
}

void VictoryOverlay::update(float frameTime, int focusTaken, int covered)
{
    GameScreen::update(frameTime, focusTaken, covered);
    if (_allDone || !_gameOverText)
        return;
    if (_gameOverText->getAlpha() < 1.0f)
        _gameOverText->SetAlpha(_gameOverText->getAlpha() + 0.02f);
    _backgroundTimer += frameTime;
    if (_backgroundTimer > 500.0f) {
        // At 0.01 per update the cover needs about 75 updates to reach 0.75. Only then is the
        // window pushed, and _windowAppearing keeps it to one push.
        if (!_backgroundHiderAnim) {
            _backgroundHiderAnim = 1;
        } else if (_backgroundHider->_backgroundAlpha < 0.75f) {
            _backgroundHider->setBackgroundAlpha(_backgroundHider->_backgroundAlpha + 0.01f);
        } else if (!_windowAppearing) {
            if (_bgService)
                _bgService->pushAction(_windowAppear);
            _windowAppearing = 1;
        }
    }
    if (!_windowAppearing)
        return;
    _textTimer += frameTime;
    const std::pair<float, TextRenderRequest*> lines[] = {{250.0f, _timeTaken.get()},
                                                          {750.0f, _enemiesDefeated.get()},
                                                          {1250.0f, _itemsCollected.get()},
                                                          {1750.0f, _zonesExplored.get()},
                                                          {2250.0f, _pushStart.get()}};
    for (const auto& [after, request] : lines)
        if (_textTimer > after && !request->isVisible())
            request->show();
    // The last line has the same limit and is handled first, so all five are showing before
    // _allDone ends the updates.
    if (_textTimer > 2250.0f)
        _allDone = 1;
}

void VictoryOverlay::handleInput()
{
    if (Input::keyHit(VK_ESCAPE))
        immediateExit(0);
    // The prompt is the last line to appear, so Space does nothing until the sequence is complete.
    if (_pushStart && _pushStart->isVisible() && Input::keyHit(VK_SPACE))
        GameOverOverlay::returnToTitle(_screenService.get());
}

} // namespace kestrix
