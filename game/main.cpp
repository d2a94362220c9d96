// Kestrix: the program entry.

#include "game/KestrixGame.h"
#include "game/Register.h"
#include "gfx/Register.h"
#include "platform/System.h"
#include "platform/fs/FileSystem.h"

int main()
{
    return vt::runGuarded([] {
        vt::registerSmallFont();
        // The data tree is found beside the executable, from wherever the
        // game was started: content and level files by the current
        // directory, resource files by the application directory.
        vt::changeDirectory(vt::applicationDirectory());
        kestrix::registerGameTypes();
        vt::Ref<kestrix::KestrixGame> game(new kestrix::KestrixGame());
        return game->run();
    });
}
