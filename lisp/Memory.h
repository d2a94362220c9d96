#pragma once
// Memory of the interpreter's objects: fixed-size pools and deferred release.
//
// Atoms, environments and stack frames are made and dropped millions of times
// a second, so they come from per-thread free lists of fixed-size blocks
// (plain operator new under AddressSanitizer, which must see every block).
// Their destroy() hands them to releaseDeferred(), which deletes one object at
// a time from a work list: dropping the head of a list of a million cells, or a
// chain of environments, never recurses.

#include "platform/Object.h"

#include <cstddef>

namespace vt::internal {

/// A block of at least `size` bytes from the pool of its size class.
void* poolAllocate(size_t size);
/// Gives a block back to the pool it came from.
void poolFree(void* block, size_t size) noexcept;

/// Deletes the object, and every object its deletion releases, without recursion.
void releaseDeferred(const Object* object) noexcept;

} // namespace vt::internal

/// Class-specific allocation for interpreter objects (inside the class body).
#define KRELL_POOLED(Self)                                                                         \
public:                                                                                            \
    static void* operator new(size_t size)                                                         \
    {                                                                                              \
        return ::vt::internal::poolAllocate(size);                                                 \
    }                                                                                              \
    static void operator delete(void* block, size_t size) noexcept                                 \
    {                                                                                              \
        ::vt::internal::poolFree(block, size);                                                     \
    }                                                                                              \
                                                                                                   \
protected:                                                                                         \
    void destroy() const noexcept override                                                         \
    {                                                                                              \
        ::vt::internal::releaseDeferred(this);                                                     \
    }                                                                                              \
                                                                                                   \
public:
