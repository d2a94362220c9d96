#include "game/Register.h"

#include "game/KestrixGame.h"
#include "platform/reflect/Registry.h"
#include "scripting/Register.h"

namespace kestrix {

using namespace vt;

void registerGameTypes()
{
    registerScriptingTypes();
    registerClass<EscapeService>("EscapeService", "implements=\"update, render\"");
    registerClass<KestrixGame>("KestrixGame");
}

} // namespace kestrix
