#pragma once
// Platform event records and their ids.
//
// Every event is emitted through the emit-event hook chain (Hooks.h). Fixed
// ids name the platform's own events; user ids, allocated from a
// description, start well above them.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <string>

namespace vt {

enum PlatformEventId : int
{
    EVENT_NONE = 0,
    EVENT_KEY_DOWN = 0x0101,
    EVENT_KEY_UP = 0x0102,
    EVENT_KEY_CHAR = 0x0103,
    EVENT_MOUSE_MOVE = 0x0201,
    EVENT_MOUSE_DOWN = 0x0202,
    EVENT_MOUSE_UP = 0x0203,
    EVENT_TIMER_TICK = 0x0301,
    EVENT_APP_CLOSE = 0x0401,
    EVENT_APP_FOCUS = 0x0402,
    EVENT_APP_BLUR = 0x0403,
    // The networking layer's peers know these two by number.
    EVENT_NET_CONNECT = 1919156225,
    EVENT_NET_DISCONNECT = 1919156226,
    /// First id handed out by allocUserEventId.
    EVENT_USER_FIRST = 0x10000,
};

/// One event record: what happened, from where, with what.
class PlatformEvent : public Object
{
    VT_CLASS(PlatformEvent, Object)
public:
    PlatformEvent() = default;
    explicit PlatformEvent(int eventId) : id(eventId) {}

    int id = EVENT_NONE;
    Ref<Object> source;
    int data = 0;
    int mods = 0;
    int x = 0;
    int y = 0;
    Ref<Object> extra;
};

/// A new user event id, never reused; the description names it in debug output.
int allocUserEventId(const std::string& description);
/// The description given for a user event id; "" when none.
std::string userEventDescription(int id);

/// Runs the emit-event hook chain with the event; returns what the chain left.
Ref<Object> emitEvent(const Ref<PlatformEvent>& event);

void registerEventTypes();

} // namespace vt
