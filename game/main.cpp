// Kestrix: the program entry.

#include "game/KestrixGame.h"
#include "game/Register.h"
#include "platform/System.h"

int main()
{
    return vt::runGuarded([] {
        kestrix::registerGameTypes();
        vt::Ref<kestrix::KestrixGame> game(new kestrix::KestrixGame());
        return game->run();
    });
}
