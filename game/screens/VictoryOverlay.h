#pragma once
// VictoryOverlay: a popup over the level when the final boss falls: the
// victory picture fades in, the level darkens to three quarters, a framed
// window opens and four lines of statistics appear one by one (time,
// enemies, items, zones), then Space returns to a new title screen. The
// level's music plays on. Escape ends the program.

#include "gfx/SpriteRenderingService.h"
#include "gfx/requests/ImageSprite.h"
#include "gfx/requests/RectangleRenderRequest.h"
#include "gfx/requests/TextRenderRequest.h"
#include "platform/media/font/ImageFont.h"
#include "scripting/AudioService.h"
#include "scripting/GameSessionService.h"
#include "scripting/ResourceService.h"
#include "scripting/actions/BackgroundActionsService.h"
#include "scripting/actions/BorderedBoxRequest.h"
#include "scripting/actions/ShowMessageBoxAction.h"
#include "scripting/screens/GameScreen.h"
#include "scripting/screens/ScreenManagerService.h"

#include <string>

namespace kestrix {

class VictoryOverlay : public vt::GameScreen
{
    VT_CLASS(VictoryOverlay, vt::GameScreen)
public:
    static constexpr int kTotalItems = 9;
    static constexpr int kTotalZones = 22;

    /// A popup; loads the built-in font; "stats.zones_explored" = the
    /// number of session keys beginning "stats.zones.".
    void loadResources() override;
    void enter() override;
    void leave() override {}
    void update(float frameTime, int focusTaken, int covered) override;
    void handleInput() override;
    /// The smallest whole percentage not below value / total, with "%".
    [[nodiscard]] virtual std::string _percentage(int value, int total) const;

    vt::Ref<vt::ResourceService> _resourcesDbService;
    vt::Ref<vt::ScreenManagerService> _screenService;
    vt::Ref<vt::AudioService> _audioService;               // not used
    vt::Ref<vt::BackgroundActionsService> _actionsService; // not used
    vt::Ref<vt::SpriteRenderingService> _renderService;
    vt::Ref<vt::BackgroundActionsService> _bgService;
    vt::Ref<vt::GameSessionService> _sessionDb;
    vt::Ref<vt::ImageSprite> _gameOverText;
    vt::Ref<vt::RectangleRenderRequest> _backgroundHider;
    uint8_t _backgroundHiderAnim = 0;
    float _backgroundTimer = 0.0f;
    vt::Ref<vt::TextRenderRequest> _pushStart;
    vt::Ref<vt::BorderedBoxRequest> _window; // never created
    vt::Ref<vt::ShowMessageBoxAction> _windowAppear;
    vt::Ref<vt::TextRenderRequest> _timeTaken;
    vt::Ref<vt::TextRenderRequest> _enemiesDefeated;
    vt::Ref<vt::TextRenderRequest> _itemsCollected;
    vt::Ref<vt::TextRenderRequest> _zonesExplored;
    vt::Ref<vt::ImageFont> _font;
    uint8_t _titleAppearing = 0; // not used
    uint8_t _windowAppearing = 0;
    uint8_t _allDone = 0;
    float _textTimer = 0.0f;

private:
    /// A hidden statistics line at height y.
    vt::Ref<vt::TextRenderRequest> line(const std::string& text, int y);
};

} // namespace kestrix
