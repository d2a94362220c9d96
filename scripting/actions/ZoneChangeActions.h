#pragma once
// The level and zone changes a teleporter starts: both fade the screen to
// black first. ChangeLevelAction then replaces the gameplay screen with a
// new one (which builds the level the session now names); ChangeZoneAction
// moves the player through the bottom screen's "moveToZone" and fades back
// in. Both find the gameplay screen by name, not by the game's classes.

#include "components/ZoneTeleporterComponent.h"
#include "scripting/actions/BackgroundAction.h"
#include "scripting/actions/FadeScreenAction.h"
#include "scripting/screens/ScreenManagerService.h"

#include <string>

namespace vt {

class World;

class ChangeLevelAction : public BackgroundAction
{
    VT_CLASS(ChangeLevelAction, BackgroundAction)
public:
    virtual void setTeleporterData(kestrix::ZoneTeleporterComponent* teleporter);
    /// The topmost gameplay screen and every screen above it leave, top
    /// down; then a new gameplay screen is added. Without one, the top
    /// screen leaves.
    virtual void changeLevel();

    void init() override;
    void execute(float frameTime) override;
    [[nodiscard]] bool isFinished() const override { return _isFinished != 0; }
    void onFinished() override { BackgroundAction::onFinished(); }

    Ref<FadeScreenAction> _fadeOut;
    Ref<World> _world; // not used
    uint8_t _fadeOutPushed = 0;
    uint8_t _isFinished = 0;
    Ref<ScreenManagerService> _screenManager;
    std::string _zoneName; // not used
    Ref<kestrix::ZoneTeleporterComponent> _teleporter;
};

class ChangeZoneAction : public BackgroundAction
{
    VT_CLASS(ChangeZoneAction, BackgroundAction)
public:
    virtual ChangeZoneAction* setTargetZone(const std::string& name);
    virtual void setTeleporterData(kestrix::ZoneTeleporterComponent* teleporter);
    /// "moveToZone" on the bottom screen with the teleporter; nothing when
    /// that screen has no such method.
    virtual void updateGameplayScreenZone();

    void init() override;
    void execute(float frameTime) override;
    /// Once both fades have finished.
    [[nodiscard]] bool isFinished() const override;
    void onFinished() override { BackgroundAction::onFinished(); }

    Ref<FadeScreenAction> _fadeIn;
    Ref<FadeScreenAction> _fadeOut;
    Ref<World> _world; // not used
    uint8_t _fadeInPushed = 0;
    uint8_t _fadeOutPushed = 0;
    Ref<ScreenManagerService> _screenManager;
    std::string _zoneName;
    Ref<kestrix::ZoneTeleporterComponent> _teleporter;
};

} // namespace vt
