#pragma once
// Where entity objects and components live: blocks of one size cut from
// large chunks, so that objects made one after another lie side by side
// and a system walking its entities in the order they came reads memory in
// order. Blocks given back are reused first; chunks stay for the process
// (entity objects are pooled by their manager, so few go back at all).
//
// Any thread may take and give blocks. Under AddressSanitizer each block is
// an allocation of its own, so the sanitizer still sees every one freed.

#include <cstddef>

namespace vt::internal {

/// A block of at least `bytes` for an entity object or a component.
void* takeEntityBlock(size_t bytes);
/// Gives back a block that takeEntityBlock made with the same `bytes`.
void giveEntityBlock(void* block, size_t bytes) noexcept;

/// What the blocks take: the chunks cut so far, and the blocks of them in
/// use (so a heap figure can count blocks, not chunks).
struct EntityMemoryUse
{
    size_t chunkBytes = 0;
    size_t blockBytesInUse = 0;
};
[[nodiscard]] EntityMemoryUse entityMemoryUse() noexcept;

} // namespace vt::internal
