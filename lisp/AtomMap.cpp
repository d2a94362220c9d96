/*
 * Wraps a std::map whose ordering gives the sorted enumerations, and shares the atoms it holds by
 * reference.
 */
#include "lisp/AtomMap.h"

namespace vt {

void Krell_AtomMap::insert(const std::string& key, Ref<Krell_Atom> value)
{
    _entries[key] = std::move(value);
}

bool Krell_AtomMap::contains(const std::string& key) const
{
    return _entries.count(key) != 0;
}

Krell_Atom* Krell_AtomMap::valueForKey(const std::string& key) const
{
    // find leaves the map as it is, where operator[] would add an empty entry. Null can also mean
    // a stored Null; contains tells the two apart.
    auto it = _entries.find(key);
    return it == _entries.end() ? nullptr : it->second.get();
}

bool Krell_AtomMap::remove(const std::string& key)
{
    return _entries.erase(key) != 0;
}

std::vector<std::string> Krell_AtomMap::keys() const
{
    std::vector<std::string> out;
    out.reserve(_entries.size());
    for (const auto& [key, value] : _entries)
        out.push_back(key);
    return out;
}

std::vector<Ref<Krell_Atom>> Krell_AtomMap::values() const
{
    std::vector<Ref<Krell_Atom>> out;
    out.reserve(_entries.size());
    for (const auto& [key, value] : _entries)
        out.push_back(value);
    return out;
}

Ref<Krell_AtomMap> Krell_AtomMap::copy() const
{
    Ref<Krell_AtomMap> m = make<Krell_AtomMap>();
    // Entries are copied but atoms are shared, so a change inside an atom shows in both maps.
    m->_entries = _entries;
    return m;
}

} // namespace vt
