/*
 * Collects messages, timers and fields in memory and hands the whole log to a serializer when a
 * report is wanted. A message goes to the platform output, then into the entry list, then through
 * the log's own hook, so hook functions already find it recorded. The log's level is not consulted
 * on the way: a message is kept whatever its level.
 */
#include "framework/Corvex_Debug.h"

#include "framework/XmlDebugLogSerializer.h"
#include "platform/Exception.h"
#include "platform/Hooks.h"
#include "platform/System.h"

namespace vt {

Corvex_Debug::Corvex_Debug() : _hookID(allocHook("Corvex_Debug log messages")) {}

Ref<Corvex_Debug> Corvex_Debug::Create(int level)
{
    Ref<Corvex_Debug> log(new Corvex_Debug());
    log->_debugLevel = level;
    return log;
}

Corvex_Debug* Corvex_Debug::enableHooks(int flag)
{
    _enableHooks = flag;
    return this;
}

Corvex_Debug* Corvex_Debug::enableCorvexDebugLog(int flag)
{
    _enableCorvexLog = flag;
    return this;
}

void Corvex_Debug::write(const std::string& message, int level)
{
    if (_enableCorvexLog)
        debugOutput(message);
    _entries.push_back(DebugLogEntry::Create(message, level));
    if (_enableHooks)
        runHook(_hookID, box(message));
}

void Corvex_Debug::startTimer(const std::string& name)
{
    // For a new name the map inserts a null Ref, and because this is a reference to that slot, the
    // timer created below lands in the map directly.
    Ref<DebugTimer>& timer = _timers[name];
    if (!timer)
        timer = DebugTimer::Create(name);
    timer->Start();
}

void Corvex_Debug::stopTimer(const std::string& name)
{
    // Looked up with find, since the [] operator would leave a null timer in the map for an
    // unknown name.
    auto it = _timers.find(name);
    if (it == _timers.end())
        throw Exception("Timer " + name + " not found");
    it->second->Stop();
}

void Corvex_Debug::setField(const std::string& name, const Ref<Object>& value)
{
    _fields[name] = value;
}

void Corvex_Debug::saveXml(const std::string& path, const std::string& stylesheet)
{
    Ref<XmlDebugLogSerializer> serializer(new XmlDebugLogSerializer());
    serializer->setStylesheet(stylesheet);
    serializer->saveToFile(this, path);
}

// Values are matched whole, not bit by bit: 15 has a text of its own, but 3 (urgent and general
// together) gives "".
std::string Corvex_Debug::GetLevelText(int level)
{
    // "DEBUG_LEVEL_LITE (Urgent and general messages only)" shares the
    // default's value and is never the answer.
    switch (level) {
    case DEBUG_LEVEL_ALL:
        return "DEBUG_LEVEL_ALL (All messages)";
    case DEBUG_LEVEL_DEFAULT:
        return "DEBUG_LEVEL_DEFAULT (All messages except detailed)";
    case DEBUG_LEVEL_URGENT:
        return "DEBUG_LEVEL_URGENT (Urgent messages only)";
    case DEBUG_LEVEL_GENERAL:
        return "DEBUG_LEVEL_GENERAL (General messages only)";
    case DEBUG_LEVEL_LOW:
        return "DEBUG_LEVEL_LOW (Low priority messages only)";
    case DEBUG_LEVEL_DETAILED:
        return "DEBUG_LEVEL_DETAILED (Detailed messages only)";
    default:
        return "";
    }
}

} // namespace vt
