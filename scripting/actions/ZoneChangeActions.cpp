/*
 * Both actions push a fade to black once, then ask it on every execute whether it has reached its
 * hold, and make their change at that moment, while the screen is covered. The level change swaps
 * screens through the screen manager and is finished at once; the zone change calls into the
 * bottom screen and then pushes a second fade, and is finished when both fades are. Init must run
 * before execute, which uses the fades without a null check.
 */
#include "scripting/actions/ZoneChangeActions.h"

#include "entities/World.h"
#include "framework/GameKernel.h"
#include "platform/reflect/Class.h"
#include "scripting/screens/GameScreen.h"

namespace vt {

namespace {

// For a fade whose isKeeping is polled, keep must be above zero, or the fade can finish without
// ever reaching its hold.
Ref<FadeScreenAction> blackFade(uint8_t inverted, float keep)
{
    Ref<FadeScreenAction> fade(new FadeScreenAction());
    fade->setFinalColor(0)->setDuration(250.0f)->setKeepDuration(keep)->invertAnimation(inverted);
    return fade;
}

} // namespace

// --- Level ------------------------------------------------------------------------------

void ChangeLevelAction::setTeleporterData(kestrix::ZoneTeleporterComponent* teleporter)
{
    _teleporter = Ref<kestrix::ZoneTeleporterComponent>(teleporter);
}

void ChangeLevelAction::init()
{
    BackgroundAction::init();
    _fadeOut = blackFade(0, 50.0f);
    if (GameKernel* kernel = getKernel())
        _screenManager = kernel->getService<ScreenManagerService>();
}

void ChangeLevelAction::execute(float /*frameTime*/)
{
    if (!_fadeOutPushed) {
        pushAction(_fadeOut);
        _fadeOutPushed = 1;
    }
    // KEEP stays set once reached, so a late poll still sees it. The flag is set before the call,
    // so the change is made only once.
    if (_fadeOut->isKeeping() && !_isFinished) {
        _isFinished = 1;
        changeLevel();
    }
}

void ChangeLevelAction::changeLevel()
{
    const Class* gameplay = Class::forName("GameplayScreen");
    Ref<GameScreen> next = gameplay ? cast<GameScreen>(gameplay->create()) : nullptr;
    if (!_screenManager)
        return;
    // Popups run the systems under them, so a teleporter can fire beneath
    // an overlay: the old gameplay screen and everything over it leave.
    std::vector<Ref<GameScreen>> screens = _screenManager->getScreens();
    size_t leaving = 1;
    // The list runs from the bottom screen to the top one. With a gameplay screen at index 1 of 3,
    // 3 - 1 = 2 screens leave.
    for (size_t i = screens.size(); i-- > 0;) {
        if (gameplay && screens[i] && screens[i]->getClass()->extends(gameplay)) {
            leaving = screens.size() - i;
            break;
        }
    }
    // The stack is asked again before each pop, because the list above is a copy and the count
    // could outlast the screens.
    for (size_t i = 0; i < leaving && !_screenManager->getScreens().empty(); ++i)
        _screenManager->popScreenAndLeave();
    if (next)
        _screenManager->addScreen(next, 1);
}

// --- Zone -------------------------------------------------------------------------------

ChangeZoneAction* ChangeZoneAction::setTargetZone(const std::string& name)
{
    _zoneName = name;
    return this;
}

void ChangeZoneAction::setTeleporterData(kestrix::ZoneTeleporterComponent* teleporter)
{
    _teleporter = Ref<kestrix::ZoneTeleporterComponent>(teleporter);
}

void ChangeZoneAction::init()
{
    BackgroundAction::init();
    _fadeOut = blackFade(0, 50.0f);
    _fadeIn = blackFade(1, 0.0f);
    if (GameKernel* kernel = getKernel())
        _screenManager = kernel->getService<ScreenManagerService>();
}

void ChangeZoneAction::execute(float /*frameTime*/)
{
    if (!_fadeOutPushed) {
        pushAction(_fadeOut);
        _fadeOutPushed = 1;
    }
    // The move comes before the fade back in, which starts fully black, so the player does not see
    // the jump.
    if (!_fadeInPushed && _fadeOut->isKeeping()) {
        updateGameplayScreenZone();
        pushAction(_fadeIn);
        _fadeInPushed = 1;
    }
}

bool ChangeZoneAction::isFinished() const
{
    // The fade in exists from init on, but its counter stays at 0 until it is pushed and run, so
    // it cannot pass as finished early.
    return _fadeOut && _fadeIn && _fadeOut->isFinished() && _fadeIn->isFinished();
}

void ChangeZoneAction::updateGameplayScreenZone()
{
    std::vector<Ref<GameScreen>> screens =
        _screenManager ? _screenManager->getScreens() : std::vector<Ref<GameScreen>>{};
    // Without a screen manager or a bottom screen no move is made, yet the fades run to their end.
    if (screens.empty() || !screens.front())
        return;
    if (const Method* move = screens.front()->getClass()->findMethod("moveToZone"))
        move->invoke(screens.front().get(), {Ref<Object>(_teleporter)});
}

} // namespace vt
