/*
 * Serves small requests from thread-local free lists, one per 16-byte size class, and passes
 * larger ones to the global heap. An empty list is refilled by cutting up a new chunk; a freed
 * block goes to the front of the calling thread's list and is the next of its class taken there.
 * Lists and counters are thread-local, so no lock is needed.
 */
#include "platform/BlockPool.h"

#include "platform/Sanitizer.h"

#include <new>

namespace vt::internal {

#if !KX_ADDRESS_SANITIZER
namespace {

constexpr size_t kGranule = 16;
constexpr size_t kClasses = 24; // blocks up to 368 bytes
constexpr size_t kChunkBytes = 64 * 1024;

struct FreeBlock
{
    FreeBlock* next;
};

thread_local FreeBlock* t_free[kClasses] = {};
thread_local PoolUse t_use;

size_t classOf(size_t size)
{
    // Rounds up to whole granules: 40 bytes gives (40 + 15) / 16 = 3, a 48-byte block.
    return (size + kGranule - 1) / kGranule;
}

// Linked in address order, so the blocks go out side by side.
FreeBlock* refill(size_t cls)
{
    const size_t blockSize = cls * kGranule;
    const size_t count = kChunkBytes / blockSize;
    auto* chunk = static_cast<unsigned char*>(::operator new(count* blockSize));
    t_use.chunkBytes += count * blockSize;
    FreeBlock* head = nullptr;
    // Runs from the last block down, so the head ends at the chunk's lowest address.
    for (size_t i = count; i-- > 0;) {
        auto* b = reinterpret_cast<FreeBlock*>(chunk + i * blockSize);
        b->next = head;
        head = b;
    }
    return head;
}

} // namespace

void* poolAllocate(size_t size)
{
    const size_t cls = classOf(size);
    if (cls >= kClasses)
        return ::operator new(size);
    FreeBlock* b = t_free[cls];
    if (!b)
        b = refill(cls);
    t_free[cls] = b->next;
    t_use.blockBytesInUse += ptrdiff_t(cls * kGranule);
    return b;
}

void poolFree(void* block, size_t size) noexcept
{
    if (!block)
        return;
    // Blocks carry no header: the size alone picks the list, so it must give the same class as at
    // allocation.
    const size_t cls = classOf(size);
    if (cls >= kClasses) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = t_free[cls];
    t_free[cls] = b;
    t_use.blockBytesInUse -= ptrdiff_t(cls * kGranule);
}

PoolUse poolUse() noexcept
{
    return t_use;
}

#else

void* poolAllocate(size_t size)
{
    return ::operator new(size);
}

void poolFree(void* block, size_t /*size*/) noexcept
{
    ::operator delete(block);
}

PoolUse poolUse() noexcept
{
    return {};
}

#endif

} // namespace vt::internal
