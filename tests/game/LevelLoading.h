#pragma once
// A fixture for the game suite's cases that load a level from a data tree
// of their own: the loading screen's work without its thread, then the
// level on a new gameplay screen.

#include "game/DataLimits.h"
#include "game/screens/GameplayLoadingScreen.h"
#include "game/screens/GameplayScreen.h"
#include "support/GameServices.h"

#include <exception>
#include <string>

namespace kxtest {

class LevelLoadingTest : public GameServicesTest
{
protected:
    /// What the loading screen's loader does (the content database, the
    /// resource files, the data checks), then `level` on a new gameplay
    /// screen; the failure's text, "" when the level came.
    std::string loadTheLevel(const std::string& level = "trevok.levels.overworld")
    {
        try {
            content->addComponentsFile("data/content_db/components.vask");
            content->addTemplateDirectory("data/content_db/");
            content->loadContent();
            for (const std::string& category : kestrix::GameplayLoadingScreen::categories())
                resources->loadResourceFile("data/resource_db/" + category + "/resources.vask",
                                            true);
            kestrix::datalimits::checkContent(*content->getContentDb(), resources->getManager());
            kernel->start();
            session->set("player.current_level", vt::box(level));
            screens->addScreen(vt::Ref<vt::GameScreen>(new kestrix::GameplayScreen()), 1);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

} // namespace kxtest
