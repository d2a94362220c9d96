#pragma once
// The tree a Vask document is read into: groups holding fields and child
// groups, and the helpers that take query-path elements apart.
//
// Names, identifiers, values and query paths compare exactly; only meta
// keys are stored in lower case. Values are objects: a field's text is a
// boxed string, an array field's elements come back as a VaskList, and a
// path may also answer a whole VaskGroup.
//
// The reader builds a document's tree in one VaskArena (see there); groups
// made with plain new take their memory from the heap as before.

#include "content/VaskArena.h"
#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

/// Orders names by their character codes, and looks them up by any text.
struct VaskNameLess
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a < b; }
};
/// Names stay std::string (short ones need no memory of their own); the
/// map's nodes come from the group's memory.
template <class Value>
using VaskMap = std::map<std::string, Value, VaskNameLess,
                         std::pmr::polymorphic_allocator<std::pair<const std::string, Value>>>;

/// A map whose names and nodes are all in the group's memory, so that an
/// arena's group can leave it to the arena instead of walking it.
template <class Value>
using VaskArenaMap =
    std::map<std::pmr::string, Value, VaskNameLess,
             std::pmr::polymorphic_allocator<std::pair<const std::pmr::string, Value>>>;

namespace internal {
/// The arena's memory for containers, or the heap's without an arena.
inline std::pmr::memory_resource* vaskMemory(VaskArena* arena) noexcept
{
    return arena ? static_cast<std::pmr::memory_resource*>(arena) : std::pmr::new_delete_resource();
}
} // namespace internal

/// The elements of an array field, in the order written.
class VaskList : public Object
{
    VT_CLASS(VaskList, Object)
public:
    VaskList() : VaskList(nullptr) {}
    explicit VaskList(VaskArena* arena) : items(internal::vaskMemory(arena)), _arena(arena) {}

    [[nodiscard]] size_t size() const noexcept { return items.size(); }
    /// The element's text, "" when it is not a text.
    [[nodiscard]] std::string textAt(size_t index) const;

    std::pmr::vector<Ref<Object>> items;

protected:
    void destroy() const noexcept override;

private:
    VaskArena* _arena;
};

/// One field: a single value, or the elements of an array field.
class VaskField : public Object
{
    VT_CLASS(VaskField, Object)
public:
    VaskField() = default;
    explicit VaskField(VaskArena* arena) : _arena(arena) {}
    static Ref<VaskField> Create(const std::string& name, const Ref<Object>& value, bool isArray);
    /// As Create, the field and its list in the arena (the heap for Null).
    static Ref<VaskField> Create(VaskArena* arena, const std::string& name,
                                 const Ref<Object>& value, bool isArray);

    /// Appends an element; a plain field becomes an array field whose
    /// earlier value is no longer answered.
    void addToArray(const Ref<Object>& value);
    /// A plain field's value whatever the offset. For an array field: the
    /// element at 0 <= offset < size, Null beyond, the whole list below 0.
    [[nodiscard]] Ref<Object> getValue(int offset) const;

    std::string Name;
    Ref<Object> Value;
    Ref<VaskList> m_ArrayValues;
    int isArray = 0;

protected:
    void destroy() const noexcept override;

private:
    VaskArena* _arena = nullptr;
};

class VaskGroup : public Object
{
    VT_CLASS(VaskGroup, Object)
public:
    /// The offset that means that a path element gave none.
    static constexpr int INVALID_OFFSET = -2;

    VaskGroup() : VaskGroup(nullptr) {}
    explicit VaskGroup(VaskArena* arena);
    /// A group in the arena (on the heap for Null), as the reader makes them.
    static Ref<VaskGroup> make(VaskArena* arena);
    /// Releases a deep tree level by level, without recursion.
    ~VaskGroup() override;
    VaskGroup(const VaskGroup&) = delete;
    VaskGroup& operator=(const VaskGroup&) = delete;

    /// The field names in ascending order of their character codes.
    [[nodiscard]] std::vector<std::string> getFieldNames() const;
    /// The field's value when not Null, otherwise the child of that identifier.
    [[nodiscard]] Ref<Object> _getFieldOrChild(const std::string& name, int offset) const;
    /// Answers a dotted path of 'name[offset]' elements below this group:
    /// children for all but the last element, then a field or child. Null
    /// for "" or when something on the way is missing.
    [[nodiscard]] Ref<Object> Query(const std::string& path) const;
    [[nodiscard]] std::string queryString(const std::string& path) const;
    [[nodiscard]] const std::string& getIdentifier() const noexcept { return Identifier; }
    /// The meta value under the key taken in lower case; "" when absent.
    [[nodiscard]] std::string GetMeta(const std::string& key) const;
    /// Stores under the key as given (the reader passes lower case).
    void SetMeta(const std::string& key, const std::string& value);
    /// Appends the child; it becomes the one recorded under its identifier.
    void AddChild(const Ref<VaskGroup>& child);
    /// How many field additions were counted (a replaced field counts again).
    [[nodiscard]] int CountFields() const noexcept { return m_NumberOfFields; }
    /// Adds a plain field (replacing one of that name) or, when `isArray`
    /// is set or the name ends in "*", an element of an array field.
    void AddField(const std::string& name, const Ref<Object>& value, bool isArray);
    void AddField(const std::string& name, const std::string& value, bool isArray);
    /// The child recorded last under the identifier when it is no array
    /// group or the offset is -1; otherwise the offset-th child of that
    /// identifier in file order. Null when none.
    [[nodiscard]] Ref<VaskGroup> GetChild(const std::string& identifier, int offset) const;
    /// The field's getValue(offset), or the default without such a field.
    [[nodiscard]] Ref<Object> getField(const std::string& name, int offset = INVALID_OFFSET,
                                       const Ref<Object>& fallback = nullptr) const;
    /// getField as text; "" when the answer is no text (a list, Null).
    [[nodiscard]] std::string getFieldString(const std::string& name, int offset = INVALID_OFFSET,
                                             const std::string& fallback = "") const;
    [[nodiscard]] int CountChildren() const noexcept { return int(m_Children.size()); }
    /// The children with that identifier in order; every child for "".
    [[nodiscard]] std::vector<Ref<VaskGroup>> GetChildren(const std::string& identifier = "") const;
    /// Every child in file order, without copying.
    [[nodiscard]] const std::pmr::vector<Ref<VaskGroup>>& children() const noexcept
    {
        return m_Children;
    }
    /// 1 when the named field is an array field, 0 otherwise or without it.
    [[nodiscard]] int FieldIsArray(const std::string& name) const;
    /// Sets the identifier from the text between the brackets: "" becomes
    /// "*"; a text holding ":", "," or ";" is read as meta values
    /// ('t:component, n:health') and the identifier is the value of "n".
    void SetIdentifier(const std::string& text);
    [[nodiscard]] bool isArrayGroup() const noexcept { return m_IsArray != 0; }
    /// Where the reader met the group's "[": line and column from 1 (a
    /// column counts bytes); 0 for a group not read from text.
    [[nodiscard]] int getLine() const noexcept { return _line; }
    [[nodiscard]] int getColumn() const noexcept { return _column; }
    void setPosition(int line, int column) noexcept
    {
        _line = line;
        _column = column;
    }

    std::string toString() const override { return Identifier; }
    /// The arena the group lives in; Null for a group on the heap.
    [[nodiscard]] VaskArena* arena() const noexcept { return _arena; }
    /// A text value in the group's arena.
    [[nodiscard]] Ref<Object> makeText(std::string text) const;

    int m_IsArray = 0;
    std::string Identifier;
    VaskMap<std::string> m_Meta;
    VaskMap<Ref<VaskField>> m_Fields;
    int m_NumberOfFields = 0;
    union {
        /// Not owning: every child it names is held by m_Children, which
        /// never lets one go before the group goes. A group in an arena
        /// leaves this map's memory to the arena: its nodes are not walked
        /// when the group goes.
        VaskArenaMap<VaskGroup*> m_ChildLookup;
    };
    std::pmr::vector<Ref<VaskGroup>> m_Children;

protected:
    void destroy() const noexcept override;

private:
    VaskArena* _arena;
    int _line = 0;
    int _column = 0;
};

/// Class functions over query-path elements ('name[offset]').
class VaskFile_Util : public Object
{
    VT_CLASS(VaskFile_Util, Object)
public:
    /// The text before the first "[" (the whole element without one).
    static std::string GetName(const std::string& element);
    /// The whole number between the first "[" and "]"; -2 without "[" or
    /// for a negative number.
    static int GetOffset(const std::string& element);
    static bool HasOffset(const std::string& element);
    /// The parts after the first, joined with ".".
    static std::string AssembleQuery(const std::vector<std::string>& parts);
};

} // namespace vt
