/*
 * Runs a stack of screens held in a list with its top at the back. Adding and removing change that
 * list at once, while the per-frame update consumes a second list filled from it, which removal
 * also edits so the walk never reaches a screen already gone. Popping only asks the top screen to
 * exit.
 */
#include "scripting/screens/ScreenManager.h"

#include "platform/Exception.h"
#include "platform/System.h"

namespace vt {

Ref<ScreenManager> ScreenManager::Create()
{
    return Ref<ScreenManager>(new ScreenManager());
}

// The new screen goes on top of whatever popScreen leaves: an old screen whose exitScreen does not
// take it off the stack stays underneath. A null screen still pops.
void ScreenManager::switchScreen(const Ref<IGameScreen>& screen)
{
    popScreen();
    addScreen(screen);
}

void ScreenManager::addScreen(const Ref<IGameScreen>& screen)
{
    if (!screen)
        return;
    screen->setIsExiting(false);
    screen->setParent(this);
    screen->loadResources();
    m_Screens.push_back(screen);
    screen->enter();
}

IGameScreen* ScreenManager::popScreen()
{
    // The temporary Ref keeps the screen alive if exitScreen drops the stack's reference.
    if (IGameScreen* screen = top())
        Ref<IGameScreen>(screen)->exitScreen();
    return nullptr;
}

void ScreenManager::removeScreen(IGameScreen* screen)
{
    if (!screen)
        return;
    Ref<IGameScreen> keep(screen);
    screen->freeResources();
    m_Screens.remove(keep);
    screensToUpdate.remove(keep);
}

void ScreenManager::clearScreens()
{
    const std::vector<Ref<IGameScreen>> screens = getScreens();
    for (const Ref<IGameScreen>& screen : screens) {
        screen->freeResources();
        m_Screens.remove(screen);
        screensToUpdate.remove(screen);
    }
    m_Screens.clear();
}

std::vector<Ref<IGameScreen>> ScreenManager::getScreens() const
{
    return {m_Screens.begin(), m_Screens.end()};
}

void ScreenManager::traceScreens() const
{
    debugOutput("ScreenManager.TraceScreens {");
    for (const Ref<IGameScreen>& screen : m_Screens)
        debugOutput("    " + (screen->getClass() ? screen->getClass()->getName() : "Object"));
    debugOutput("}");
}

void ScreenManager::loadContent()
{
    throw Exception("ScreenManager.loadContent -- Method is deprecated");
}

void ScreenManager::update(int frameTime)
{
    screensToUpdate.assign(m_Screens.begin(), m_Screens.end());
    bool focusTaken = false;
    bool covered = false;
    while (!screensToUpdate.empty()) {
        Ref<IGameScreen> screen = screensToUpdate.back();
        screensToUpdate.pop_back();
        screen->setIsCovered(covered);
        // With A at the bottom, popup P above it and B on top, B and P get 0, 0 and may handle
        // input; A gets 1, 1 and no input.
        screen->update(float(frameTime), focusTaken ? 1 : 0, covered ? 1 : 0);
        if (!focusTaken) {
            // Asked after update, so input disabled there already counts this frame.
            if (screen->inputEnabled())
                screen->handleInput();
            if (screen->isPopup())
                focusTaken = true;
        }
        if (screen->isPopup())
            covered = true;
    }
    if (traceEnabled != 0)
        traceScreens();
}

void ScreenManager::render(int frameTime)
{
    const std::vector<Ref<IGameScreen>> screens = getScreens();
    for (const Ref<IGameScreen>& screen : screens)
        if (!screen->isHidden())
            screen->render(float(frameTime));
}

} // namespace vt
