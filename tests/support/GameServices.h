#pragma once
// The game's services on the headless platform, created and registered with
// a kernel as the game does it (its order, priorities and injections), not
// started: a test adds its screens or systems, then starts the kernel.

#include "framework/EventService.h"
#include "framework/GameKernel.h"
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
#include "scripting/screens/ScreenManagerService.h"
#include "support/Headless.h"

namespace kxtest {

/// Stops the running services, drops the event handlers, background
/// actions, script processes and the interpreter, takes every screen off the
/// stack, the entities and systems out of the world and the services out of
/// the kernel, so that their references to each other go and nothing
/// outlives the test or reaches into the next one.
void releaseServices(vt::GameKernel* kernel);

class GameServicesTest : public HeadlessTest
{
protected:
    /// The headless platform, the scripting classes, then the services.
    void SetUp() override;
    /// Releases the services (releaseServices).
    void TearDown() override;
    /// One frame as the main loop runs it: update, then render.
    void frame(float frameTime = 16);

    vt::Ref<vt::GameKernel> kernel;
    vt::Ref<vt::ScreenManagerService> screens;
    vt::Ref<vt::SpriteRenderingService> rendering;
    vt::Ref<vt::GameSessionService> session;
    vt::Ref<vt::ResourceService> resources;
    vt::Ref<vt::GameEntityService> entities;
    vt::Ref<vt::ContentDbService> content;
    vt::Ref<vt::BackgroundActionsService> actions;
    vt::Ref<vt::AudioService> audio;
    vt::Ref<vt::SpriteBehaviourService> behaviours;
    vt::Ref<vt::ScriptEngineService> scripts;
    vt::Ref<vt::EventService> events;
    vt::Ref<vt::MapHelperService> maps;
};

} // namespace kxtest
