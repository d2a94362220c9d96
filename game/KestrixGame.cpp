#include "game/KestrixGame.h"

#include "framework/Problems.h"
#include "game/screens/TitleScreen.h"
#include "gfx/VeltrumGfx.h"
#include "platform/BackgroundThread.h"
#include "platform/Random.h"
#include "platform/System.h"
#include "platform/Time.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/Display.h"
#include "platform/media/Input.h"
#include "platform/media/audio/Audio.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"
#include "scripting/screens/ScreenManagerService.h"

namespace kestrix {

using namespace vt;

std::string KestrixGame::missingData(const std::string& folder)
{
    const std::string components = "data/content_db/components.vask";
    const FileCheck check = probeFile(folder + "/" + components);
    if (check.fault == FileFault::None)
        return "";
    const std::string why = check.why;
    // The data is there, the file emptied: starting the game again would
    // not mend it.
    if (check.fault == FileFault::Empty)
        return "Kestrix found its game data in " + folder + " without its components (its " +
               components + ": " + why + "): restore that file from the project (git checkout -- " +
               components + " in the project's folder); every entity's components are read from it";
    return "Kestrix found no game data in " + folder + " (its " + components + ": " + why +
           "): start the game with ./scripts/play.sh from the project's folder, or run the "
           "kestrix in the project's build/ folder";
}

namespace {

/// How long the game's end waits for its loader. A loader stops at its next
/// file; its longest stretch without one (a file and what follows it
/// before the next: the templates' inheritance, the content's checks) was
/// 2 ms on the game's data and 40 ms with a chain of 4,096 templates, the
/// deepest the content may hold (30 ms and 1.3 s under the sanitizers).
/// Far above that on a slow machine, short enough that a read that never
/// returns is said, not waited for with no end.
constexpr std::chrono::seconds kLoaderStopBound{10};

} // namespace

KestrixGame::~KestrixGame()
{
    // Its own loaders only: those started by the screens of its screen
    // manager. What they fill goes with the game.
    auto* screens = getKernel() ? getKernel()->getService<ScreenManagerService>() : nullptr;
    if (!screens || BackgroundThread::stopAll(screens, kLoaderStopBound))
        return;
    reportProblem("The game ended while its level loaded, and the loader did not stop within " +
                  std::to_string(kLoaderStopBound.count()) +
                  " s: the game stops here, before what the loader reads is freed");
    immediateExit(-1);
}

int KestrixGame::run()
{
    startUp();
    runLoop();
    shutdown();
    return 0;
}

void KestrixGame::startUp()
{
    processCommandLine();
    initialSetup();
    setupGraphics();
    setupAudio();
    setupServices();
    _sessionDbService->set("player.current_level", box("trevok.levels.overworld"));
    addScreen(firstScreen()); // before any service starts
}

int KestrixGame::initialSetup()
{
    loadConfiguration();
    Display::setTitle("Kestrix");
    randomSeed(uint32_t(millis()));
    Display::showMouse(false);
    Input::enablePolling();
    return 0;
}

int KestrixGame::setupGraphics()
{
    Display::showMouse(false);
    VeltrumGfx::initGraphics(220, 144, 2.0f, 60, 1, 32, 1, 3);
    setAutoImageFlags(IMAGE_MASKED);
    Draw::setMaskColor(255, 0, 255);
    return 0;
}

int KestrixGame::setupAudio()
{
    Audio::setDriver("FreeAudio");
    return 0;
}

int KestrixGame::setupServices()
{
    _renderingService = new SpriteRenderingService();
    _sessionDbService = new GameSessionService();
    _resourceService = new ResourceService();
    _entityService = new GameEntityService();
    _contentService = new ContentDbService();
    _backgroundActionsService = new BackgroundActionsService();
    _audioService = new AudioService();
    _spriteBehaviourService = new SpriteBehaviourService();
    _scriptService = new ScriptEngineService();
    _gameEventService = new EventService();
    _mapHelperService = new MapHelperService();
    _renderingService->presetPriority(200);
    _entityService->presetPriority(100);
    // In the order of their dependencies: each is injected with those before it.
    for (const Ref<GameService>& service : std::vector<Ref<GameService>>{
             new ScreenManagerService(), _mapHelperService, _resourceService, _sessionDbService,
             _renderingService, _entityService, _contentService, _audioService,
             _backgroundActionsService, _spriteBehaviourService, _gameEventService, _scriptService})
        _addKernelService(service, nullptr);
    return 0;
}

Ref<GameScreen> KestrixGame::firstScreen()
{
    return Ref<GameScreen>(new TitleScreen());
}

int KestrixGame::addScreen(const Ref<GameScreen>& screen)
{
    if (auto* screens =
            dynamic_cast<ScreenManagerService*>(_getKernelServiceByName("ScreenManagerService")))
        screens->addScreen(screen, 1);
    return 0;
}

int KestrixGame::popScreen()
{
    if (auto* screens =
            dynamic_cast<ScreenManagerService*>(_getKernelServiceByName("ScreenManagerService")))
        screens->popScreen();
    return 0;
}

void KestrixGame::shutdown()
{
    GameBase::shutdown();
}

} // namespace kestrix
