#pragma once
// ScreenManager: the stack of screens, bottom first.
//
// update walks a copy of the stack from the top down: screens added during
// the walk wait for the next frame, screens removed during it are skipped.
// Only a popup takes the input focus from the screens below it and marks
// them covered; every screen is updated every frame. render draws the
// screens that are not hidden, bottom up.

#include "scripting/screens/IGameScreen.h"

#include <list>
#include <vector>

namespace vt {

class ScreenManager : public Object
{
    VT_CLASS(ScreenManager, Object)
public:
    static Ref<ScreenManager> Create();

    /// popScreen, then addScreen.
    virtual void switchScreen(const Ref<IGameScreen>& screen);
    /// Not exiting, parent set, loadResources, onto the top, enter.
    virtual void addScreen(const Ref<IGameScreen>& screen);
    /// exitScreen of the top screen; nothing on an empty stack. Returns Null.
    virtual IGameScreen* popScreen();
    /// freeResources, then off the stack and the update walk.
    virtual void removeScreen(IGameScreen* screen);
    /// freeResources of each screen bottom up and off both lists; no leave.
    virtual void clearScreens();
    /// Bottom to top.
    [[nodiscard]] virtual std::vector<Ref<IGameScreen>> getScreens() const;
    /// The stack's class names to the debug output.
    virtual void traceScreens() const;
    /// Fails with "ScreenManager.loadContent -- Method is deprecated".
    virtual void loadContent();
    virtual void update(int frameTime);
    virtual void render(int frameTime);

    [[nodiscard]] IGameScreen* top() const
    {
        return m_Screens.empty() ? nullptr : m_Screens.back().get();
    }

    std::list<Ref<IGameScreen>> m_Screens;
    std::list<Ref<IGameScreen>> screensToUpdate;
    int traceEnabled = 0;
};

} // namespace vt
