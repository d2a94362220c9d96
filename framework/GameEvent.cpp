/*
 * Turns event names into platform events and sends them. The mapper keeps names and ids in two
 * matching maps for the life of the process; CreateEvent takes its id from there, and fireEvent
 * emits the finished event.
 */
#include "framework/GameEvent.h"

#include <map>

namespace vt {

namespace {
// A function-local static is built on first use, so a name can be mapped even during another
// file's static initialisation.
std::map<std::string, int>& idsByName()
{
    static std::map<std::string, int> ids;
    return ids;
}
std::map<int, std::string>& namesById()
{
    static std::map<int, std::string> names;
    return names;
}
} // namespace

int GameEventMapper::getEventId(const std::string& name)
{
    auto it = idsByName().find(name);
    if (it != idsByName().end())
        return it->second;
    int id = allocUserEventId(name);
    // Both maps are written together, so each id handed out can be turned back into its name.
    idsByName()[name] = id;
    namesById()[id] = name;
    return id;
}

std::string GameEventMapper::getEventName(int id)
{
    auto it = namesById().find(id);
    return it == namesById().end() ? std::string() : it->second;
}

Ref<GameEvent> GameEvent::CreateEvent(const std::string& name, Ref<Object> source,
                                      Ref<Object> extra)
{
    Ref<GameEvent> e(new GameEvent());
    e->id = GameEventMapper::getEventId(name);
    e->source = std::move(source);
    e->extra = std::move(extra);
    e->name = name;
    return e;
}

Ref<GameEvent> GameEvent::fireEvent(const std::string& name, Ref<Object> source, Ref<Object> extra)
{
    Ref<GameEvent> e = CreateEvent(name, std::move(source), std::move(extra));
    emitEvent(e);
    return e;
}

} // namespace vt
