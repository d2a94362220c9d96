/*
 * Serves small blocks from one Slab per rounded size and passes requests above 512 bytes to
 * operator new. A Slab reuses returned blocks first, then cuts from its current chunk, then
 * allocates another. Each Slab has its own lock, so threads wait for each other only over the same
 * size. With AddressSanitizer, plain new and delete take over and the usage figures are zero.
 */
#include "entities/EntityMemory.h"

#include "platform/Sanitizer.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace vt::internal {

#if !KX_ADDRESS_SANITIZER
namespace {

constexpr size_t kGrain = 16;
constexpr size_t kLargest = 512;
constexpr size_t kChunkBytes = 64 * 1024;

// Relaxed order is enough for both counters, as they are figures to report and no other memory
// access depends on them.
std::atomic<size_t> g_chunkBytes{0};
std::atomic<size_t> g_blockBytesInUse{0};

/// Blocks of one size.
class Slab
{
public:
    void* take(size_t blockBytes)
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (_free) {
            FreeBlock* block = _free;
            _free = block->next;
            return block;
        }
        // Both pointers start as null, so the first call gets here with 0 bytes left. A tail too
        // short for a block is abandoned: 48-byte blocks fit 1365 times into 65536 bytes and leave
        // 16.
        if (size_t(_end - _next) < blockBytes) {
            // The chunk is never freed: blocks of it may be in use until exit.
            _next = static_cast<char*>(std::malloc(kChunkBytes));
            if (!_next)
                throw std::bad_alloc();
            _end = _next + kChunkBytes;
            g_chunkBytes.fetch_add(kChunkBytes, std::memory_order_relaxed);
        }
        void* block = _next;
        _next += blockBytes;
        return block;
    }
    void give(void* block) noexcept
    {
        std::lock_guard<std::mutex> guard(_lock);
        // The link is written into the returned block itself, so the list needs no extra memory,
        // and the block's old contents are overwritten.
        _free = ::new (block) FreeBlock{_free};
    }

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };
    std::mutex _lock;
    FreeBlock* _free = nullptr;
    char* _next = nullptr;
    char* _end = nullptr;
};

// Never destroyed: objects may still be released during exit.
Slab& slabFor(size_t blockBytes)
{
    static auto* slabs = new std::array<Slab, kLargest / kGrain>();
    // Sizes are multiples of 16, so 16 maps to index 0, 48 to 2 and 512 to 31.
    return (*slabs)[blockBytes / kGrain - 1];
}

size_t blockBytesFor(size_t bytes)
{
    // Rounds up to the grain: 40 becomes 48, 48 stays 48 and 49 becomes 64.
    return (bytes + kGrain - 1) / kGrain * kGrain;
}

} // namespace

void* takeEntityBlock(size_t bytes)
{
    const size_t blockBytes = blockBytesFor(bytes);
    if (blockBytes > kLargest)
        return ::operator new(bytes);
    void* block = slabFor(blockBytes).take(blockBytes);
    g_blockBytesInUse.fetch_add(blockBytes, std::memory_order_relaxed);
    return block;
}

void giveEntityBlock(void* block, size_t bytes) noexcept
{
    if (!block)
        return;
    // The size alone decides where the block goes back, so a different `bytes` could put it on the
    // list of another block size.
    const size_t blockBytes = blockBytesFor(bytes);
    if (blockBytes > kLargest)
        ::operator delete(block);
    else {
        slabFor(blockBytes).give(block);
        g_blockBytesInUse.fetch_sub(blockBytes, std::memory_order_relaxed);
    }
}

EntityMemoryUse entityMemoryUse() noexcept
{
    return {g_chunkBytes.load(std::memory_order_relaxed),
            g_blockBytesInUse.load(std::memory_order_relaxed)};
}

#else

void* takeEntityBlock(size_t bytes)
{
    return ::operator new(bytes);
}

void giveEntityBlock(void* block, size_t /*bytes*/) noexcept
{
    ::operator delete(block);
}

EntityMemoryUse entityMemoryUse() noexcept
{
    return {};
}

#endif

} // namespace vt::internal
