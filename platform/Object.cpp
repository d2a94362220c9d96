#include "platform/Object.h"

#include "platform/reflect/Registry.h"

#include <cstdio>
#include <mutex>
#include <new>

#include <pthread.h>

namespace vt {

// ---------------------------------------------------------------------------
// The count of live objects
// ---------------------------------------------------------------------------
//
// Objects are made and freed on every thread, many times a message on a
// server's thread and its clients'. One shared counter would move its cache
// line between their cores at each of them, so each thread counts in a slot
// of its own, on a line of its own, which only it writes; liveCount sums the
// slots. A slot is taken at a thread's first object and given back to a free
// list when the thread ends, keeping its count (objects made on one thread
// and freed on another leave one slot high and the other low), so the sum
// stays right and there are never more slots than threads that lived at
// once. What is made or freed on a thread after its slot went back (during
// its exit, by the thread-local destructors that run after the slot's) is
// counted in one shared counter.

namespace {

struct alignas(64) CountSlot
{
    std::atomic<long> count{0};
    CountSlot* nextAll = nullptr;  // every slot made
    CountSlot* nextFree = nullptr; // the slots no thread holds
};

struct CountSlots
{
    std::mutex lock;
    CountSlot* all = nullptr;
    CountSlot* free = nullptr;
    alignas(64) std::atomic<long> unowned{0};
};

/// Never destroyed: objects are still freed after static destructors run.
/// The lock is held across a fork, so a child never starts with it taken
/// by a thread it does not have.
CountSlots& countSlots() noexcept
{
    static CountSlots* slots = [] {
        auto* made = new CountSlots;
        ::pthread_atfork([] { countSlots().lock.lock(); }, [] { countSlots().lock.unlock(); },
                         [] { countSlots().lock.unlock(); });
        return made;
    }();
    return *slots;
}

constinit thread_local CountSlot* t_slot = nullptr;
constinit thread_local bool t_slotGiven = false; // given back at the thread's end

/// Gives the thread's slot back when the thread ends.
struct SlotHolder
{
    ~SlotHolder()
    {
        CountSlot* slot = t_slot;
        t_slot = nullptr;
        t_slotGiven = true;
        CountSlots& slots = countSlots();
        std::lock_guard<std::mutex> lock(slots.lock);
        slot->nextFree = slots.free;
        slots.free = slot;
    }
};

/// The thread's slot, taken at its first object; Null once it was given
/// back, or when no memory was left for one.
CountSlot* takeSlot() noexcept
{
    if (t_slotGiven)
        return nullptr;
    CountSlots& slots = countSlots();
    CountSlot* slot = nullptr;
    {
        std::lock_guard<std::mutex> lock(slots.lock);
        slot = slots.free;
        if (slot) {
            slots.free = slot->nextFree;
        } else if ((slot = new (std::nothrow) CountSlot)) {
            slot->nextAll = slots.all;
            slots.all = slot;
        }
    }
    if (!slot)
        return nullptr;
    t_slot = slot;
    thread_local SlotHolder holder; // its destructor is registered here, once
    (void)holder;
    return slot;
}

void countLive(long change) noexcept
{
    CountSlot* slot = t_slot;
    if (!slot) [[unlikely]]
        slot = takeSlot();
    if (slot) [[likely]]
        // This thread alone writes its slot: no locked instruction is needed.
        slot->count.store(slot->count.load(std::memory_order_relaxed) + change,
                          std::memory_order_relaxed);
    else
        countSlots().unowned.fetch_add(change, std::memory_order_relaxed);
}

} // namespace

Object::Object() noexcept
{
    countLive(1);
}
Object::Object(const Object&) noexcept : Object() {}
Object::~Object()
{
    countLive(-1);
}

long Object::liveCount() noexcept
{
    CountSlots& slots = countSlots();
    std::lock_guard<std::mutex> lock(slots.lock);
    long live = slots.unowned.load(std::memory_order_relaxed);
    for (const CountSlot* slot = slots.all; slot; slot = slot->nextAll)
        live += slot->count.load(std::memory_order_relaxed);
    return live;
}

const Class* Object::staticClass() noexcept
{
    return TypeRegistry::instance().objectClass();
}
const Class* Object::getClass() const noexcept
{
    return staticClass();
}

std::string Object::toString() const
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(this));
    const Class* c = getClass();
    return (c ? c->getName() : std::string("Object")) + "@" + buf;
}

int Object::compare(const Object* other) const
{
    if (this == other)
        return 0;
    return std::less<const Object*>()(this, other) ? -1 : 1;
}

const Class* StringObject::getClass() const noexcept
{
    return ClassSlot<StringObject>::value;
}

std::string textOf(const Object* value)
{
    return value ? value->toString() : std::string();
}

} // namespace vt
