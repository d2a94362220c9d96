/*
 * Hands out blocks by moving a pointer through malloc'ed chunks, linked newest first and freed
 * together in the destructor. A request that does not fit starts a new chunk and leaves the rest
 * of the old one unused. Under AddressSanitizer the chunks are bypassed.
 */
#include "content/VaskArena.h"

#include "platform/Sanitizer.h"

#include <cstdint>
#include <cstdlib>

namespace vt {

VaskArena::~VaskArena()
{
    while (_chunks) {
        Chunk* previous = _chunks->previous;
        std::free(_chunks);
        _chunks = previous;
    }
}

void* VaskArena::bump(size_t bytes, size_t alignment)
{
    auto at = reinterpret_cast<uintptr_t>(_next);
    // Rounds up to a multiple of the alignment, which must be a power of two: with 8, 0x1003
    // becomes 0x1008.
    uintptr_t aligned = (at + alignment - 1) & ~uintptr_t(alignment - 1);
    if (_next && aligned + bytes <= reinterpret_cast<uintptr_t>(_end)) {
        _next = reinterpret_cast<char*>(aligned + bytes);
        return reinterpret_cast<void*>(aligned);
    }
    // Chunks double up to 1 MiB, so a small file costs little and a large
    // one few chunks; a block larger than that gets a chunk of its own.
    const size_t header =
        (sizeof(Chunk) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    size_t size = _chunkBytes;
    if (_chunkBytes < 1024 * 1024)
        _chunkBytes *= 2;
    if (bytes + alignment + header > size)
        size = bytes + alignment + header;
    auto* chunk = static_cast<Chunk*>(std::malloc(size));
    if (!chunk)
        throw std::bad_alloc();
    chunk->previous = _chunks;
    _chunks = chunk;
    _next = reinterpret_cast<char*>(chunk) + header;
    _end = reinterpret_cast<char*>(chunk) + size;
    // The new chunk has room for header, padding and block, so this second try fits.
    return bump(bytes, alignment);
}

void* VaskArena::do_allocate(size_t bytes, size_t alignment)
{
#if KX_ADDRESS_SANITIZER
    return ::operator new(bytes, std::align_val_t(alignment));
#else
    // The flag is read without the lock, so it may change only while one thread can reach the
    // arena.
    if (_exclusive)
        return bump(bytes, alignment);
    std::lock_guard<std::mutex> guard(_lock);
    return bump(bytes, alignment);
#endif
}

void VaskArena::do_deallocate(void* block, size_t bytes, size_t alignment)
{
#if KX_ADDRESS_SANITIZER
    ::operator delete(block, std::align_val_t(alignment));
#else
    (void)block;
    (void)alignment;
#endif
    (void)bytes;
}

} // namespace vt
