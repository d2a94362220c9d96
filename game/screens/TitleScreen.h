#pragma once
// TitleScreen: the game's first screen and the one it returns to after a
// game over or a victory. The title music plays over the scrolling
// overworld landscape while a black cover lifts and the logo fades in;
// then "Press SPACE to start", then a four-entry menu (start, continue,
// which is never enabled, credits, exit). Start and credits fade to black
// before the next screen comes.

#include "gfx/RenderGroup.h"
#include "gfx/SpriteRenderingService.h"
#include "gfx/requests/ImageSprite.h"
#include "gfx/requests/ParallaxBackgroundRequest.h"
#include "gfx/requests/RectangleRenderRequest.h"
#include "gfx/requests/TextRenderRequest.h"
#include "platform/media/font/ImageFont.h"
#include "scripting/AudioService.h"
#include "scripting/GameSessionService.h"
#include "scripting/ResourceService.h"
#include "scripting/actions/BackgroundActionsService.h"
#include "scripting/actions/FadeScreenAction.h"
#include "scripting/screens/GameScreen.h"
#include "scripting/screens/ScreenManagerService.h"

#include <array>

namespace kestrix {

class TitleScreen : public vt::GameScreen
{
    VT_CLASS(TitleScreen, vt::GameScreen)
public:
    static constexpr uint8_t BUTTON_START = 1;
    static constexpr uint8_t BUTTON_CONTINUE = 2;
    static constexpr uint8_t BUTTON_CREDITS = 3;
    static constexpr uint8_t BUTTON_EXIT = 4;

    /// The font, the title's and the backgrounds' resource files (on every
    /// visit), and the title music. Without its own resource file, or with
    /// one that defines no logo or no menu, the title could not be shown or
    /// used: that fails with "Couldn't load " + the file, after a line
    /// saying why. The backgrounds' file is only said to be missing.
    void loadResources() override;
    void enter() override;
    void leave() override {}
    /// Takes out the "effects" group this visit added.
    void freeResources() override;
    void update(float frameTime, int focusTaken, int covered) override;
    void handleInput() override;

    /// One entry up or down, skipping a dimmed continue; nothing at the ends.
    virtual void moveUp();
    virtual void moveDown();
    virtual void hideEverything();
    /// Acts on the selected entry once the fade to black has finished.
    virtual void doSelection();
    virtual void highlightCurrentButton();

    vt::Ref<vt::ResourceService> _resourcesDbService;
    vt::Ref<vt::ScreenManagerService> _screenService;
    vt::Ref<vt::AudioService> _audioService;
    vt::Ref<vt::BackgroundActionsService> _actionsService;
    vt::Ref<vt::SpriteRenderingService> _renderService;
    vt::Ref<vt::GameSessionService> _sessionDb;
    vt::Ref<vt::ImageSprite> _logo;
    vt::Ref<vt::ImageSprite> _logoBandana;
    vt::Ref<vt::ParallaxBackgroundRequest> _background;
    vt::Ref<vt::RectangleRenderRequest> _backgroundHider;
    uint8_t _backgroundHiderAnim = 0;
    uint8_t _logoAnim = 0;
    float _backgroundTimer = 0.0f;
    float _logoTimer = 0.0f;
    vt::Ref<vt::RectangleRenderRequest> _pushStartBg;
    vt::Ref<vt::TextRenderRequest> _pushStart;
    vt::Ref<vt::ImageFont> _font;
    vt::Ref<vt::ImageSprite> _buttonStart;
    vt::Ref<vt::ImageSprite> _buttonContinue;
    vt::Ref<vt::ImageSprite> _buttonCredits;
    vt::Ref<vt::ImageSprite> _buttonExit;
    vt::Ref<vt::TextRenderRequest> _homepage; // never created
    vt::Ref<vt::TextRenderRequest> _version;  // never created
    uint8_t _animFinished = 0;
    uint8_t _doNext = 0;
    uint8_t _currentButton = BUTTON_START;
    vt::Ref<vt::FadeScreenAction> _fadeOut;

private:
    void requireTitleFile(const std::string& path, bool read) const;
    void move(int step);
    /// The four menu entries, start first.
    [[nodiscard]] std::array<vt::ImageSprite*, 4> buttons() const;
    vt::Ref<vt::RenderGroup> _effects; // the group this visit added
};

} // namespace kestrix
