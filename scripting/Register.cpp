/*
 * Describes the game's services, screens, background actions and script functions to the
 * reflection registry, so that code can find classes and members by name at run time. One call
 * runs the registrations of the graphics, component and Lisp libraries and then this library's
 * own, pairing text names with C++ types and members and, for some, a metadata text. The names are
 * a contract with other code: the script engine turns the class names in its function table into
 * objects through Class::forName. The call therefore has to come before the script engine starts,
 * or its functions would stay unbound.
 */
#include "scripting/Register.h"

#include "components/Register.h"
#include "framework/GameKernel.h"
#include "gfx/Register.h"
#include "gfx/SpriteRenderingService.h"
#include "lisp/Register.h"
#include "platform/reflect/Registry.h"
#include "scripting/AudioService.h"
#include "scripting/ContentDbService.h"
#include "scripting/GameEntityService.h"
#include "scripting/GameSessionService.h"
#include "scripting/MapHelperService.h"
#include "scripting/ResourceService.h"
#include "scripting/ScriptEngineFunction.h"
#include "scripting/ScriptEngineService.h"
#include "scripting/ScriptWrapper.h"
#include "scripting/actions/BackgroundActionsService.h"
#include "scripting/actions/BorderedBoxRequest.h"
#include "scripting/actions/FadeScreenAction.h"
#include "scripting/actions/ShakeCameraAction.h"
#include "scripting/actions/ShowMessageBoxAction.h"
#include "scripting/actions/ZoneChangeActions.h"
#include "scripting/functions/AddEventListenerFunction.h"
#include "scripting/functions/AtmosphereSendSignalFunction.h"
#include "scripting/functions/DisplayTextboxFunction.h"
#include "scripting/functions/EmitEventFunction.h"
#include "scripting/functions/EntityGetPropertiesFunction.h"
#include "scripting/functions/EntitySetPropertyFunction.h"
#include "scripting/functions/GlobalFlagFunctions.h"
#include "scripting/functions/KernelSendSignalFunction.h"
#include "scripting/functions/MapSendSignalFunction.h"
#include "scripting/functions/MoveEntityFunction.h"
#include "scripting/functions/PushScreenEffectFunction.h"
#include "scripting/functions/SendProcessSignalFunction.h"
#include "scripting/functions/WorldSendSignalFunction.h"
#include "scripting/screens/ScreenManagerService.h"

namespace vt {

// Every entry is written by hand, so a new service or script function needs one here too. The
// compiler checks the member pointer but not the text beside it: renaming a C++ member forces a
// change to the pointer, while the registered name stays as it was until someone edits it.
void registerScriptingTypes()
{
    // The lower libraries go first because classes here build on theirs: ScriptEngineFunction, for
    // one, derives from the Lisp library's Krell_Callable.
    registerGfxTypes();
    kestrix::registerGameComponentTypes();
    registerLispTypes();

    registerClass<ContentDbService>("ContentDbService")
        .method("getTemplate", &ContentDbService::getTemplate)
        .method("loadContent", &ContentDbService::loadContent);
    registerClass<ResourceService>("ResourceService");
    // The text after the class name is metadata, here declaring that the service implements
    // update; the one after a field's pointer marks that field as injectable. Both are plain
    // strings, so a misspelt one still compiles.
    registerClass<AudioService>("AudioService", "implements=\"update\"")
        .field("_resources", &AudioService::_resources, "injectable=1")
        .method("playSoundResource", &AudioService::playSoundResource)
        .method("playMusic", &AudioService::playMusic)
        .method("stopMusic", &AudioService::stopMusic);
    // This entry names no members; named access to the session's values goes through the
    // GameSessionService entry that follows.
    registerClass<GameSession>("GameSession");
    // Text, integers and reset can be called by name. The methods get, set and copy have no entry,
    // so they are left to C++ callers.
    registerClass<GameSessionService>("GameSessionService")
        .method("getString", &GameSessionService::getString)
        .method("getInt", &GameSessionService::getInt)
        .method("setInt", &GameSessionService::setInt)
        .method("reset", &GameSessionService::reset);
    registerClass<SessionDbService>("SessionDbService");
    registerClass<MapHelperService>("MapHelperService");
    registerClass<ResourceDbService>("ResourceDbService");
    // Declares render as well as update, where the audio and script engine services declare update
    // alone.
    registerClass<GameEntityService>("GameEntityService", "implements=\"update, render\"")
        .field("_kernelInformation", &GameEntityService::_kernelInformation, "injectable=1")
        .method("initializeSystems", &GameEntityService::initializeSystems)
        .method("stopSystem", &GameEntityService::stopSystem)
        .method("startSystem", &GameEntityService::startSystem)
        .method("clearSystems", &GameEntityService::clearSystems)
        .method("clearEntities", &GameEntityService::clearEntities);

    // The registered name has two leading underscores and the C++ member one, so a lookup by name
    // must ask for "__kernel". The member is private, and its address can be taken here because
    // the class names this function a friend; the same line in another free function would not
    // compile.
    registerClass<ScriptEngineFunction>("ScriptEngineFunction")
        .field("__kernel", &ScriptEngineFunction::_kernel);
    registerClass<ScriptEngineException>("ScriptEngineException");
    registerClass<ScriptWrapper>("ScriptWrapper")
        .field("_caller", &ScriptWrapper::_caller)
        .field("_body", &ScriptWrapper::_body)
        .method("canHandle", &ScriptWrapper::canHandle)
        .method("execute", &ScriptWrapper::execute);
    // Two names matter most to the engine's own start. onResume hands the event service the text
    // "handleResumeEvent", so the method has to stay registered under exactly that name. The
    // injectable fields are wanted by then as well: without _kernelInformation, addFunction gives
    // each function a null kernel, and without _events no resume callback is added. The _lisp
    // field is not injectable, since onResume makes a new interpreter itself.
    registerClass<ScriptEngineService>("ScriptEngineService", "implements=\"update\"")
        .field("_kernelInformation", &ScriptEngineService::_kernelInformation, "injectable=1")
        .field("_events", &ScriptEngineService::_events, "injectable=1")
        .field("_lisp", &ScriptEngineService::_lisp)
        .field("_processesCount", &ScriptEngineService::_processesCount)
        .method("getProcess", &ScriptEngineService::getProcess)
        .method("stopProcess", &ScriptEngineService::stopProcess)
        .method("resumeProcess", &ScriptEngineService::resumeProcess)
        .method("killProcess", &ScriptEngineService::killProcess)
        .method("loadFile", &ScriptEngineService::loadFile)
        .method("handleResumeEvent", &ScriptEngineService::handleResumeEvent);

    // Screens. A game screen's fields are injected by declared class, so the
    // screens of the game register theirs with "injectable" metadata.
    registerClass<IGameScreen>("IGameScreen")
        .field("_isExiting", &IGameScreen::_managerExiting)
        .field("_isCovered", &IGameScreen::_managerCovered)
        .field("_inputEnabled", &IGameScreen::_inputEnabled);
    // The names _isCovered and _isExiting also appear in the IGameScreen entry, but there they
    // stand for _managerCovered and _managerExiting, and here for _screenCovered and
    // _screenExiting. The same name thus reaches different members depending on the class entry it
    // is looked up in.
    registerClass<GameScreen>("GameScreen")
        .field("State", &GameScreen::State)
        .field("_isPopup", &GameScreen::_isPopup)
        .field("_noFocus", &GameScreen::_noFocus)
        .field("_isCovered", &GameScreen::_screenCovered)
        .field("_isExiting", &GameScreen::_screenExiting)
        .field("_transitionOffTime", &GameScreen::_transitionOffTime)
        .field("_group", &GameScreen::_group)
        .field("__renderer", &GameScreen::_renderer);
    registerClass<ScreenManager>("ScreenManager")
        .field("traceEnabled", &ScreenManager::traceEnabled);
    // The injectable field is called _kernelInfo here, not _kernelInformation as in the other
    // services, so code that goes by the field's name must not assume one spelling.
    registerClass<ScreenManagerService>("ScreenManagerService", "implements=\"update, render\"")
        .field("_screenManager", &ScreenManagerService::_screenManager)
        .field("_kernelInfo", &ScreenManagerService::_kernelInfo, "injectable=1")
        .method("addScreen", &ScreenManagerService::addScreen)
        .method("switchScreen", &ScreenManagerService::switchScreen)
        .method("removeScreen", &ScreenManagerService::removeScreen)
        .method("popScreen", &ScreenManagerService::popScreen)
        .method("popScreenAndLeave", &ScreenManagerService::popScreenAndLeave)
        .method("leaveAllScreens", &ScreenManagerService::leaveAllScreens)
        .method("clearScreens", &ScreenManagerService::clearScreens);

    // Background actions and the text box.
    registerClass<BackgroundActionsService>("BackgroundActionsService", "implements=\"update\"")
        .field("_kernelInformation", &BackgroundActionsService::_kernelInformation, "injectable=1")
        .field("_actionCount", &BackgroundActionsService::_actionCount)
        .method("pushAction", &BackgroundActionsService::pushAction);
    registerClass<BackgroundAction>("BackgroundAction")
        .field("_eventData", &BackgroundAction::_eventData)
        .method("isFinished", &BackgroundAction::isFinished);
    registerClass<FadeScreenAction>("FadeScreenAction")
        .field("_fadeDuration", &FadeScreenAction::_fadeDuration)
        .field("_keepDuration", &FadeScreenAction::_keepDuration)
        .field("_inverted", &FadeScreenAction::_inverted)
        .field("_fadeState", &FadeScreenAction::_fadeState)
        .method("isKeeping", &FadeScreenAction::isKeeping);
    registerClass<ChangeLevelAction>("ChangeLevelAction")
        .field("_fadeOut", &ChangeLevelAction::_fadeOut)
        .field("_fadeOutPushed", &ChangeLevelAction::_fadeOutPushed)
        .field("_isFinished", &ChangeLevelAction::_isFinished)
        .field("_zoneName", &ChangeLevelAction::_zoneName)
        .method("changeLevel", &ChangeLevelAction::changeLevel);
    registerClass<ChangeZoneAction>("ChangeZoneAction")
        .field("_fadeIn", &ChangeZoneAction::_fadeIn)
        .field("_fadeOut", &ChangeZoneAction::_fadeOut)
        .field("_fadeInPushed", &ChangeZoneAction::_fadeInPushed)
        .field("_fadeOutPushed", &ChangeZoneAction::_fadeOutPushed)
        .field("_zoneName", &ChangeZoneAction::_zoneName)
        .method("updateGameplayScreenZone", &ChangeZoneAction::updateGameplayScreenZone);
    // From here on come the script function classes. Each class name has to match its entry in
    // ScriptEngineService::scriptFunctions letter for letter: "process:send-signal" is paired
    // there with "SendProcessSignalFunction", which bindScriptFunctions looks up and creates. When
    // the name is not found, or the class does not extend ScriptEngineFunction, the engine writes
    // a debug line and goes on, and scripts lack that function.
    registerClass<SendProcessSignalFunction>("SendProcessSignalFunction")
        .field("_scriptEngine", &SendProcessSignalFunction::_scriptEngine);
    registerClass<KernelSendSignalFunction>("KernelSendSignalFunction");
    // The service fields are not marked injectable, as in the other script functions. Such a
    // function looks its services up in afterInit, which addFunction calls after it has set the
    // kernel.
    registerClass<WorldSendSignalFunction>("WorldSendSignalFunction")
        .field("_entityService", &WorldSendSignalFunction::_entityService)
        .field("_contentService", &WorldSendSignalFunction::_contentService)
        .method("getEntityByIdentifier", &WorldSendSignalFunction::getEntityByIdentifier);
    registerClass<MapSendSignalFunction>("MapSendSignalFunction")
        .field("_mapService", &MapSendSignalFunction::_mapService);
    registerClass<AtmosphereSendSignalFunction>("AtmosphereSendSignalFunction")
        .field("_audio", &AtmosphereSendSignalFunction::_audio);
    registerClass<EmitEventFunction>("EmitEventFunction")
        .field("_eventService", &EmitEventFunction::_eventService)
        .method("_getEventName", &EmitEventFunction::_getEventName);
    registerClass<AddEventListenerFunction>("AddEventListenerFunction")
        .field("_entityService", &AddEventListenerFunction::_entityService)
        .field("_eventService", &AddEventListenerFunction::_eventService)
        .method("_getEventName", &AddEventListenerFunction::_getEventName);
    registerClass<MoveEntityFunction>("MoveEntityFunction")
        .field("_entityService", &MoveEntityFunction::_entityService)
        .field("_renderer", &MoveEntityFunction::_renderer);
    registerClass<EntityGetPropertiesFunction>("EntityGetPropertiesFunction")
        .field("_entityService", &EntityGetPropertiesFunction::_entityService);
    registerClass<EntitySetPropertyFunction>("EntitySetPropertyFunction")
        .field("_entityService", &EntitySetPropertyFunction::_entityService);
    registerClass<PushScreenEffectFunction>("PushScreenEffectFunction")
        .field("_backgroundActions", &PushScreenEffectFunction::_backgroundActions);
    registerClass<DisplayTextboxFunction>("DisplayTextboxFunction")
        .field("_backgroundActions", &DisplayTextboxFunction::_backgroundActions)
        .method("convertAlignmentSymbol", &DisplayTextboxFunction::convertAlignmentSymbol)
        .method("isAlignmentSymbol", &DisplayTextboxFunction::isAlignmentSymbol)
        .method("calculateWidth", &DisplayTextboxFunction::calculateWidth);
    // Registering a class gives scripts no name for it. bindScriptFunctions binds what the
    // engine's table lists, so a function outside that table also needs an entry there or an
    // addFunction call of its own.
    registerClass<SetGlobalFlagFunction>("SetGlobalFlagFunction")
        .field("_sessionDb", &SetGlobalFlagFunction::_sessionDb);
    registerClass<GetGlobalFlagFunction>("GetGlobalFlagFunction")
        .field("_sessionDb", &GetGlobalFlagFunction::_sessionDb);
    // This entry and the two after it carry no metadata, so none of their fields is marked for
    // injection and their values have to be set by other means.
    registerClass<ShakeCameraAction>("ShakeCameraAction")
        .field("_intensity", &ShakeCameraAction::_intensity)
        .field("_duration", &ShakeCameraAction::_duration);
    registerClass<ShowMessageBoxAction>("ShowMessageBoxAction")
        .field("_state", &ShowMessageBoxAction::_state)
        .field("_textToShow", &ShowMessageBoxAction::_textToShow);
    registerClass<BorderedBoxRequest>("BorderedBoxRequest")
        .field("_width", &BorderedBoxRequest::_width)
        .field("_height", &BorderedBoxRequest::_height)
        .field("_text", &BorderedBoxRequest::_text);
}

} // namespace vt
