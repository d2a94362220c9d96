/*
 * Shows the credits as rising lines of text and goes back to the title on a key. loadResources has
 * to run before enter, as addLine builds each line with the font loaded there. enter turns the
 * fixed list of strings into text requests; each is held twice, by the screen's drawing through
 * add and by _creditsText, which update uses to move them.
 */
#include "game/screens/CreditsScreen.h"

#include "game/screens/OverlayParts.h"
#include "game/screens/TitleScreen.h"
#include "platform/media/Input.h"
#include "platform/media/gfx/Draw.h"

namespace kestrix {

using namespace vt;

const std::vector<std::string>& CreditsScreen::lines()
{
    // Who made what, plainly: the game's every picture, sound, tune and room
    // is the project's own, made by its tools (data/CREDITS.md tells how).
    static const std::vector<std::string> text{"Kestrix was made by the Kestrix project.",
                                               "Every picture, sound and tune in it",
                                               "was made for this game, from text,",
                                               "",
                                               "by the project's own tools:",
                                               "",
                                               "Pictures: palette-letter drawings",
                                               "(tools/assets/art)",
                                               "Sound effects: synthesised tones",
                                               "(tools/assets/audio/sfx.txt)",
                                               "Music: chords, melodies and drums",
                                               "(tools/assets/audio/music)",
                                               "Levels: rooms drawn as text",
                                               "(tools/maps/levels)",
                                               "",
                                               "Nothing was taken from any other",
                                               "game or asset pack.",
                                               "See data/CREDITS.md for how."};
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
    // Key presses made on the screen before must not end the credits at once.
    Input::flushKeys();
}

void CreditsScreen::addLine(const std::string& text)
{
    // The number of lines already added sets the height: the first stands at 144, the second at
    // 156, the eighteenth at 144 + 12 * 17 = 348. The push_back below must therefore follow, or
    // the first line would start at 156.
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
    // The single | asks for both keys on each call, where || would leave Space unasked after an
    // Escape.
    if ((Input::keyHit(VK_ESCAPE) | Input::keyHit(VK_SPACE)) && _screenService)
        _screenService->switchScreen(Ref<GameScreen>(new TitleScreen()));
}

} // namespace kestrix
