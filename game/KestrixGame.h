#pragma once
// KestrixGame: the game object. It sets up the window, the random numbers,
// input, graphics and audio, creates and registers every kernel service,
// seeds the session with the first level, opens the first screen and runs
// the main loop. However it ends (its run returns, a driver or a test lets
// go of it), no loader thread outlives it.

#include "framework/EventService.h"
#include "framework/GameBase.h"
#include "gfx/SpriteRenderingService.h"
#include "gfx/behaviours/SpriteBehaviourService.h"
#include "scripting/AudioService.h"
#include "scripting/ContentDbService.h"
#include "scripting/GameEntityService.h"
#include "scripting/GameSessionService.h"
#include "scripting/MapHelperService.h"
#include "scripting/ResourceService.h"
#include "scripting/ScriptEngineService.h"
#include "scripting/actions/BackgroundActionsService.h"
#include "scripting/screens/GameScreen.h"

namespace kestrix {

class KestrixGame : public vt::GameBase
{
    VT_CLASS(KestrixGame, vt::GameBase)
public:
    /// Stops a level's loader of its own still running and waits for it,
    /// before the services it fills go; one that does not stop in time
    /// (10 s: a loader stops at its next file) ends the process, with a
    /// line saying so.
    ~KestrixGame() override;

    /// Every platform event that reaches the game object is ignored.
    void handleEvent(vt::PlatformEvent*) override {}
    void shutdown() override;

    /// Why the game cannot start from `folder`, the folder it reads its data
    /// from: one line naming the folder and how to start the game, when its
    /// data/ holds no components file that can be read; "" otherwise.
    static std::string missingData(const std::string& folder);

    /// The start-up, the main loop and the shutdown. 0.
    virtual int run();
    virtual int initialSetup();
    virtual int setupServices();
    virtual int setupGraphics();
    virtual int setupAudio();
    /// Through the screen-manager service, with 1.
    virtual int addScreen(const vt::Ref<vt::GameScreen>& screen);
    virtual int popScreen();
    virtual int processCommandLine() { return 0; }
    virtual int loadConfiguration() { return 0; }

    vt::Ref<vt::AudioService> _audioService;
    vt::Ref<vt::ContentDbService> _contentService;
    vt::Ref<vt::ResourceService> _resourceService;
    vt::Ref<vt::GameSessionService> _sessionDbService;
    vt::Ref<vt::EventService> _gameEventService;
    vt::Ref<vt::ScriptEngineService> _scriptService;
    vt::Ref<vt::SpriteBehaviourService> _spriteBehaviourService;
    vt::Ref<vt::SpriteRenderingService> _renderingService;
    vt::Ref<vt::GameEntityService> _entityService;
    vt::Ref<vt::BackgroundActionsService> _backgroundActionsService;
    vt::Ref<vt::MapHelperService> _mapHelperService;

protected:
    /// run's start-up, up to the loop: the command line, the initial
    /// set-up, graphics, audio, the services, the first level in the
    /// session and the first screen, added before any service starts. A
    /// driver that runs the frames itself follows it with the kernel's
    /// start instead of the loop.
    void startUp();
    /// The first screen; a test game can put another in its place.
    virtual vt::Ref<vt::GameScreen> firstScreen();
};

} // namespace kestrix
