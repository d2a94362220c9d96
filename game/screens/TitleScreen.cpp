/*
 * Runs the title as a chain of steps held in a few flags and timers. loadResources must come
 * before enter, which builds the pictures up front and hides those that come later; update then
 * lifts the cover and fades in the logo until _animFinished is set. From there handleInput takes
 * over: Space first opens the menu, then starts a fade for the chosen entry. update watches that
 * fade, sets _doNext when it has finished and calls doSelection on the following update.
 */
#include "game/screens/TitleScreen.h"

#include "framework/Problems.h"
#include "game/screens/CreditsScreen.h"
#include "game/screens/GameplayLoadingScreen.h"
#include "game/screens/GameplayScreen.h"
#include "game/screens/OverlayParts.h"
#include "gfx/resources/AnimationResource.h"
#include "gfx/resources/ResourceManager.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/Input.h"

#include <array>

namespace kestrix {

using namespace vt;

namespace {

// The menu strip's frames: each entry's plain frame, highlighted one after.
constexpr int kPlainFrame[] = {0, 0, 2, 4, 6};

} // namespace

void TitleScreen::loadResources()
{
    _font = ImageFont::load("incbin::small-font.ttf", 9);
    if (!_resourcesDbService)
        return;
    const std::string data = applicationDirectory() + "/data/resource_db/";
    // The same file is checked twice: before loading, that it can be read, and after loading, that
    // the logo and the menu strip are defined. The backgrounds file gets neither check.
    requireTitleFile(data + "title/resources.vask", false);
    _resourcesDbService->loadResourceFile(data + "title/resources.vask", true);
    requireTitleFile(data + "title/resources.vask", true);
    _resourcesDbService->loadResourceFile(data + "backgrounds/resources.vask", true);
    _resourcesDbService->get("trevok.title.music", false);
}

// Before reading, that the file can be read; after, that it defined what
// the title draws.
void TitleScreen::requireTitleFile(const std::string& path, bool read) const
{
    // Stays empty as long as nothing is wrong. Once one name is missing the next is not looked up,
    // so the report gives the first.
    std::string why;
    if (!read)
        why = whyUnreadable(path);
    else
        for (const char* name : {"trevok.title.logo", "trevok.title.buttons.small"})
            if (why.empty() && !_resourcesDbService->getManager()->_getResource(name))
                why = std::string("it defines no ") + name;
    if (why.empty())
        return;
    reportProblem("Reading the title's resource file " + path + ": " + why +
                  ", and the title cannot be shown without it:");
    throw Exception("Couldn't load " + path);
}

void TitleScreen::enter()
{
    if (_audioService)
        _audioService->playMusic("trevok.title.music");
    auto image = [&](const char* name) {
        return _resourcesDbService ? _resourcesDbService->getImage(name) : nullptr;
    };
    _logo = overlay::picture(image("trevok.title.logo"), 48, 16);
    _logoBandana = overlay::picture(image("trevok.title.bandana"), 133, 25);
    if (_resourcesDbService)
        _logoBandana->setAnimation(
            cast<AnimationResource>(_resourcesDbService->get("trevok.title.bandana_anim", false)));
    _logoBandana->play("default", 1.0f);

    _background =
        GameplayScreen::buildBackground(_resourcesDbService.get(), "trevok.backgrounds.overworld");
    add(_background, "");
    // Added between the landscape and the logo, and opaque at first, so the landscape comes out
    // only as update lowers the alpha.
    _backgroundHider = overlay::cover(0, 0, 220, 144);
    _backgroundHider->setBackgroundAlpha(1.0f);
    add(_backgroundHider, "");
    add(_logo, "");
    add(_logoBandana, "");

    _pushStart = overlay::text(_font, "Press SPACE to start", 0, 120);
    _pushStart->hide();
    _pushStartBg = overlay::cover(0, 118, 220, 13);
    _pushStartBg->setBackgroundAlpha(0.5f);
    _pushStartBg->hide();
    add(_pushStartBg, "");
    add(_pushStart, "");

    Ref<Image> buttons = image("trevok.title.buttons.small");
    Ref<ImageSprite>* entries[] = {&_buttonStart, &_buttonContinue, &_buttonCredits, &_buttonExit};
    for (int i = 0; i < 4; ++i) {
        Ref<ImageSprite>& entry = *entries[i];
        // The entries stand 13 px apart, at y 86, 99, 112 and 125. kPlainFrame is indexed by the
        // BUTTON_ values, which start at 1, hence i + 1; start gets its highlighted frame because
        // _currentButton begins there.
        entry = ImageSprite::Create(buttons, 75, 86 + 13 * i);
        entry->ignoreCamera(1);
        entry->setBlendMode(3);
        entry->setFrame(i == 0 ? 1 : kPlainFrame[i + 1]);
        entry->hide();
    }
    for (Ref<ImageSprite>* entry : entries)
        add(*entry, "");
    // The half alpha is also the mark that continue is disabled: move steps over the entry unless
    // its alpha is exactly 1.
    _buttonContinue->SetAlpha(0.5f);

    // Other screens reach the group by its name: VictoryOverlay puts its dark cover into the one
    // called "effects".
    _effects = Ref<RenderGroup>(new RenderGroup());
    if (_renderService)
        _renderService->add(_effects, "effects");
}

void TitleScreen::freeResources()
{
    if (!_effects || !_renderService)
        return;
    // The name maps to the newest group only: a later visit's group keeps it.
    if (_renderService->getRenderQueue()->getRequest("effects") == _effects.get())
        _renderService->removeGroup("effects");
    else
        _renderService->remove(_effects.get(), 1);
    _effects = nullptr;
}

void TitleScreen::update(float frameTime, int focusTaken, int covered)
{
    GameScreen::update(frameTime, focusTaken, covered);
    if (_background)
        _background->scrollLayers(-1.0f, 0.0f);
    if (_doNext)
        doSelection();
    if (_fadeOut) {
        // Hiding waits for the 100 ms in which the fade holds its final colour, so the pictures do
        // not vanish in plain sight.
        if (_fadeOut->isKeeping())
            hideEverything();
        if (_fadeOut->isFinished())
            _doNext = 1;
    }
    if (_animFinished || !_logo)
        return;
    _backgroundTimer += frameTime;
    _logoTimer += frameTime;
    // The first update past 500 ms only sets the flag. Each later one takes 0.01 off the cover, so
    // lifting it fully takes about 100 updates, however long they are.
    if (_backgroundTimer > 500.0f) {
        if (!_backgroundHiderAnim)
            _backgroundHiderAnim = 1;
        else // no lower limit: it falls until the intro ends
            _backgroundHider->setBackgroundAlpha(_backgroundHider->_backgroundAlpha - 0.01f);
    }
    // The logo waits a second longer and rises by the same 0.01 per update; its alpha, not a
    // timer, ends the intro below.
    if (_logoTimer > 1500.0f) {
        if (!_logoAnim) {
            _logoAnim = 1;
        } else {
            _logo->SetAlpha(_logo->getAlpha() + 0.01f);
            _logoBandana->SetAlpha(_logoBandana->getAlpha() + 0.01f);
        }
    }
    if (_logo->getAlpha() >= 1.0f) {
        _animFinished = 1;
        _pushStart->show();
        _pushStartBg->show();
    }
}

void TitleScreen::handleInput()
{
    if (Input::keyHit(VK_ESCAPE))
        immediateExit(0);
    if (Input::keyHit(VK_SPACE)) {
        if (_animFinished && _pushStart && _pushStart->isVisible()) {
            if (_audioService)
                _audioService->playSoundResource("trevok.title.menu_select");
            _pushStart->hide();
            _pushStartBg->hide();
            for (ImageSprite* entry : buttons())
                entry->show();
            // The entries have just become visible, so without the return this same press would go
            // on to the block below and act on the selected entry.
            Input::flushKeys();
            return;
        }
        if (_buttonStart && _buttonStart->isVisible()) {
            if (_audioService)
                _audioService->playSoundResource("trevok.title.menu_select");
            // Start and credits only begin a fade here, and doSelection makes the switch later.
            // Exit leaves at once, and continue does nothing.
            if (_currentButton == BUTTON_START || _currentButton == BUTTON_CREDITS) {
                _fadeOut = Ref<FadeScreenAction>(new FadeScreenAction());
                _fadeOut->setDuration(250.0f)->setKeepDuration(100.0f)->setFinalColor(0);
                if (_actionsService)
                    _actionsService->pushAction(_fadeOut);
            } else if (_currentButton == BUTTON_EXIT) {
                immediateExit(0);
            }
        }
    }
    if (Input::keyHit(VK_DOWN))
        moveDown();
    if (Input::keyHit(VK_UP))
        moveUp();
}

void TitleScreen::move(int step)
{
    // At either end it returns before changing anything, so no sound plays. Skipping continue
    // cannot leave the range, as it has a neighbour on both sides: down from start goes 1, 2, then
    // 3; up from credits goes 3, 2, then 1.
    const int end = step < 0 ? BUTTON_START : BUTTON_EXIT;
    if (_currentButton == end)
        return;
    _currentButton = uint8_t(_currentButton + step);
    if (_currentButton == BUTTON_CONTINUE && _buttonContinue && _buttonContinue->getAlpha() != 1.0f)
        _currentButton = uint8_t(_currentButton + step);
    if (_audioService)
        _audioService->playSoundResource("trevok.title.menu_move");
    highlightCurrentButton();
}

void TitleScreen::moveUp()
{
    move(-1);
}

void TitleScreen::moveDown()
{
    move(+1);
}

std::array<ImageSprite*, 4> TitleScreen::buttons() const
{
    return {_buttonStart.get(), _buttonContinue.get(), _buttonCredits.get(), _buttonExit.get()};
}

void TitleScreen::hideEverything()
{
    for (AbstractRenderRequest* r :
         std::array<AbstractRenderRequest*, 3>{_background.get(), _logo.get(), _logoBandana.get()})
        if (r)
            r->hide();
    for (ImageSprite* entry : buttons())
        if (entry)
            entry->hide();
}

void TitleScreen::doSelection()
{
    switch (_currentButton) {
    case BUTTON_START:
        if (_sessionDb) {
            // The reset comes first so that it cannot undo the level set next.
            _sessionDb->reset();
            _sessionDb->set("player.current_level", box("trevok.levels.overworld"));
        }
        if (_screenService)
            _screenService->switchScreen(Ref<GameScreen>(new GameplayLoadingScreen()));
        if (_audioService)
            _audioService->stopMusic();
        break;
    case BUTTON_CREDITS:
        if (_screenService)
            _screenService->switchScreen(Ref<GameScreen>(new CreditsScreen()));
        if (_audioService)
            _audioService->stopMusic();
        break;
    case BUTTON_EXIT:
        immediateExit(0);
        break;
    default:
        break;
    }
}

void TitleScreen::highlightCurrentButton()
{
    // Puts every entry back to its plain frame, then moves the selected one on by one. Credits has
    // the value 3 and is entries[2]: plain frame 4, highlighted 5.
    const std::array<ImageSprite*, 4> entries = buttons();
    for (int i = 0; i < 4; ++i)
        if (entries[i])
            entries[i]->setFrame(kPlainFrame[i + 1]);
    if (_currentButton >= BUTTON_START && _currentButton <= BUTTON_EXIT &&
        entries[_currentButton - 1])
        entries[_currentButton - 1]->setFrame(kPlainFrame[_currentButton] + 1);
}

} // namespace kestrix
