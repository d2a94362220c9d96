#include "lisp/Collector.h"

#include "lisp/Atom.h"
#include "lisp/Environment.h"

#include <algorithm>
#include <vector>

namespace vt {

namespace {

/// An environment or an atom of the graph.
struct Node
{
    Object* object;
    bool isEnvironment;
};

} // namespace

void KrellCollector::track(Krell_Environment* env) noexcept
{
    env->_gcPrev = nullptr;
    env->_gcNext = s_head;
    if (s_head)
        s_head->_gcPrev = env;
    s_head = env;
    ++s_tracked;
    ++s_made;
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
    explicit KrellCollectorPass(uint32_t epoch) : _epoch(epoch) {}

    // Phase 1: every environment and every atom reachable from one, each with
    // its reference count.
    void discover(Krell_Environment* head)
    {
        for (Krell_Environment* e = head; e; e = e->_gcNext)
            visit(e);
        for (size_t i = 0; i < _nodes.size(); ++i)
            forEachChild(
                _nodes[i], [this](Krell_Environment* e) { visit(e); },
                [this](Krell_Atom* a) { visit(a); });
    }

    // Phase 2: what is left of a count after the references from inside the
    // graph is held from outside it.
    void subtractInternal()
    {
        for (const Node& n : _nodes)
            forEachChild(
                n, [](Krell_Environment* e) { --e->_gcRefs; }, [](Krell_Atom* a) { --a->_gcRefs; });
    }

    // Phase 3: whatever an outside holder reaches stays.
    void markReachable()
    {
        std::vector<Node> work;
        for (const Node& n : _nodes)
            if (refsOf(n) > 0)
                work.push_back(n);
        while (!work.empty()) {
            Node n = work.back();
            work.pop_back();
            forEachChild(
                n,
                [&work](Krell_Environment* e) {
                    if (e->_gcRefs <= 0) {
                        e->_gcRefs = 1;
                        work.push_back({e, true});
                    }
                },
                [&work](Krell_Atom* a) {
                    if (a->_gcRefs <= 0) {
                        a->_gcRefs = 1;
                        work.push_back({a, false});
                    }
                });
        }
    }

    // Phase 4: cut the references of the rest, holding each until all are cut.
    size_t freeGarbage()
    {
        std::vector<Node> garbage;
        std::vector<Ref<Object>> held;
        for (const Node& n : _nodes)
            if (refsOf(n) <= 0) {
                garbage.push_back(n);
                held.emplace_back(n.object);
            }
        for (const Node& n : garbage) {
            if (n.isEnvironment) {
                auto* e = static_cast<Krell_Environment*>(n.object);
                e->clearBindings();
                e->_parent = nullptr;
            } else {
                auto* a = static_cast<Krell_Atom*>(n.object);
                a->value_pair.atom[0] = nullptr;
                a->value_pair.atom[1] = nullptr;
                a->_environment = nullptr;
            }
        }
        held.clear();
        return garbage.size();
    }

    [[nodiscard]] size_t nodeCount() const noexcept { return _nodes.size(); }

private:
    template <class OnEnv, class OnAtom>
    static void forEachChild(const Node& n, OnEnv onEnv, OnAtom onAtom)
    {
        if (n.isEnvironment) {
            auto* e = static_cast<Krell_Environment*>(n.object);
            if (e->_parent)
                onEnv(e->_parent.get());
            for (uint32_t i = 0; i < e->_size; ++i)
                if (Krell_Atom* v = e->_data[i].value.get())
                    onAtom(v);
        } else {
            auto* a = static_cast<Krell_Atom*>(n.object);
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
        return n.isEnvironment ? static_cast<Krell_Environment*>(n.object)->_gcRefs
                               : static_cast<Krell_Atom*>(n.object)->_gcRefs;
    }

    void visit(Krell_Environment* e)
    {
        if (e->_gcEpoch == _epoch)
            return;
        e->_gcEpoch = _epoch;
        e->_gcRefs = e->refCount();
        _nodes.push_back({e, true});
    }

    void visit(Krell_Atom* a)
    {
        if (a->_gcEpoch == _epoch)
            return;
        a->_gcEpoch = _epoch;
        a->_gcRefs = a->refCount();
        _nodes.push_back({a, false});
    }

    uint32_t _epoch;
    std::vector<Node> _nodes;
};

size_t KrellCollector::collect()
{
    if (s_stepsRunning > 0)
        return 0;
    if (++s_epoch == 0)
        ++s_epoch; // 0 marks objects never visited
    KrellCollectorPass pass(s_epoch);
    pass.discover(s_head);
    pass.subtractInternal();
    pass.markReachable();
    const size_t freed = pass.freeGarbage();
    // The next pass comes after as many new environments as the graph had
    // objects: the passes cost a bounded share of the work.
    s_madeAtLastPass = s_made;
    s_threshold = std::max<uint64_t>(20000, pass.nodeCount());
    return freed;
}

} // namespace vt
