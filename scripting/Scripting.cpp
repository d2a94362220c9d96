/*
 * Enters the scripting classes in the reflection registry, each under a string name with the
 * fields and methods to be reached by name. The gfx and lisp types are registered first, by their
 * own functions. The compiler checks the member pointers but not the strings beside them, so
 * renaming a C++ member leaves its registered name as it was.
 */
#include "scripting/Scripting.h"

#include "framework/GameKernel.h"
#include "gfx/Gfx.h"
#include "lisp/Lisp.h"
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

namespace vt {

void registerScriptingTypes()
{
    registerGfxTypes();
    registerLispTypes();

    // The name is the same string that contentDbOf passes to GameKernel::serviceNamed, so the two
    // must change together.
    registerClass<ContentDbService>("ContentDbService")
        .method("getTemplate", &ContentDbService::getTemplate)
        .method("loadContent", &ContentDbService::loadContent);
    // A class without fields or methods here is registered by name alone.
    registerClass<ResourceService>("ResourceService");
    // The attribute text belongs to the whole class, while "injectable=1" below belongs to the one
    // field it follows.
    registerClass<AudioService>("AudioService", "implements=\"update\"")
        .field("_resources", &AudioService::_resources, "injectable=1")
        .method("playSoundResource", &AudioService::playSoundResource)
        .method("playMusic", &AudioService::playMusic)
        .method("stopMusic", &AudioService::stopMusic);
    registerClass<GameSession>("GameSession");
    // Integers can be read and written through these names, strings only read.
    registerClass<GameSessionService>("GameSessionService")
        .method("getString", &GameSessionService::getString)
        .method("getInt", &GameSessionService::getInt)
        .method("setInt", &GameSessionService::setInt)
        .method("reset", &GameSessionService::reset);
    registerClass<SessionDbService>("SessionDbService");
    registerClass<MapHelperService>("MapHelperService");
    registerClass<ResourceDbService>("ResourceDbService");
    // One "implements" attribute lists both roles, separated by a comma inside the inner quotes.
    registerClass<GameEntityService>("GameEntityService", "implements=\"update, render\"")
        .field("_kernelInformation", &GameEntityService::_kernelInformation, "injectable=1")
        .method("initializeSystems", &GameEntityService::initializeSystems)
        .method("stopSystem", &GameEntityService::stopSystem)
        .method("startSystem", &GameEntityService::startSystem)
        .method("clearSystems", &GameEntityService::clearSystems)
        .method("clearEntities", &GameEntityService::clearEntities);

    registerClass<ScriptEngineFunction>("ScriptEngineFunction")
        .field("__kernel", &ScriptEngineFunction::__kernel);
    registerClass<ScriptEngineException>("ScriptEngineException");
    // The two fields are the ones execute cannot do without: it returns at once when either is
    // null. The event names, parent, origin and kernel are not registered and are set from C++
    // through the wrapper's own methods or members.
    registerClass<ScriptWrapper>("ScriptWrapper")
        .field("_caller", &ScriptWrapper::_caller)
        .field("_body", &ScriptWrapper::_body)
        .method("canHandle", &ScriptWrapper::canHandle)
        .method("execute", &ScriptWrapper::execute);
    // ScriptWrapper::execute asks for the service by this very string. Of the four fields, only
    // the first two carry the injectable attribute.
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
}

} // namespace vt
