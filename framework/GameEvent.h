#pragma once
// Named game events.
//
// A named event is a platform event record with a name; its id is a
// platform user-event id allocated once per distinct name (names compare
// exactly, with case). fireEvent sends it at once, on the calling thread,
// through the emit-event hook chain, where the EventService calls the
// handlers registered for the name.

#include "platform/Event.h"

#include <string>

namespace vt {

class GameEvent : public PlatformEvent
{
    VT_CLASS(GameEvent, PlatformEvent)
public:
    /// An event with the name's id, the source and extra; other fields 0.
    static Ref<GameEvent> CreateEvent(const std::string& name, Ref<Object> source,
                                      Ref<Object> extra);
    /// Creates the event and emits it; returns it after every hook has run.
    static Ref<GameEvent> fireEvent(const std::string& name, Ref<Object> source = nullptr,
                                    Ref<Object> extra = nullptr);

    std::string name;
};

class GameEventMapper : public Object
{
    VT_CLASS(GameEventMapper, Object)
public:
    /// The name's id, allocated on first use and never reused.
    static int getEventId(const std::string& name);
    /// The name stored for an id; "" when none.
    static std::string getEventName(int id);
};

} // namespace vt
