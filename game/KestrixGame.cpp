#include "game/KestrixGame.h"

#include "game/screens/TitleScreen.h"
#include "gfx/VeltrumGfx.h"
#include "platform/BackgroundThread.h"
#include "platform/Random.h"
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

KestrixGame::~KestrixGame()
{
    BackgroundThread::stopAll();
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
