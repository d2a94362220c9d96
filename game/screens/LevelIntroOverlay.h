#pragma once
// LevelIntroOverlay: a popup that slides the level's title across a dark
// band when a level starts, then slides it off and leaves.

#include "gfx/requests/RectangleRenderRequest.h"
#include "gfx/requests/TextRenderRequest.h"
#include "platform/media/font/ImageFont.h"
#include "scripting/AudioService.h"
#include "scripting/ResourceService.h"
#include "scripting/screens/GameScreen.h"

#include <string>

namespace kestrix {

class LevelIntroOverlay : public vt::GameScreen
{
    VT_CLASS(LevelIntroOverlay, vt::GameScreen)
public:
    /// The title shown by enter; returns the overlay.
    LevelIntroOverlay* setTitle(const std::string& title);
    /// A popup; loads the built-in font.
    void loadResources() override;
    void enter() override;
    void leave() override;
    /// After 250 ms the band darkens and the title slides in; after 2500 ms
    /// both go out again; after 3000 ms the overlay leaves.
    void update(float frameTime, int focusTaken, int covered) override;

    vt::Ref<vt::ResourceService> _resourcesDbService;   // not used
    vt::Ref<vt::AudioService> _audioService;            // not used
    vt::Ref<vt::SpriteRenderingService> _renderService; // not used
    vt::Ref<vt::RectangleRenderRequest> _background;
    vt::Ref<vt::TextRenderRequest> _levelTitle;
    vt::Ref<vt::ImageFont> _font;
    std::string _titleText;
    float _timer = 0.0f;
    uint8_t _finished = 0; // not used
};

} // namespace kestrix
