#pragma once
// Corvex_Debug: one debug log - levelled messages, named timers, named
// fields describing the application - and its XML report.
//
// Not locked: VeltrumFramework serialises the calls made through it.

#include "framework/DebugLogEntry.h"

#include <list>
#include <map>
#include <string>

namespace vt {

class Corvex_Debug : public Object
{
    VT_CLASS(Corvex_Debug, Object)
public:
    static constexpr int DEBUG_LEVEL_DEFAULT = 0;
    static constexpr int DEBUG_LEVEL_URGENT = 1;
    static constexpr int DEBUG_LEVEL_GENERAL = 2;
    static constexpr int DEBUG_LEVEL_LOW = 4;
    static constexpr int DEBUG_LEVEL_DETAILED = 8;
    static constexpr int DEBUG_LEVEL_ALL = 15;

    /// Empty log, a hook id of its own, level 15, hooks and platform output on.
    Corvex_Debug();
    static Ref<Corvex_Debug> Create(int level);

    Corvex_Debug* enableHooks(int flag);
    Corvex_Debug* enableCorvexDebugLog(int flag);
    [[nodiscard]] int getHookID() const noexcept { return _hookID; }

    /// Appends an entry; also sends the message to the platform's debug
    /// output and through the log's hook when those are enabled.
    void write(const std::string& message, int level);
    /// Starts the named timer, creating it on first use.
    void startTimer(const std::string& name);
    /// Fails with "Timer <name> not found" for a timer never started.
    void stopTimer(const std::string& name);
    void setField(const std::string& name, const Ref<Object>& value);
    /// Writes the XML report to `path`, linked to `stylesheet` unless "".
    void saveXml(const std::string& path, const std::string& stylesheet);
    [[nodiscard]] std::string _getBuildMode() const { return "Release"; }

    /// The description of a level value; "" for a value that names none.
    static std::string GetLevelText(int level);

    std::list<Ref<DebugLogEntry>> _entries;
    std::map<std::string, Ref<DebugTimer>> _timers;
    int _hookID = 0;
    std::map<std::string, Ref<Object>> _fields;
    int _debugLevel = DEBUG_LEVEL_ALL;
    int _enableHooks = 1;
    int _enableCorvexLog = 1;
};

} // namespace vt
