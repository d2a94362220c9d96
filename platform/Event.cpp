/*
 * Hands out user event ids from a counter, keeps their descriptions in a map, and sends events
 * through the emit-event hook chain. The map is built on first use, so ids can be allocated during
 * static initialisation.
 */
#include "platform/Event.h"

#include "platform/Hooks.h"
#include "platform/reflect/Registry.h"

#include <map>

namespace vt {

static std::map<int, std::string>& userEvents()
{
    static std::map<int, std::string> events;
    return events;
}

int allocUserEventId(const std::string& description)
{
    // The first call gets 0x10000 and the next 0x10001; equal descriptions still get separate ids.
    static int next = EVENT_USER_FIRST;
    int id = next++;
    userEvents()[id] = description;
    return id;
}

std::string userEventDescription(int id)
{
    auto it = userEvents().find(id);
    return it == userEvents().end() ? std::string() : it->second;
}

Ref<Object> emitEvent(const Ref<PlatformEvent>& event)
{
    return runHook(emitEventHook(), Ref<Object>(event));
}

void registerEventTypes()
{
    registerClass<PlatformEvent>("PlatformEvent")
        .field("id", &PlatformEvent::id)
        .field("source", &PlatformEvent::source)
        .field("data", &PlatformEvent::data)
        .field("mods", &PlatformEvent::mods)
        .field("x", &PlatformEvent::x)
        .field("y", &PlatformEvent::y)
        .field("extra", &PlatformEvent::extra);
}

} // namespace vt
