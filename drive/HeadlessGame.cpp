#include "drive/HeadlessGame.h"

#include "drive/WinningRun.h"
#include "game/Register.h"
#include "gfx/Register.h"
#include "platform/fs/FileSystem.h"

namespace kxdrive {

using namespace vt;

Ref<SteeredGame> headlessGame(Clock& clock, const std::string& tree)
{
    useHeadlessDrivers();
    setClock(&clock);
    registerSmallFont();
    // Content and levels are read from the current folder, scripts and
    // resource files from beside the executable.
    if (!tree.empty())
        setApplicationDirectory(tree);
    changeDirectory(applicationDirectory());
    kestrix::registerGameTypes();
    SteeredGame::registerTypes();
    WinningRun::registerTypes();
    return Ref<SteeredGame>(new SteeredGame());
}

} // namespace kxdrive
