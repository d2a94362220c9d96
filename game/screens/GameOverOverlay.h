#pragma once
// GameOverOverlay: a popup over the level when the player dies: the
// game-over picture fades in, the level darkens after half a second, its
// music gives way to the game-over tune, and once the level is dark Space
// returns to a new title screen. Escape ends the program.

#include "gfx/SpriteRenderingService.h"
#include "gfx/requests/ImageSprite.h"
#include "gfx/requests/RectangleRenderRequest.h"
#include "gfx/requests/TextRenderRequest.h"
#include "platform/media/font/ImageFont.h"
#include "scripting/AudioService.h"
#include "scripting/ResourceService.h"
#include "scripting/actions/BackgroundActionsService.h"
#include "scripting/screens/GameScreen.h"
#include "scripting/screens/ScreenManagerService.h"

namespace kestrix {

class GameOverOverlay : public vt::GameScreen
{
    VT_CLASS(GameOverOverlay, vt::GameScreen)
public:
    /// A popup; loads the built-in font.
    void loadResources() override;
    void enter() override;
    void leave() override {}
    void update(float frameTime, int focusTaken, int covered) override;
    void handleInput() override;

    /// Every screen leaves; a new screen of the class named "TitleScreen"
    /// is added. Shared by the victory overlay.
    static void returnToTitle(vt::ScreenManagerService* screens);

    vt::Ref<vt::ResourceService> _resourcesDbService;
    vt::Ref<vt::ScreenManagerService> _screenService;
    vt::Ref<vt::AudioService> _audioService;
    vt::Ref<vt::BackgroundActionsService> _actionsService; // not used
    vt::Ref<vt::SpriteRenderingService> _renderService;    // not used
    vt::Ref<vt::ImageSprite> _gameOverText;
    vt::Ref<vt::RectangleRenderRequest> _backgroundHider;
    uint8_t _backgroundHiderAnim = 0;
    float _backgroundTimer = 0.0f;
    vt::Ref<vt::TextRenderRequest> _pushStart;
    vt::Ref<vt::ImageFont> _font;
};

} // namespace kestrix
