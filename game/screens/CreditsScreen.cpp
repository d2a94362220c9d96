#include "game/screens/CreditsScreen.h"

#include "game/screens/OverlayParts.h"
#include "game/screens/TitleScreen.h"
#include "platform/media/Input.h"
#include "platform/media/gfx/Draw.h"

namespace kestrix {

using namespace vt;

const std::vector<std::string>& CreditsScreen::lines()
{
    static const std::vector<std::string> text{"This game would not have been possible",
                                               "without the generosity of people that",
                                               "made all its art and sound in tools/",
                                               "",
                                               "The following assets have been used",
                                               "in this game:",
                                               "",
                                               "Ninja sprites by *Kestrix tools*",
                                               "Enemy sprites by *Kestrix tools*",
                                               "Tiles by *Kestrix tools*",
                                               "Items by *Kestrix tools*",
                                               "Menu sounds by *Kestrix tools*",
                                               "Jump sounds by *Kestrix tools*",
                                               "Parallax landscape by *Kestrix tools*",
                                               "",
                                               "Music by *Kestrix tools*",
                                               "",
                                               "See README.md for full URL's"};
    return text;
}

void CreditsScreen::loadResources()
{
    _font = ImageFont::load("incbin::small-font.ttf", 9);
}

void CreditsScreen::enter()
{
    for (const std::string& line : lines())
        addLine(line);
    Input::flushKeys();
}

void CreditsScreen::addLine(const std::string& text)
{
    Ref<TextRenderRequest> line =
        overlay::text(_font, text, 0, 144 + 12 * int(_creditsText.size()));
    add(line, "");
    _creditsText.push_back(line);
}

void CreditsScreen::update(float frameTime, int focusTaken, int covered)
{
    GameScreen::update(frameTime, focusTaken, covered);
    for (const Ref<TextRenderRequest>& line : _creditsText)
        line->move(0.0f, -0.1f); // a tenth of a pixel an update, whatever the frame time
}

void CreditsScreen::render(float frameTime)
{
    GameScreen::render(frameTime);
    Draw::cls();
}

void CreditsScreen::handleInput()
{
    if ((Input::keyHit(VK_ESCAPE) | Input::keyHit(VK_SPACE)) && _screenService)
        _screenService->switchScreen(Ref<GameScreen>(new TitleScreen()));
}

} // namespace kestrix
