#include "lisp/Collector.h"

#include "lisp/Atom.h"
#include "lisp/Environment.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace vt {

KrellCollector::Stats KrellCollector::s_stats;

namespace {

/// An environment or an atom of the graph: its address, the lowest bit set
/// for an environment (both are aligned past it): one word a node, so the
/// lists of a heap of millions stay small.
class Node
{
public:
    Node(Krell_Environment* e) : _bits(reinterpret_cast<uintptr_t>(e) | 1) {}
    Node(Krell_Atom* a) : _bits(reinterpret_cast<uintptr_t>(a)) {}
    [[nodiscard]] bool isEnvironment() const noexcept { return (_bits & 1) != 0; }
    [[nodiscard]] Krell_Environment* environment() const noexcept
    {
        return reinterpret_cast<Krell_Environment*>(_bits & ~uintptr_t(1));
    }
    [[nodiscard]] Krell_Atom* atom() const noexcept { return reinterpret_cast<Krell_Atom*>(_bits); }
    [[nodiscard]] const Object* object() const noexcept
    {
        return isEnvironment() ? static_cast<const Object*>(environment()) : atom();
    }

private:
    uintptr_t _bits;
};
static_assert(alignof(Krell_Environment) > 1 && alignof(Krell_Atom) > 1);

/// The lists of a pass, kept from one pass to the next: over a heap of
/// millions of objects, lists made anew each time would be mapped and zeroed
/// afresh by every pass.
struct PassLists
{
    std::vector<Node> nodes; // the graph, in the order found
    std::vector<Node> work;  // what the marking has still to walk; then the garbage

    /// Lets go of what a far larger heap once needed.
    void trim(size_t used)
    {
        constexpr size_t kKept = size_t(1) << 16;
        if (nodes.capacity() > 4 * used + kKept) {
            nodes = {};
            work = {};
        }
    }
};

/// Never destroyed: a pass may run while the program's statics go.
PassLists& passLists()
{
    static auto* lists = new PassLists();
    return *lists;
}

} // namespace

void KrellCollector::track(Krell_Environment* env) noexcept
{
    env->_gcPrev = nullptr;
    env->_gcNext = s_head;
    if (s_head)
        s_head->_gcPrev = env;
    s_head = env;
    ++s_tracked;
}

void KrellCollector::untrack(Krell_Environment* env) noexcept
{
    if (env->_gcPrev)
        env->_gcPrev->_gcNext = env->_gcNext;
    else
        s_head = env->_gcNext;
    if (env->_gcNext)
        env->_gcNext->_gcPrev = env->_gcPrev;
    --s_tracked;
}

class KrellCollectorPass
{
public:
    KrellCollectorPass(uint32_t epoch, PassLists& lists) : _epoch(epoch), _lists(lists)
    {
        _lists.nodes.clear();
        _lists.work.clear();
    }

    // Phase 1: every environment and every atom reachable from one, each
    // with its reference count less the references it gets from inside the
    // graph: what is left is held from outside it.
    void discover(Krell_Environment* head)
    {
        for (Krell_Environment* e = head; e; e = e->_gcNext)
            visit(e);
        std::vector<Node>& nodes = _lists.nodes;
        for (size_t i = 0; i < nodes.size(); ++i)
            forEachChild(
                nodes[i],
                [this](Krell_Environment* e) {
                    visit(e);
                    --e->_gcRefs;
                },
                [this](Krell_Atom* a) {
                    visit(a);
                    --a->_gcRefs;
                });
    }

    // Phase 2: whatever an outside holder reaches stays.
    void markReachable()
    {
        std::vector<Node>& work = _lists.work;
        for (const Node& n : _lists.nodes)
            if (refsOf(n) > 0)
                work.push_back(n);
        while (!work.empty()) {
            const Node n = work.back();
            work.pop_back();
            forEachChild(
                n,
                [&work](Krell_Environment* e) {
                    if (e->_gcRefs <= 0) {
                        e->_gcRefs = 1;
                        work.emplace_back(e);
                    }
                },
                [&work](Krell_Atom* a) {
                    if (a->_gcRefs <= 0) {
                        a->_gcRefs = 1;
                        work.emplace_back(a);
                    }
                });
        }
    }

    // Phase 3: cut the references of the rest, holding each until all are
    // cut. Once the first goes, the destructors it sets off may free what
    // the graph holds, so the garbage is listed beforehand.
    size_t freeGarbage()
    {
        std::vector<Node>& garbage = _lists.work; // empty after the marking
        for (const Node& n : _lists.nodes)
            if (refsOf(n) <= 0) {
                garbage.push_back(n);
                n.object()->retain();
            }
        for (const Node& n : garbage) {
            if (n.isEnvironment()) {
                Krell_Environment* e = n.environment();
                e->clearBindings();
                e->_parent = nullptr;
            } else {
                Krell_Atom* a = n.atom();
                a->value_pair.atom[0] = nullptr;
                a->value_pair.atom[1] = nullptr;
                a->_environment = nullptr;
            }
        }
        for (const Node& n : garbage)
            n.object()->release();
        const size_t freed = garbage.size();
        garbage.clear();
        return freed;
    }

    [[nodiscard]] size_t nodeCount() const noexcept { return _lists.nodes.size(); }

private:
    template <class OnEnv, class OnAtom>
    static void forEachChild(const Node& n, OnEnv onEnv, OnAtom onAtom)
    {
        if (n.isEnvironment()) {
            Krell_Environment* e = n.environment();
            if (e->_parent)
                onEnv(e->_parent.get());
            for (uint32_t i = 0; i < e->_size; ++i)
                if (Krell_Atom* v = e->_data[i].value.get())
                    onAtom(v);
        } else {
            Krell_Atom* a = n.atom();
            if (Krell_Atom* car = a->value_pair.atom[0].get())
                onAtom(car);
            if (Krell_Atom* cdr = a->value_pair.atom[1].get())
                onAtom(cdr);
            if (a->_environment)
                onEnv(a->_environment.get());
        }
    }

    static int32_t refsOf(const Node& n)
    {
        return n.isEnvironment() ? n.environment()->_gcRefs : n.atom()->_gcRefs;
    }

    void visit(Krell_Environment* e)
    {
        if (e->_gcEpoch == _epoch)
            return;
        e->_gcEpoch = _epoch;
        e->_gcRefs = e->refCount();
        _lists.nodes.emplace_back(e);
    }

    void visit(Krell_Atom* a)
    {
        if (a->_gcEpoch == _epoch)
            return;
        a->_gcEpoch = _epoch;
        a->_gcRefs = a->refCount();
        _lists.nodes.emplace_back(a);
    }

    uint32_t _epoch;
    PassLists& _lists;
};

size_t KrellCollector::collect()
{
    // Freeing may run destructors of C++ holders; none may start a pass
    // over the lists this one is using.
    if (s_stepsRunning > 0 || s_collecting)
        return 0;
    struct Collecting
    {
        Collecting() { s_collecting = true; }
        ~Collecting() { s_collecting = false; }
        Collecting(const Collecting&) = delete;
        Collecting& operator=(const Collecting&) = delete;
    } collecting;
    const auto start = std::chrono::steady_clock::now();
    if (++s_epoch == 0)
        ++s_epoch; // 0 marks objects never visited
    PassLists& lists = passLists();
    KrellCollectorPass pass(s_epoch, lists);
    pass.discover(s_head);
    pass.markReachable();
    const size_t visited = pass.nodeCount();
    const size_t freed = pass.freeGarbage();
    lists.trim(visited);
    // The next paced pass comes once the objects alive grew by as many as
    // survived this one: counted from the garbage too, the interval would
    // grow with every pass that found some, and with it the garbage.
    s_aliveAfterPass = objectCount();
    s_interval = std::max<uint64_t>(kMinimumInterval, visited - freed);
    ++s_stats.passes;
    s_stats.visited += visited;
    s_stats.lastVisited = visited;
    s_stats.freed += freed;
    s_stats.lastFreed = freed;
    s_stats.nanoseconds += uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
    return freed;
}

} // namespace vt
