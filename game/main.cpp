// Kestrix: the program entry.

#include "game/KestrixGame.h"
#include "game/Register.h"
#include "gfx/Register.h"
#include "platform/System.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/Display.h"

#include <cstdio>

int main()
{
    return vt::runGuarded([] {
        vt::registerSmallFont();
        // The data tree is found beside the executable, from wherever the
        // game was started: content and level files by the current
        // directory, resource files by the application directory.
        const std::string folder = vt::applicationDirectory();
        vt::changeDirectory(folder);
        // Both said before any window opens: a game without its data would
        // stop only at the start of a level, and one without a display
        // would play unseen for ever.
        std::string problem = kestrix::KestrixGame::missingData(folder);
        if (problem.empty())
            problem = vt::Display::whyNoDisplay();
        if (!problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            vt::immediateExit(1);
        }
        kestrix::registerGameTypes();
        vt::Ref<kestrix::KestrixGame> game(new kestrix::KestrixGame());
        return game->run();
    });
}
