#pragma once
// Krell_Environment: one level of bindings from names to atoms, falling
// through to a parent level.
//
// Bindings are keyed by the name text (through its Krell_Name record), not by
// the symbol atom, so an uninterned symbol finds the same binding as the
// interned one. A binding whose value is Null counts as absent.
//
// Lookups are the interpreter's hot path. A level keeps its few bindings in
// place and indexes them once it holds many (the global level). Every level
// knows the root of its chain, and a name that no level with a parent binds
// (Krell_Name::shadowCount is 0) is looked up in the root at once, which
// gives the same result as walking the chain.
//
// All environments are on one list that the cycle collector walks.

#include "lisp/Atom.h"
#include "lisp/Memory.h"
#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace vt {

class Krell_Environment final : public Object
{
    VT_CLASS(Krell_Environment, Object)
    KRELL_POOLED(Krell_Environment)

    struct Binding
    {
        Krell_Name* name = nullptr;
        Ref<Krell_Atom> value;
    };

    explicit Krell_Environment(Ref<Krell_Environment> parent = nullptr);
    ~Krell_Environment() override;
    Krell_Environment(const Krell_Environment&) = delete;
    Krell_Environment& operator=(const Krell_Environment&) = delete;

    /// A new empty environment with the given parent (Null for a root).
    static Ref<Krell_Environment> Create(Ref<Krell_Environment> parent);

    /// A new environment with the same parent and a copy of this level's bindings.
    [[nodiscard]] Ref<Krell_Environment> copy() const;
    /// Binds the symbol's name here, replacing a binding of the name at this level.
    void set(const Krell_Atom* symbol, Ref<Krell_Atom> value);
    /// The value bound to the symbol's name here or in a parent; throws
    /// Krell_UnboundSymbolException with the name when no level binds it.
    [[nodiscard]] Ref<Krell_Atom> get(const Krell_Atom* symbol) const;
    /// Removes the binding of the symbol's name from this level only.
    void remove(const Krell_Atom* symbol);
    /// Removes the binding of the name from this level only.
    void removeByName(const std::string& name);
    /// The debug listing: this chain's bindings, root level first.
    [[nodiscard]] std::string dump() const;

    [[nodiscard]] Krell_Environment* getParent() const noexcept { return _parent.get(); }
    /// Drops the link to the parent (lookups still reach the root).
    void detachParent() noexcept { _parent = nullptr; }
    [[nodiscard]] Krell_Environment* getRoot() const noexcept { return _root; }
    /// Number of bindings at this level.
    [[nodiscard]] uint32_t size() const noexcept { return _size; }

    /// The value bound to the name in this chain; Null when none (never throws).
    [[nodiscard]] Krell_Atom* lookup(Krell_Name* name) const noexcept
    {
        const Krell_Environment* e = name->shadowCount == 0 ? _root : this;
        for (; e; e = e->_parent.get())
            if (Krell_Atom* v = e->findHere(name))
                return v;
        return nullptr;
    }
    /// The value bound to the name at this level only; Null when none.
    [[nodiscard]] Krell_Atom* findHere(Krell_Name* name) const noexcept
    {
        if (_index)
            return findIndexed(name);
        for (uint32_t i = 0; i < _size; ++i)
            if (_data[i].name == name)
                return _data[i].value.get();
        return nullptr;
    }
    /// Binds the name at this level, replacing a binding of it here.
    void bind(Krell_Name* name, Ref<Krell_Atom> value);
    /// Removes the name's binding from this level; false when there was none.
    bool unbind(Krell_Name* name);

    /// Folds the parent into this level when nothing but this level holds it:
    /// its bindings that this level does not shadow move here and the
    /// grandparent becomes the parent. Every lookup through this level gives
    /// what it gave before. Tail-recursive loops call it once per round, so
    /// their chain of environments stays short.
    void absorbUnsharedParents();

private:
    friend class KrellCollector;
    friend class KrellCollectorPass;
    static constexpr uint32_t kInline = 3;
    static constexpr uint32_t kIndexFrom = 12;

    Krell_Atom* findIndexed(Krell_Name* name) const noexcept;
    int slotOf(Krell_Name* name) const noexcept;
    void grow();
    void buildIndex();
    void clearBindings();

    Ref<Krell_Environment> _parent;
    Krell_Environment* _root;
    bool _isRoot;
    uint32_t _size = 0;
    uint32_t _capacity = kInline;
    Binding* _data;
    Binding _inline[kInline];
    std::unordered_map<Krell_Name*, uint32_t>* _index = nullptr;

    // Cycle collector bookkeeping.
    Krell_Environment* _gcPrev = nullptr;
    Krell_Environment* _gcNext = nullptr;
    uint32_t _gcEpoch = 0;
    int32_t _gcRefs = 0;
};

} // namespace vt
