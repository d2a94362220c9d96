/*
 * Deletes objects through a work list per thread, so that releases set off by a destructor queue
 * up instead of nesting.
 */
#include "lisp/Memory.h"

#include <vector>

namespace vt::internal {

// --- Deferred release ----------------------------------------------------------

namespace {

thread_local bool t_draining = false;
thread_local std::vector<const Object*> t_pending;

} // namespace

void releaseDeferred(const Object* object) noexcept
{
    if (t_draining) {
        t_pending.push_back(object);
        return;
    }
    t_draining = true;
    delete object;
    while (!t_pending.empty()) {
        const Object* next = t_pending.back();
        // Popped before the delete, whose destructor may push more onto the list.
        t_pending.pop_back();
        delete next;
    }
    t_draining = false;
}

} // namespace vt::internal
