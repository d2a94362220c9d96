/*
 * Checks chains of callbacks, where data passed to a run goes through each callback in turn and
 * the last result comes back. Most callbacks append a letter, so the final text spells the order
 * of the calls; the tracing one records its context in a shared string instead. Each test
 * allocates its own hook id, which keeps the chains apart.
 */
#include "platform/Hooks.h"

#include <gtest/gtest.h>

#include <string>

using namespace vt;

namespace {

std::string g_trace;
int g_hook = 0;

Ref<Object> appendA(int, const Ref<Object>& data, Object*)
{
    return box(textOf(data) + "A");
}
Ref<Object> appendB(int, const Ref<Object>& data, Object*)
{
    return box(textOf(data) + "B");
}
Ref<Object> appendC(int, const Ref<Object>& data, Object*)
{
    return box(textOf(data) + "C");
}
Ref<Object> removesB(int id, const Ref<Object>& data, Object*)
{
    // The callback edits the very chain that is calling it.
    removeHook(id, &appendB, nullptr);
    addHook(id, &appendC, 100, nullptr);
    return data;
}
Ref<Object> traceContext(int, const Ref<Object>& data, Object* ctx)
{
    g_trace += textOf(ctx);
    return data;
}

} // namespace

TEST(Hooks, HighestPriorityFirstTiesInOrderAdded)
{
    int id = allocHook("test");
    addHook(id, &appendA, 0, nullptr);
    addHook(id, &appendB, 5, nullptr);
    addHook(id, &appendC, 0, nullptr);
    // Priority 5 puts B first, then A and C follow as added: ">B", ">BA", ">BAC".
    EXPECT_EQ(textOf(runHook(id, box(">"))), ">BAC");
}

TEST(Hooks, SameFunctionAndContextAddedOnce)
{
    int id = allocHook("test");
    // Contexts are passed as raw pointers, so these references keep the objects alive through the
    // runs.
    Ref<Object> one = box("1"), two = box("2");
    g_trace.clear();
    addHook(id, &traceContext, 0, one.get());
    addHook(id, &traceContext, 0, one.get());
    addHook(id, &traceContext, 0, two.get());
    runHook(id, nullptr);
    EXPECT_EQ(g_trace, "12");
    removeHook(id, &traceContext, one.get());
    g_trace.clear();
    runHook(id, nullptr);
    EXPECT_EQ(g_trace, "2");
}

TEST(Hooks, ChangesDuringARunAreSafe)
{
    g_hook = allocHook("test");
    addHook(g_hook, &removesB, 10, nullptr);
    addHook(g_hook, &appendB, 0, nullptr);
    addHook(g_hook, &appendA, 0, nullptr);
    // B is removed before its turn; C, added mid-run, waits for the next run.
    EXPECT_EQ(textOf(runHook(g_hook, box(""))), "A");
    // C's priority of 100 now puts it ahead of the remover's 10, and B is already gone.
    EXPECT_EQ(textOf(runHook(g_hook, box(""))), "CA");
}

TEST(Hooks, EmptyChainReturnsTheData)
{
    Ref<Object> data = box("same");
    EXPECT_EQ(runHook(allocHook("empty"), data), data);
}
