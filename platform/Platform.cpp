/*
 * Brings the type registry into being, then registers the event classes.
 */
#include "platform/Platform.h"

#include "platform/Event.h"
#include "platform/reflect/Registry.h"

namespace vt {

void registerPlatformTypes()
{
    TypeRegistry::instance();
    registerEventTypes();
}

} // namespace vt
