#pragma once
// CreditsScreen: the thanks, rising slowly from below the screen on a
// cleared back buffer until Escape or Space returns to a new title.

#include "gfx/requests/TextRenderRequest.h"
#include "platform/media/font/ImageFont.h"
#include "scripting/ResourceService.h"
#include "scripting/screens/GameScreen.h"
#include "scripting/screens/ScreenManagerService.h"

#include <string>
#include <vector>

namespace kestrix {

class CreditsScreen : public vt::GameScreen
{
    VT_CLASS(CreditsScreen, vt::GameScreen)
public:
    /// The credits, one entry a line.
    static const std::vector<std::string>& lines();

    void loadResources() override;
    void enter() override;
    void leave() override {}
    void update(float frameTime, int focusTaken, int covered) override;
    /// Clears the back buffer before the frame is drawn.
    void render(float frameTime) override;
    void handleInput() override;
    /// A centred white line 12 px below the previous one, the first just
    /// below the screen's bottom edge.
    virtual void addLine(const std::string& text);

    vt::Ref<vt::ResourceService> _resourcesDbService; // not used
    vt::Ref<vt::ScreenManagerService> _screenService;
    std::vector<vt::Ref<vt::TextRenderRequest>> _creditsText;
    vt::Ref<vt::ImageFont> _font;
};

} // namespace kestrix
