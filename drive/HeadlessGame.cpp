#include "drive/HeadlessGame.h"

#include "drive/WinningRun.h"
#include "game/Register.h"
#include "gfx/Register.h"
#include "platform/fs/FileSystem.h"

namespace kxdrive {

using namespace vt;

Ref<SteeredGame> headlessGame(FakeClock& clock)
{
    useHeadlessDrivers();
    setClock(&clock);
    registerSmallFont();
    changeDirectory(applicationDirectory());
    kestrix::registerGameTypes();
    SteeredGame::registerTypes();
    WinningRun::registerTypes();
    return Ref<SteeredGame>(new SteeredGame());
}

} // namespace kxdrive
