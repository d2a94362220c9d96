#pragma once
// DebugLogEntry and DebugTimer: the records a debug log keeps.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>
#include <string>

namespace vt {

/// The local date as "31 Jan 2016" and the local time as "09:05:30".
std::string debugDateText();
std::string debugTimeText();

/// One message, stamped with the date and time it was written.
class DebugLogEntry : public Object
{
    VT_CLASS(DebugLogEntry, Object)
public:
    /// `object` is accepted for callers that pass a sender; it is not kept.
    static Ref<DebugLogEntry> Create(const std::string& message, int level,
                                     const Ref<Object>& object = nullptr);

    std::string Message;
    std::string Date;
    std::string Time;
    int Level = 0;
    std::string CallStack;
};

/// Counts how often a named stretch of code ran and for how many
/// milliseconds in total.
class DebugTimer : public Object
{
    VT_CLASS(DebugTimer, Object)
public:
    static Ref<DebugTimer> Create(const std::string& name);

    /// Starts timing; a timer already running is stopped first, so its
    /// first interval counts as one call.
    void Start();
    /// Adds one call and the time since Start; a stop without a start is
    /// ignored rather than counting the whole clock reading.
    void Stop();
    [[nodiscard]] bool isRunning() const noexcept { return _running; }

    std::string Name;
    int Calls = 0;
    int TotalTime = 0;
    int64_t m_TimerBuffer = 0;

private:
    bool _running = false;
};

} // namespace vt
