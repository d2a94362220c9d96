// The count of live objects holds across threads: objects made on one and
// freed on another, threads that come and go by the hundred, and objects
// freed while a thread ends, after its own thread-local destructors.
#include "platform/Object.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace vt;

namespace {

/// Made before the thread's first object, so destroyed after what the
/// thread set up for its count: the object it holds is freed late.
struct HeldToTheEnd
{
    Ref<Object> object;
    ~HeldToTheEnd()
    {
        object = nullptr;
        Ref<Object> madeLate = make<Object>(); // made and freed during the thread's exit
    }
};

thread_local HeldToTheEnd t_held;

} // namespace

TEST(ObjectCount, ObjectsMadeOnOneThreadAndFreedOnAnotherAreCountedOnce)
{
    const long before = Object::liveCount();
    std::vector<Ref<Object>> made;
    std::thread maker([&] {
        for (int i = 0; i < 1000; ++i)
            made.push_back(make<Object>());
    });
    maker.join();
    EXPECT_EQ(Object::liveCount(), before + 1000);
    std::thread freer([&] { made.resize(400); });
    freer.join();
    EXPECT_EQ(Object::liveCount(), before + 400);
    made.clear();
    EXPECT_EQ(Object::liveCount(), before);
}

TEST(ObjectCount, HoldsOverManyThreadsThatComeAndGo)
{
    const long before = Object::liveCount();
    std::vector<Ref<Object>> kept(300);
    for (int round = 0; round < 30; ++round) {
        std::vector<std::thread> threads;
        for (int i = 0; i < 10; ++i)
            threads.emplace_back([&kept, slot = round * 10 + i] {
                Ref<Object> gone = make<Object>();
                kept[size_t(slot)] = make<Object>();
                if (slot > 0)
                    kept[size_t(slot - 1)] = nullptr; // another thread's, perhaps
            });
        for (auto& t : threads)
            t.join();
    }
    long alive = 0;
    for (const auto& k : kept)
        alive += k ? 1 : 0;
    EXPECT_EQ(Object::liveCount(), before + alive);
    kept.clear();
    EXPECT_EQ(Object::liveCount(), before);
}

TEST(ObjectCount, ObjectsFreedAsAThreadEndsAreCounted)
{
    const long before = Object::liveCount();
    Ref<Object> shared = make<Object>();
    std::thread ending([&] {
        t_held.object = nullptr;            // made before the thread's first object
        t_held.object = make<Object>();     // freed after the count's own end of thread
        Ref<Object> alsoHeld(shared.get()); // and a reference to one the main thread keeps
    });
    ending.join();
    EXPECT_EQ(Object::liveCount(), before + 1);
    shared = nullptr;
    EXPECT_EQ(Object::liveCount(), before);
}
