#include "lisp/Memory.h"

#include "platform/Sanitizer.h"

#include <new>
#include <vector>

namespace vt::internal {

// --- Pools -------------------------------------------------------------------

#if KX_ADDRESS_SANITIZER
#define KRELL_NO_POOL 1
#endif

#ifndef KRELL_NO_POOL
namespace {

constexpr size_t kGranule = 16;
constexpr size_t kClasses = 24; // blocks up to 384 bytes
constexpr size_t kChunkBytes = 64 * 1024;

struct FreeBlock
{
    FreeBlock* next;
};

// Chunks are never returned: a pool keeps the peak number of blocks in use.
thread_local FreeBlock* t_free[kClasses] = {};

size_t classOf(size_t size)
{
    return (size + kGranule - 1) / kGranule;
}

FreeBlock* refill(size_t cls)
{
    const size_t blockSize = cls * kGranule;
    const size_t count = kChunkBytes / blockSize;
    auto* chunk = static_cast<unsigned char*>(::operator new(count* blockSize));
    FreeBlock* head = nullptr;
    for (size_t i = count; i-- > 0;) {
        auto* b = reinterpret_cast<FreeBlock*>(chunk + i * blockSize);
        b->next = head;
        head = b;
    }
    return head;
}

} // namespace
#endif

void* poolAllocate(size_t size)
{
#ifdef KRELL_NO_POOL
    return ::operator new(size);
#else
    const size_t cls = classOf(size);
    if (cls >= kClasses)
        return ::operator new(size);
    FreeBlock* b = t_free[cls];
    if (!b)
        b = refill(cls);
    t_free[cls] = b->next;
    return b;
#endif
}

void poolFree(void* block, size_t size) noexcept
{
#ifdef KRELL_NO_POOL
    ::operator delete(block);
    (void)size;
#else
    const size_t cls = classOf(size);
    if (cls >= kClasses) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = t_free[cls];
    t_free[cls] = b;
#endif
}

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
        t_pending.pop_back();
        delete next;
    }
    t_draining = false;
}

} // namespace vt::internal
