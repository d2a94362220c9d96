#pragma once
// VeltrumFramework: the door to the process-wide debug log.
//
// The log exists only after enableLogging; until then every log and timer
// call returns at once. Calls are serialised, so the loader thread and the
// main thread may both time their work.

#include "framework/Corvex_Debug.h"

#include <string>

namespace vt {

/// Class functions only.
class VeltrumFramework : public Object
{
    VT_CLASS(VeltrumFramework, Object)
public:
    static std::string GetVersion() { return "0.0.1"; }
    static std::string GetReleaseDate() { return "1970/01/01 00:00:00"; }

    /// Replaces the process-wide log with a new one of that level.
    static void enableLogging(int level);
    /// The log; Null until enableLogging.
    static Ref<Corvex_Debug> getLog();

    static void saveLog(const std::string& path, const std::string& stylesheet);
    static void logMessage(const std::string& message, int level);
    static void startDebugTimer(const std::string& name);
    /// Fails as Corvex_Debug::stopTimer does for a timer never started.
    static void stopDebugTimer(const std::string& name);
};

/// Times a scope with the named debug timer; does nothing without a log.
class ScopedDebugTimer
{
public:
    explicit ScopedDebugTimer(const char* name);
    ~ScopedDebugTimer();
    ScopedDebugTimer(const ScopedDebugTimer&) = delete;
    ScopedDebugTimer& operator=(const ScopedDebugTimer&) = delete;

private:
    const char* _name;
    bool _started;
};

} // namespace vt
