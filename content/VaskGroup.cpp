/*
 * Stores a document's tree of groups and answers queries on it. Adding puts fields and children in
 * by name; Query then walks a dotted path element by element, with VaskFile_Util taking each
 * 'name[offset]' apart and GetChild or getValue applying the offset. An ordered list owns the
 * children, while a lookup by identifier merely points at the one added last, so an identifier has
 * to be set before its group is added. Objects come from an arena when one is given, otherwise
 * from the heap, and destroy passes that arena along for the release.
 */
#include "content/VaskGroup.h"

#include "platform/Sanitizer.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace vt {

static bool isText(const Ref<Object>& value)
{
    return dynamic_cast<const StringObject*>(value.get()) != nullptr;
}

namespace {

/// A field's text kept in its document's arena.
class ArenaText final : public StringObject
{
public:
    ArenaText(VaskArena* arena, std::string text) : StringObject(std::move(text)), _arena(arena) {}

protected:
    void destroy() const noexcept override { _arena->recycle(this); }

private:
    VaskArena* _arena;
};

/// Sets the entry of that name, adding it in the map's memory when new.
template <class Map, class T>
void put(Map& map, std::string_view key, T&& value)
{
    // One search serves both cases: it finds the entry itself or the place for a new one, and a
    // key string is built only for a new entry.
    auto it = map.lower_bound(key);
    if (it != map.end() && it->first == key)
        it->second = std::forward<T>(value);
    else
        map.emplace_hint(it, std::piecewise_construct, std::forward_as_tuple(key),
                         std::forward_as_tuple(std::forward<T>(value)));
}

} // namespace

// --- VaskList and VaskField ----------------------------------------------------

std::string VaskList::textAt(size_t index) const
{
    return index < items.size() && isText(items[index]) ? textOf(items[index]) : std::string();
}

void VaskList::destroy() const noexcept
{
    VaskArena::release(this, _arena);
}

Ref<VaskField> VaskField::Create(const std::string& name, const Ref<Object>& value, bool isArray)
{
    return Create(nullptr, name, value, isArray);
}

Ref<VaskField> VaskField::Create(VaskArena* arena, const std::string& name,
                                 const Ref<Object>& value, bool isArray)
{
    Ref<VaskField> field(arena ? arena->make<VaskField>() : new VaskField());
    field->Name = name;
    if (isArray)
        field->addToArray(value);
    else
        field->Value = value;
    return field;
}

// The list is made with the first element. An earlier plain Value is not moved into it: a field
// holding "x" that gets "y" answers "y" at offset 0.
void VaskField::addToArray(const Ref<Object>& value)
{
    if (!m_ArrayValues)
        m_ArrayValues = Ref<VaskList>(_arena ? _arena->make<VaskList>() : new VaskList());
    m_ArrayValues->items.push_back(value);
    isArray = 1;
}

Ref<Object> VaskField::getValue(int offset) const
{
    if (!isArray)
        return Value;
    // Both -1 and INVALID_OFFSET (-2) land here, so an array field asked without an offset gives
    // its whole list.
    if (offset < 0)
        return m_ArrayValues;
    if (!m_ArrayValues || size_t(offset) >= m_ArrayValues->items.size())
        return nullptr;
    return m_ArrayValues->items[size_t(offset)];
}

void VaskField::destroy() const noexcept
{
    VaskArena::release(this, _arena);
}

// --- VaskGroup -----------------------------------------------------------------

VaskGroup::VaskGroup(VaskArena* arena)
    : m_Meta(internal::vaskMemory(arena)), m_Fields(internal::vaskMemory(arena)),
      m_ChildLookup(internal::vaskMemory(arena)), m_Children(internal::vaskMemory(arena)),
      _arena(arena)
{
}

Ref<VaskGroup> VaskGroup::make(VaskArena* arena)
{
    return Ref<VaskGroup>(arena ? arena->make<VaskGroup>() : new VaskGroup());
}

VaskGroup::~VaskGroup()
{
    // Groups nest without limit in outside input. A child only this tree
    // holds gives up its own children here before it goes, so no destructor
    // ever runs inside another.
    VaskArena::Teardown teardown(_arena);
    // A union member is not destroyed by itself, so a heap group must do it here. An arena group
    // skips this, as the map's names and nodes lie in the arena's memory; a build with the address
    // sanitizer runs it regardless.
    if (!_arena || KX_ADDRESS_SANITIZER)
        m_ChildLookup.~VaskArenaMap<VaskGroup*>();
    std::vector<Ref<VaskGroup>> pending(std::make_move_iterator(m_Children.begin()),
                                        std::make_move_iterator(m_Children.end()));
    m_Children.clear();
    while (!pending.empty()) {
        Ref<VaskGroup> group = std::move(pending.back());
        pending.pop_back();
        // A count of 1 means that only this local reference holds the group. For A holding B
        // holding C, B is taken first, hands C to pending and goes childless before C is taken.
        if (!group || group->refCount() != 1)
            continue; // held elsewhere too: it stays whole
        for (Ref<VaskGroup>& child : group->m_Children)
            pending.push_back(std::move(child));
        group->m_Children.clear();
    }
}

void VaskGroup::destroy() const noexcept
{
    VaskArena::release(this, _arena);
}

Ref<Object> VaskGroup::makeText(std::string text) const
{
    if (!_arena)
        return box(std::move(text));
    return Ref<Object>(_arena->make<ArenaText>(std::move(text)));
}

std::vector<std::string> VaskGroup::getFieldNames() const
{
    // std::string orders by unsigned character codes, as the map does.
    std::vector<std::string> names;
    names.reserve(m_Fields.size());
    for (const auto& entry : m_Fields)
        names.push_back(entry.first);
    return names;
}

// A field that answers Null, such as an array field asked past its end, does not stop the search:
// the same offset then goes to the children.
Ref<Object> VaskGroup::_getFieldOrChild(const std::string& name, int offset) const
{
    if (Ref<Object> value = getField(name, offset, nullptr))
        return value;
    return GetChild(name, offset);
}

// 'a[1].b.c' takes child a at offset 1 and passes 'b.c' on; there b is found, and 'c', having no
// dot left, is looked up as a field or child of b.
Ref<Object> VaskGroup::Query(const std::string& path) const
{
    if (path.empty())
        return nullptr;
    size_t dot = path.find('.');
    if (dot == std::string::npos)
        return _getFieldOrChild(VaskFile_Util::GetName(path), VaskFile_Util::GetOffset(path));
    std::string first = path.substr(0, dot);
    Ref<VaskGroup> child = GetChild(VaskFile_Util::GetName(first), VaskFile_Util::GetOffset(first));
    if (!child)
        return nullptr;
    std::string rest = path.substr(dot + 1);
    if (rest.find('.') != std::string::npos)
        return child->Query(rest);
    std::string name = VaskFile_Util::GetName(rest);
    // A last element "*" asks with -1, which gives an array field's whole list or else the child
    // recorded last as "*"; -2 would find no array group.
    return child->_getFieldOrChild(name, name == "*" ? -1 : VaskFile_Util::GetOffset(rest));
}

std::string VaskGroup::queryString(const std::string& path) const
{
    Ref<Object> value = Query(path);
    return isText(value) ? textOf(value) : std::string();
}

std::string VaskGroup::GetMeta(const std::string& key) const
{
    auto it = m_Meta.find(toLower(key));
    return it == m_Meta.end() ? std::string() : it->second;
}

void VaskGroup::SetMeta(const std::string& key, const std::string& value)
{
    put(m_Meta, key, value);
}

void VaskGroup::AddChild(const Ref<VaskGroup>& child)
{
    if (!child)
        return;
    m_Children.push_back(child);
    // The key is a copy of the identifier as it stands now; a later change to the child does not
    // move its entry. The pointer owns nothing, so the list above has to hold the child.
    put(m_ChildLookup, child->Identifier, child.get());
}

void VaskGroup::AddField(const std::string& name, const Ref<Object>& value, bool isArray)
{
    if (endsWith(name, "*"))
        isArray = true;
    auto it = m_Fields.lower_bound(name);
    const bool found = it != m_Fields.end() && it->first == name;
    // Further elements return before the counter: adding 'item*' three times counts one field. A
    // plain add over an existing array field replaces the whole field instead.
    if (isArray && found) {
        it->second->addToArray(value);
        return;
    }
    Ref<VaskField> field = VaskField::Create(_arena, name, value, isArray);
    if (found)
        it->second = std::move(field);
    else
        m_Fields.emplace_hint(it, name, std::move(field));
    ++m_NumberOfFields;
}

void VaskGroup::AddField(const std::string& name, const std::string& value, bool isArray)
{
    AddField(name, makeText(value), isArray);
}

Ref<VaskGroup> VaskGroup::GetChild(const std::string& identifier, int offset) const
{
    auto it = m_ChildLookup.find(identifier);
    if (it == m_ChildLookup.end())
        return nullptr;
    // The child recorded last decides for its identifier whether offsets matter.
    if (!it->second->isArrayGroup() || offset == -1)
        return Ref<VaskGroup>(it->second);
    // Children of other identifiers are not counted: with offset 1 the first match sees 0, the
    // second sees 1 and is returned. INVALID_OFFSET matches none, since the count starts at 0.
    int seen = 0;
    for (const Ref<VaskGroup>& child : m_Children) {
        if (child->Identifier != identifier)
            continue;
        if (seen++ == offset)
            return child;
    }
    return nullptr;
}

// The fallback stands in only for a missing field; an existing one asked past its array's end
// answers Null.
Ref<Object> VaskGroup::getField(const std::string& name, int offset,
                                const Ref<Object>& fallback) const
{
    auto it = m_Fields.find(name);
    return it == m_Fields.end() ? fallback : it->second->getValue(offset);
}

std::string VaskGroup::getFieldString(const std::string& name, int offset,
                                      const std::string& fallback) const
{
    auto it = m_Fields.find(name);
    if (it == m_Fields.end())
        return fallback;
    Ref<Object> value = it->second->getValue(offset);
    return isText(value) ? textOf(value) : std::string();
}

std::vector<Ref<VaskGroup>> VaskGroup::GetChildren(const std::string& identifier) const
{
    if (identifier.empty())
        return {m_Children.begin(), m_Children.end()};
    std::vector<Ref<VaskGroup>> found;
    for (const Ref<VaskGroup>& child : m_Children) {
        if (child->Identifier == identifier)
            found.push_back(child);
    }
    return found;
}

int VaskGroup::FieldIsArray(const std::string& name) const
{
    auto it = m_Fields.find(name);
    return it == m_Fields.end() ? 0 : it->second->isArray;
}

void VaskGroup::SetIdentifier(const std::string& text)
{
    if (text.empty()) {
        Identifier.assign(1, '*');
        return;
    }
    // One pass: find_first_of would search the set once per character.
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return c == ':' || c == ',' || c == ';'; })) {
        Identifier = text;
        return;
    }
    // 't:component, n:health' loses its space, splits at the comma and stores t as component and n
    // as health, so the identifier becomes health. Spaces inside values are dropped too, and ";"
    // separates like ",".
    std::string meta;
    meta.reserve(text.size());
    for (char c : text) {
        if (c != ' ')
            meta += c == ';' ? ',' : c;
    }
    for (const std::string& part : split(meta, ",")) {
        // The first colon separates, so 'u:a:b' gives key u and value 'a:b'; a repeated key keeps
        // its last value.
        size_t colon = part.find(':');
        // A part without ":" carries no key; it is passed over.
        if (colon != std::string::npos)
            put(m_Meta, toLower(part.substr(0, colon)), part.substr(colon + 1));
    }
    // Without an "n" the identifier is empty, not "*".
    auto n = m_Meta.find("n");
    Identifier = n == m_Meta.end() ? std::string() : n->second;
}

// --- VaskFile_Util ---------------------------------------------------------------

std::string VaskFile_Util::GetName(const std::string& element)
{
    return element.substr(0, element.find('['));
}

int VaskFile_Util::GetOffset(const std::string& element)
{
    size_t open = element.find('[');
    if (open == std::string::npos)
        return VaskGroup::INVALID_OFFSET;
    // For 'item[2]' open is 4 and close is 6, so one character from 5 is read; without "]" the
    // number runs to the end.
    size_t close = element.find(']', open + 1);
    std::string number =
        element.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    int64_t offset = textToInt(number);
    // A written '[-1]' also becomes -2, so brackets cannot ask for the -1 case of GetChild.
    return offset < 0 ? VaskGroup::INVALID_OFFSET : int(offset);
}

bool VaskFile_Util::HasOffset(const std::string& element)
{
    return element.find('[') != std::string::npos;
}

std::string VaskFile_Util::AssembleQuery(const std::vector<std::string>& parts)
{
    if (parts.size() < 2)
        return "";
    return join(std::vector<std::string>(parts.begin() + 1, parts.end()), ".");
}

} // namespace vt
