/*
 * Stamps new log entries with the local date and time, and adds up timer intervals from the
 * millisecond clock. Start stores a clock reading, and Stop turns it into elapsed time and clears
 * it.
 */
#include "framework/DebugLogEntry.h"

#include "platform/Time.h"

#include <ctime>

namespace vt {

static std::string localTimeText(const char* format)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64];
    // strftime returns the length without the terminator, or 0 when the text does not fit, in
    // which case the result is an empty string.
    size_t n = std::strftime(buf, sizeof buf, format, &local);
    return std::string(buf, n);
}

std::string debugDateText()
{
    return localTimeText("%d %b %Y");
}

std::string debugTimeText()
{
    return localTimeText("%H:%M:%S");
}

Ref<DebugLogEntry> DebugLogEntry::Create(const std::string& message, int level, const Ref<Object>&)
{
    Ref<DebugLogEntry> entry(new DebugLogEntry());
    entry->Message = message;
    entry->Level = level;
    entry->Date = debugDateText();
    entry->Time = debugTimeText();
    return entry;
}

Ref<DebugTimer> DebugTimer::Create(const std::string& name)
{
    Ref<DebugTimer> timer(new DebugTimer());
    timer->Name = name;
    return timer;
}

void DebugTimer::Start()
{
    if (_running)
        Stop();
    m_TimerBuffer = int64_t(millis());
    _running = true;
}

void DebugTimer::Stop()
{
    if (!_running)
        return;
    ++Calls;
    // Started at 1000 and stopped at 1250, a timer gains 250 milliseconds and one call.
    TotalTime += int(int64_t(millis()) - m_TimerBuffer);
    m_TimerBuffer = 0;
    _running = false;
}

} // namespace vt
