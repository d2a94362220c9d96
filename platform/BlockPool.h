#pragma once
// Small objects made and dropped often (the interpreter's atoms and
// environments, entity objects and components) come from per-thread free
// lists of fixed-size blocks cut from 64 KiB chunks: taking and giving a
// block is a few instructions, and blocks taken in a row lie side by side,
// so objects made one after another are read in order. A block may be given
// back on any thread; it joins that thread's list. Chunks are never
// returned: a thread's lists keep the peak number of its blocks.
//
// Under AddressSanitizer every block is an allocation of its own, so the
// sanitizer still sees each one freed.

#include <cstddef>

namespace vt::internal {

/// A block of at least `size` bytes from the pool of its size class (from
/// the heap beyond the largest class).
void* poolAllocate(size_t size);
/// Gives back a block poolAllocate made with the same `size`.
void poolFree(void* block, size_t size) noexcept;

/// What the pools take as this thread sees it: the chunks it cut, and its
/// blocks in use (taken here less given back here), so a heap figure can
/// count blocks rather than chunks.
struct PoolUse
{
    size_t chunkBytes = 0;
    /// Below 0 on a thread that gave back more than it took.
    ptrdiff_t blockBytesInUse = 0;
};
[[nodiscard]] PoolUse poolUse() noexcept;

} // namespace vt::internal

/// Class-specific allocation from the pools (inside the class body). The
/// size given back is the object's own when its destructor is virtual.
#define KX_POOLED_ALLOCATION                                                                       \
    static void* operator new(size_t size)                                                         \
    {                                                                                              \
        return ::vt::internal::poolAllocate(size);                                                 \
    }                                                                                              \
    static void operator delete(void* block, size_t size) noexcept                                 \
    {                                                                                              \
        ::vt::internal::poolFree(block, size);                                                     \
    }
