/*
 * Filters repeated problem lines through one process-wide set guarded by a mutex.
 */
#include "gfx/ReportOnce.h"

#include "framework/Problems.h"

#include <mutex>
#include <set>

namespace vt {

bool reportProblemOnce(const std::string& line)
{
    static std::mutex lock;
    static std::set<std::string> said;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!said.insert(line).second)
            return false;
    }
    // Runs after the lock is released, so writing does not hold up other threads.
    reportProblem(line);
    return true;
}

} // namespace vt
