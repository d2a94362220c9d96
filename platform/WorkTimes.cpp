/*
 * Scopes add their elapsed time to one atomic total per kind, while a per-thread depth lets just
 * the outermost scope count.
 */
#include "platform/WorkTimes.h"

#include <atomic>
#include <chrono>

namespace vt {

namespace {

std::atomic<uint64_t> g_totals[kWorkKinds];
thread_local int t_depth[kWorkKinds]; // a resource file read inside another counts once

uint64_t now()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

} // namespace

uint64_t workNanoseconds(Work kind)
{
    return g_totals[int(kind)].load(std::memory_order_relaxed);
}

// Nested scopes skip the clock and store 0, which the destructor does not use because the depth is
// still above zero.
WorkScope::WorkScope(Work kind) : _kind(kind), _start(t_depth[int(kind)]++ == 0 ? now() : 0) {}

WorkScope::~WorkScope()
{
    if (--t_depth[int(_kind)] == 0)
        g_totals[int(_kind)].fetch_add(now() - _start, std::memory_order_relaxed);
}

} // namespace vt
