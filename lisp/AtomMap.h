#pragma once
// Krell_AtomMap: an ordered map from texts to atoms (the symbol table).
//
// Keys order by byte value from the start, a prefix first: A, AB, B, a.
// Inserting an existing key replaces its value. Enumerations run in
// ascending key order.

#include "lisp/Atom.h"
#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <map>
#include <string>
#include <vector>

namespace vt {

class Krell_AtomMap final : public Object
{
    VT_CLASS(Krell_AtomMap, Object)
public:
    using Entries = std::map<std::string, Ref<Krell_Atom>>;

    static constexpr int RED = -1;
    static constexpr int BLACK = 1;

    [[nodiscard]] int size() const noexcept { return static_cast<int>(_entries.size()); }
    void clear() { _entries.clear(); }
    [[nodiscard]] bool isEmpty() const noexcept { return _entries.empty(); }
    /// Adds the entry, or replaces the value of an existing key.
    void insert(const std::string& key, Ref<Krell_Atom> value);
    [[nodiscard]] bool contains(const std::string& key) const;
    /// The value, or Null when the key is absent.
    [[nodiscard]] Krell_Atom* valueForKey(const std::string& key) const;
    /// True when an entry was removed.
    bool remove(const std::string& key);
    /// The keys in ascending order.
    [[nodiscard]] std::vector<std::string> keys() const;
    /// The values in ascending key order.
    [[nodiscard]] std::vector<Ref<Krell_Atom>> values() const;
    /// A new map with the same entries.
    [[nodiscard]] Ref<Krell_AtomMap> copy() const;

    /// The entries in ascending key order.
    [[nodiscard]] Entries::const_iterator begin() const { return _entries.begin(); }
    [[nodiscard]] Entries::const_iterator end() const { return _entries.end(); }

private:
    Entries _entries;
};

} // namespace vt
