#pragma once
// The memory of one Vask document's tree. The reader takes every group,
// field, list and text of a document, and the nodes of their maps and
// vectors, from one arena, so dropping the tree frees a handful of chunks
// instead of walking each node through the allocator.
//
// Nodes are still shared objects: each holds the arena, and the arena goes
// when the reader and the last node are done with it, so a group kept
// after its file was dropped stays valid. Memory given back is not reused:
// a tree edited after reading grows its arena by what the edits take.
// Under AddressSanitizer every block is an allocation of its own, so the
// sanitizer still sees each one freed.

#include <atomic>
#include <cstddef>
#include <memory_resource>
#include <mutex>
#include <new>
#include <utility>

namespace vt {

class VaskArena final : public std::pmr::memory_resource
{
public:
    /// An arena with one holder, the caller, who lets go with drop().
    static VaskArena* create() { return new VaskArena(); }
    VaskArena(const VaskArena&) = delete;
    VaskArena& operator=(const VaskArena&) = delete;

    void hold() noexcept { _holders.fetch_add(1, std::memory_order_relaxed); }
    /// Lets go of `holds` holds; the last one deletes the arena.
    void drop(int holds = 1) noexcept
    {
        if (_holders.fetch_sub(holds, std::memory_order_acq_rel) == holds)
            delete this;
    }
    /// While the reader alone can reach the tree, blocks are taken without
    /// the lock that later edits, from any thread, go through.
    void setExclusive(bool exclusive) noexcept { _exclusive = exclusive; }

    /// A T built in the arena; its destroy() gives it back with recycle().
    template <class T, class... Args>
    T* make(Args&&... args)
    {
        void* block = allocate(sizeof(T), alignof(T));
        T* node = ::new (block) T(this, std::forward<Args>(args)...);
        hold();
        return node;
    }
    /// Ends a node: recycle() in its arena, or delete for one on the heap
    /// (Null arena). The nodes' destroy() overrides come here.
    template <class T>
    static void release(const T* node, VaskArena* arena) noexcept
    {
        if (arena)
            arena->recycle(node);
        else
            delete node;
    }
    /// Ends a node made by make(): its destructor, then its hold.
    template <class T>
    void recycle(const T* node) noexcept
    {
        node->~T();
        deallocate(const_cast<T*>(node), sizeof(T), alignof(T));
        if (t_teardown.arena == this)
            ++t_teardown.drops;
        else
            drop();
    }

    /// While one lives on a thread, the nodes of `arena` ended there give
    /// back their holds together when it goes, one atomic step instead of
    /// one a node. The caller holds the arena meanwhile (a group taking
    /// down its subtree holds it until its own end). Nested ones, or ones
    /// for another arena while one is active, do nothing.
    class Teardown
    {
    public:
        explicit Teardown(VaskArena* arena) noexcept : _owner(arena && !t_teardown.arena)
        {
            if (_owner)
                t_teardown = {arena, 0};
        }
        ~Teardown()
        {
            if (!_owner)
                return;
            const PendingDrops pending = t_teardown;
            t_teardown = {nullptr, 0};
            if (pending.drops > 0)
                pending.arena->drop(pending.drops);
        }
        Teardown(const Teardown&) = delete;
        Teardown& operator=(const Teardown&) = delete;

    private:
        bool _owner;
    };

private:
    VaskArena() = default;
    ~VaskArena() override;

    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* block, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override
    {
        return this == &other;
    }
    void* bump(size_t bytes, size_t alignment);

    struct Chunk
    {
        Chunk* previous;
    };
    Chunk* _chunks = nullptr;
    char* _next = nullptr;
    char* _end = nullptr;
    size_t _chunkBytes = 16 * 1024;
    std::atomic<int> _holders{1};
    struct PendingDrops
    {
        VaskArena* arena;
        int drops;
    };
    static inline thread_local PendingDrops t_teardown{nullptr, 0};
    bool _exclusive = false;
    std::mutex _lock;
};

} // namespace vt
