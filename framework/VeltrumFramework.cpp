/*
 * Keeps one process-wide debug log behind a mutex and a flag. enableLogging installs the log and
 * raises the flag; the other calls return at once while it is down and otherwise use the log under
 * the lock. The flag is never lowered again.
 */
#include "framework/VeltrumFramework.h"

#include "platform/Exception.h"

#include <atomic>
#include <mutex>

namespace vt {

namespace {

// Recursive: a hook run by write() may log again.
std::recursive_mutex g_logMutex;
Ref<Corvex_Debug> g_log;
// Lets the callers of an absent log skip the lock.
std::atomic<bool> g_logExists{false};

} // namespace

void VeltrumFramework::enableLogging(int level)
{
    Ref<Corvex_Debug> log = Corvex_Debug::Create(level);
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    g_log = log;
    // Raised after g_log is assigned, so a caller that sees true finds a log once it holds the
    // lock.
    g_logExists.store(true, std::memory_order_release);
}

Ref<Corvex_Debug> VeltrumFramework::getLog()
{
    if (!g_logExists.load(std::memory_order_acquire))
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    // Copied under the lock, but what the caller then does with the log runs outside it.
    return g_log;
}

void VeltrumFramework::saveLog(const std::string& path, const std::string& stylesheet)
{
    if (!g_logExists.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    g_log->saveXml(path, stylesheet);
}

void VeltrumFramework::logMessage(const std::string& message, int level)
{
    if (!g_logExists.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    g_log->write(message, level);
}

void VeltrumFramework::startDebugTimer(const std::string& name)
{
    if (!g_logExists.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    g_log->startTimer(name);
}

void VeltrumFramework::stopDebugTimer(const std::string& name)
{
    if (!g_logExists.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    g_log->stopTimer(name);
}

// Remembers whether a log existed at the start, so logging enabled mid-scope does not stop a timer
// never started. Only the pointer is kept: the name must outlive the scope.
ScopedDebugTimer::ScopedDebugTimer(const char* name)
    : _name(name), _started(g_logExists.load(std::memory_order_acquire))
{
    if (_started)
        VeltrumFramework::startDebugTimer(_name);
}

ScopedDebugTimer::~ScopedDebugTimer()
{
    if (!_started)
        return;
    try {
        VeltrumFramework::stopDebugTimer(_name);
    } catch (const Exception&) {
        // The log was replaced while the scope ran; its timer is not there.
    }
}

} // namespace vt
