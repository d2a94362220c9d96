#pragma once
// IGameScreen: the abstract screen on the screen manager's stack.
//
// The manager calls loadResources and enter when a screen is added,
// update every frame from the top of the stack down (handleInput while no
// popup above has taken the focus), render from the bottom up unless the
// screen is hidden, and freeResources when it is removed. leave runs only
// where the manager or the screen says so (exitScreen, popScreenAndLeave,
// leaveAllScreens). A destroyed screen drops its injection record.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>

namespace vt {

class ScreenManager;

void registerScriptingTypes();

class IGameScreen : public Object
{
    VT_CLASS(IGameScreen, Object)
public:
    ~IGameScreen() override;

    virtual void setIsExiting(bool exiting) { _managerExiting = exiting ? 1 : 0; }
    virtual void setIsCovered(bool covered) { _managerCovered = covered ? 1 : 0; }
    [[nodiscard]] virtual bool isHidden() const = 0;
    [[nodiscard]] virtual bool isPopup() const = 0;
    [[nodiscard]] virtual bool inputEnabled() const { return _inputEnabled != 0; }
    /// True while a popup screen lies above this one.
    [[nodiscard]] virtual bool isCovered() const { return _managerCovered != 0; }
    [[nodiscard]] virtual bool isExiting() const { return _managerExiting != 0; }
    virtual void setParent(ScreenManager* manager) { _parentManager = manager; }
    [[nodiscard]] virtual ScreenManager* getParent() const { return _parentManager; }
    virtual void loadResources() {}
    virtual void freeResources() {}
    virtual void exitScreen() = 0;
    virtual void enter() {}
    virtual void leave() {}
    virtual void disableInput() { _inputEnabled = 0; }
    virtual void enableInput() { _inputEnabled = 1; }
    virtual void handleInput() {}
    /// Straight onto the parent manager's stack: the screen is neither
    /// injected nor given to the renderer. Nothing without a parent.
    virtual void pushScreen(const Ref<IGameScreen>& screen);
    /// The parent manager's switchScreen; nothing without a parent.
    virtual void switchScreen(const Ref<IGameScreen>& screen);
    /// Once per frame; `focusTaken` is set when a popup above has the input.
    virtual void update(float frameTime, int focusTaken, int covered) = 0;
    virtual void render(float frameTime) = 0;

protected:
    friend void registerScriptingTypes();
    /// The manager outlives the screens on its stack.
    ScreenManager* _parentManager = nullptr;
    /// The byte flags the manager sets through setIsExiting and setIsCovered
    /// (registered as "_isExiting" and "_isCovered"); GameScreen keeps integer
    /// flags of the same registered names apart from these.
    uint8_t _managerExiting = 0;
    uint8_t _managerCovered = 0;
    uint8_t _inputEnabled = 1;
};

} // namespace vt
