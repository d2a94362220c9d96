/*
 * Keeps the bindings of one scope in an array that starts inside the object, moves to the heap
 * when full and gains a hash index from name to slot once it holds kIndexFrom entries. bind and
 * unbind keep the array, the index and the names' shadowCount in step; that count is the number of
 * non-root environments binding the name. The collector lists an environment from its constructor
 * to its destructor.
 */
#include "lisp/Environment.h"

#include "lisp/Collector.h"
#include "lisp/Exceptions.h"
#include "platform/System.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <vector>

namespace vt {

// --- Life -----------------------------------------------------------------------

Krell_Environment::Krell_Environment(Ref<Krell_Environment> parent)
    : _parent(std::move(parent)), _data(_inline)
{
    // The parameter has been moved from by now, so the body must read _parent.
    _isRoot = !_parent;
    _root = _isRoot ? this : _parent->_root;
    KrellCollector::track(this);
}

Krell_Environment::~Krell_Environment()
{
    // Lowers the shadow counts of the names still bound, which would otherwise stay too high after
    // this environment is gone.
    clearBindings();
    delete _index;
    if (_data != _inline)
        delete[] _data;
    KrellCollector::untrack(this);
}

Ref<Krell_Environment> Krell_Environment::Create(Ref<Krell_Environment> parent)
{
    return Ref<Krell_Environment>(new Krell_Environment(std::move(parent)));
}

// The copy has the same parent and refers to the same value atoms; only the bindings are separate,
// so rebinding a name in one leaves the other alone.
Ref<Krell_Environment> Krell_Environment::copy() const
{
    Ref<Krell_Environment> e = Create(_parent);
    for (uint32_t i = 0; i < _size; ++i)
        e->bind(_data[i].name, _data[i].value);
    return e;
}

void Krell_Environment::clearBindings()
{
    for (uint32_t i = 0; i < _size; ++i) {
        if (!_isRoot)
            --_data[i].name->shadowCount;
        _data[i].value = nullptr;
    }
    _size = 0;
    // slotOf relies on the index whenever there is one, so entries left here would name slots that
    // are no longer filled.
    if (_index)
        _index->clear();
}

// --- Bindings ---------------------------------------------------------------------

int Krell_Environment::slotOf(Krell_Name* name) const noexcept
{
    if (_index) {
        auto it = _index->find(name);
        return it == _index->end() ? -1 : static_cast<int>(it->second);
    }
    for (uint32_t i = 0; i < _size; ++i)
        if (_data[i].name == name)
            return static_cast<int>(i);
    return -1;
}

Krell_Atom* Krell_Environment::findIndexed(Krell_Name* name) const noexcept
{
    // The name remembers where it was last found, which saves the hash lookup. That hint can be
    // stale, after an unbind moved the binding or a new environment took the same address, so the
    // slot is checked before use.
    if (name->hintEnv == this && name->hintSlot < _size && _data[name->hintSlot].name == name)
        return _data[name->hintSlot].value.get();
    auto it = _index->find(name);
    if (it == _index->end())
        return nullptr;
    name->hintEnv = this;
    name->hintSlot = it->second;
    return _data[it->second].value.get();
}

void Krell_Environment::grow()
{
    const uint32_t capacity = _capacity * 2;
    auto* data = new Binding[capacity];
    for (uint32_t i = 0; i < _size; ++i)
        data[i] = std::move(_data[i]);
    // The inline array is part of the object and must not be deleted.
    if (_data != _inline)
        delete[] _data;
    _data = data;
    _capacity = capacity;
}

void Krell_Environment::buildIndex()
{
    _index = new std::unordered_map<Krell_Name*, uint32_t>();
    _index->reserve(_size * 2);
    for (uint32_t i = 0; i < _size; ++i)
        (*_index)[_data[i].name] = i;
}

void Krell_Environment::bind(Krell_Name* name, Ref<Krell_Atom> value)
{
    const int slot = slotOf(name);
    // Rebinding keeps the slot, so neither the index nor the shadow count changes.
    if (slot >= 0) {
        _data[slot].value = std::move(value);
        return;
    }
    if (_size == _capacity)
        grow();
    _data[_size].name = name;
    _data[_size].value = std::move(value);
    if (_index)
        (*_index)[name] = _size;
    ++_size;
    if (!_isRoot)
        ++name->shadowCount;
    // Must follow the increment of _size, or the index would lack the new binding.
    if (!_index && _size >= kIndexFrom)
        buildIndex();
}

bool Krell_Environment::unbind(Krell_Name* name)
{
    const int slot = slotOf(name);
    if (slot < 0)
        return false;
    if (!_isRoot)
        --name->shadowCount;
    // The last binding fills the gap, so slots stay dense but lose their order: removing a from a,
    // b, c leaves c, b, and the index entry of c goes from 2 to 0.
    const uint32_t last = _size - 1;
    if (static_cast<uint32_t>(slot) != last) {
        _data[slot] = std::move(_data[last]);
        if (_index)
            (*_index)[_data[slot].name] = static_cast<uint32_t>(slot);
    }
    _data[last].name = nullptr;
    _data[last].value = nullptr;
    if (_index)
        _index->erase(name);
    _size = last;
    return true;
}

void Krell_Environment::set(const Krell_Atom* symbol, Ref<Krell_Atom> value)
{
    bind(symbol->nameKey(), std::move(value));
}

Ref<Krell_Atom> Krell_Environment::get(const Krell_Atom* symbol) const
{
    Krell_Name* name = symbol->nameKey();
    if (Krell_Atom* v = lookup(name))
        return Ref<Krell_Atom>(v);
    // A name bound to a null value also ends here if lookup returns that null.
    throw Krell_UnboundSymbolException(name->text);
}

void Krell_Environment::remove(const Krell_Atom* symbol)
{
    unbind(symbol->nameKey());
}

void Krell_Environment::removeByName(const std::string& name)
{
    unbind(internName(name));
}

// Flattens the chain while this environment is the sole holder of its parent. Nearer bindings win:
// with x = 1 here and x = 2, y = 3 in the parent, the result is x = 1, y = 3. The root is never
// absorbed, so _root stays valid.
void Krell_Environment::absorbUnsharedParents()
{
    for (;;) {
        Krell_Environment* p = _parent.get();
        if (!p || p->_isRoot || p->refCount() != 1)
            return;
        for (uint32_t i = 0; i < p->_size; ++i) {
            Binding& b = p->_data[i];
            if (b.value && slotOf(b.name) < 0)
                bind(b.name, std::move(b.value));
        }
        // The destructor of p lowers the shadow counts of all its names, balancing those bind
        // raised for the moved ones.
        _parent = std::move(p->_parent); // releases p, now held by nothing
    }
}

// --- Listing ----------------------------------------------------------------------

static std::string bindingValueText(const Krell_Atom* v)
{
    switch (v->atom_type) {
    case Krell_Atom::ATOM_TYPE_SYMBOL:
        return v->value_symbol;
    case Krell_Atom::ATOM_TYPE_INTEGER:
        return intToText(v->value_number);
    case Krell_Atom::ATOM_TYPE_STRING:
        return "\"" + v->value_symbol + "\"";
    case Krell_Atom::ATOM_TYPE_BUILTIN:
        return "<#BUILTIN>";
    case Krell_Atom::ATOM_TYPE_CLOSURE:
        return "<#CLOSURE>";
    case Krell_Atom::ATOM_TYPE_MACRO:
        return "<#MACRO>";
    default:
        // The qualified call bypasses virtual dispatch, so an override of toString is not used
        // here.
        return v->Object::toString();
    }
}

std::string Krell_Environment::dump() const
{
    // Each level opens before its parent's listing and closes after its own
    // bindings; built from the chain without recursion.
    std::vector<const Krell_Environment*> chain;
    for (const Krell_Environment* e = this; e; e = e->_parent.get())
        chain.push_back(e);
    std::string text;
    for (size_t i = 0; i < chain.size(); ++i)
        text += "(\n";
    // Runs from the root inwards, so the innermost bindings come last.
    for (size_t i = chain.size(); i-- > 0;) {
        const Krell_Environment* e = chain[i];
        std::vector<const Binding*> sorted;
        for (uint32_t k = 0; k < e->_size; ++k)
            sorted.push_back(&e->_data[k]);
        // Sorts pointers, since reordering the bindings themselves would break the index.
        std::sort(sorted.begin(), sorted.end(),
                  [](const Binding* a, const Binding* b) { return a->name->text < b->name->text; });
        for (const Binding* b : sorted) {
            if (!b->value) {
                debugOutput(b->name->text + " is null!");
                continue;
            }
            text += "  (" + b->name->text + " . " + bindingValueText(b->value.get()) + ")\n";
        }
        text += ")";
    }
    return text;
}

} // namespace vt
