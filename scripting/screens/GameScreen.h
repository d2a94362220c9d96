#pragma once
// GameScreen: the base of every game screen. Each screen owns a render
// group; the screen manager service hands it to the sprite-rendering
// service when the screen is added, so whatever the screen adds to it is
// drawn by the render queue, and withdraws it when the screen goes.
//
// Its integer flags (registered as "_isCovered" and "_isExiting") are its
// own, separate from the byte flags of IGameScreen: exitScreen sets only the
// integer one.

#include "gfx/RenderGroup.h"
#include "gfx/SpriteRenderingService.h"
#include "scripting/screens/IGameScreen.h"

#include <string>

namespace vt {

class GameScreen : public IGameScreen
{
    VT_CLASS(GameScreen, IGameScreen)
public:
    static constexpr int STATE_TransitionOn = 1;
    static constexpr int STATE_Active = 2;
    static constexpr int STATE_TransitionOff = 3;
    static constexpr int STATE_Hidden = 4;

    GameScreen();

    [[nodiscard]] bool isHidden() const override { return State == STATE_Hidden; }
    [[nodiscard]] bool isPopup() const override { return _isPopup != 0; }
    /// Marks the screen exiting; unless a transition-off time is set, takes
    /// it off its manager's stack (freeResources), empties its group and
    /// withdraws the group from the renderer. Then leave, in every case.
    void exitScreen() override;
    /// Keeps the focus flag; subclasses call it and add their own work.
    void update(float frameTime, int focusTaken, int covered) override;
    void render(float /*frameTime*/) override {}

    /// Into the screen's own group.
    virtual void add(const Ref<AbstractRenderRequest>& request, const std::string& name);
    virtual void remove(AbstractRenderRequest* request);
    virtual void removeByName(const std::string& name);
    [[nodiscard]] virtual RenderGroup* getRenderGroup() const { return _group.get(); }
    /// Called by the screen manager service after enter; does nothing here.
    virtual void afterAdd() {}

    /// The renderer the group was handed to; Null until added through the service.
    [[nodiscard]] SpriteRenderingService* getRenderer() const { return _renderer.get(); }
    void setRenderer(Ref<SpriteRenderingService> renderer) { _renderer = std::move(renderer); }
    /// Whether exitScreen has run (the integer "_isExiting").
    [[nodiscard]] bool exitScreenCalled() const { return _screenExiting != 0; }
    [[nodiscard]] int getState() const { return State; }
    void setState(int state) { State = state; }
    /// Whether a popup above had the input in the last update.
    [[nodiscard]] bool focusTaken() const { return _noFocus != 0; }

protected:
    friend void registerScriptingTypes();
    int State = 0;
    int _isPopup = 0;
    int _noFocus = 0;
    int _screenCovered = 0; // registered as "_isCovered"; nothing sets it
    int _screenExiting = 0; // registered as "_isExiting"; set by exitScreen
    int _transitionOffTime = 0;
    Ref<RenderGroup> _group;
    Ref<SpriteRenderingService> _renderer; // registered as "__renderer"
};

} // namespace vt
