/*
 * Fixes a deadline on the steady clock when made and compares the present with it on request.
 * Nothing is interrupted: a loop has to ask ranOut() itself.
 */
#include "drive/HangGuard.h"

namespace kxdrive {

namespace {
const std::string kSaid = "time ran out: still running after ";
} // namespace

HangGuard::HangGuard(std::chrono::milliseconds limit)
    : _limit(limit), _until(std::chrono::steady_clock::now() + limit)
{
}

bool HangGuard::ranOut() const
{
    return std::chrono::steady_clock::now() >= _until;
}

std::string HangGuard::report() const
{
    return kSaid + describeLimit(_limit) +
           " of the wall clock, far longer than an honest run takes (a hang)";
}

bool HangGuard::said(const std::string& text)
{
    // Searching back from position 0 can match only at the very start.
    return text.rfind(kSaid, 0) == 0;
}

std::string describeLimit(std::chrono::milliseconds limit)
{
    const long long ms = limit.count();
    // 90000 ms is no whole number of minutes and gives "90 s"; 1500 ms stays "1500 ms".
    if (ms >= 60000 && ms % 60000 == 0)
        return std::to_string(ms / 60000) + (ms == 60000 ? " minute" : " minutes");
    if (ms >= 1000 && ms % 1000 == 0)
        return std::to_string(ms / 1000) + " s";
    return std::to_string(ms) + " ms";
}

} // namespace kxdrive
