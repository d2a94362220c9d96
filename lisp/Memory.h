#pragma once
// Memory of the interpreter's objects: fixed-size pools and deferred release.
//
// Atoms and environments are made and dropped millions of times a second, so
// they come from the block pools (platform/BlockPool.h). Their destroy()
// hands them to releaseDeferred(), which deletes one object at a time from a
// work list: dropping the head of a list of a million cells, or a chain of
// environments, never recurses. Stack frames are no objects of their own:
// they are entries of their interpreter's frame vector (StackFrame.h).

#include "platform/BlockPool.h"
#include "platform/Object.h"

namespace vt::internal {

/// Deletes the object, and every object its deletion releases, without recursion.
void releaseDeferred(const Object* object) noexcept;

} // namespace vt::internal

/// Class-specific allocation for interpreter objects (inside the class body).
#define KRELL_POOLED(Self)                                                                         \
public:                                                                                            \
    KX_POOLED_ALLOCATION                                                                           \
                                                                                                   \
protected:                                                                                         \
    void destroy() const noexcept override                                                         \
    {                                                                                              \
        ::vt::internal::releaseDeferred(this);                                                     \
    }                                                                                              \
                                                                                                   \
public:
