/*
 * Obtains the type registry first, then registers the event classes and the stream classes.
 */
#include "platform/Register.h"

#include "platform/Event.h"
#include "platform/reflect/Registry.h"
#include "platform/stream/Stream.h"

namespace vt {

void registerPlatformTypes()
{
    TypeRegistry::instance();
    registerEventTypes();
    registerStreamTypes();
}

} // namespace vt
