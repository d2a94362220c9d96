#pragma once
// ObjectBag: the framework's growable array of object references.
//
// Used slots are 0 .. size-1; slots at and beyond the size hold Null, and the
// backing array's length is the capacity. It trades order for speed:
// removal moves the last element into the hole. Elements are compared by
// identity; Null may be stored.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <functional>
#include <vector>

namespace vt {

class ObjectBagEnum;

class ObjectBag : public Object
{
    VT_CLASS(ObjectBag, Object)
public:
    static constexpr int SORT_ASC = 1;
    static constexpr int SORT_DESC = -1;
    /// 1 when a orders after b, -1 before, 0 equal.
    using CompareFn = std::function<int(Object* a, Object* b)>;

    ObjectBag() = default;
    static Ref<ObjectBag> Create(int capacity);

    [[nodiscard]] int getSize() const noexcept { return _size; }
    [[nodiscard]] int getCapacity() const noexcept { return static_cast<int>(_objects.size()); }
    [[nodiscard]] bool isEmpty() const noexcept { return _size == 0; }
    [[nodiscard]] bool contains(const Object* object) const noexcept
    {
        return findObject(object) != -1;
    }
    /// Index of the first slot holding the same object; -1 when absent.
    [[nodiscard]] int findObject(const Object* object) const noexcept;
    /// The element; Null outside 0 .. size-1.
    [[nodiscard]] Object* get(int index) const noexcept
    {
        return (index >= 0 && index < _size) ? _objects[size_t(index)].get() : nullptr;
    }
    template <class T>
    [[nodiscard]] T* getAs(int index) const noexcept
    {
        return dynamic_cast<T*>(get(index));
    }

    void add(Ref<Object> object);
    /// Adds every element of the other bag, Nulls included; a Null bag does nothing.
    void addCollection(const ObjectBag* bag);
    /// Adds the non-Null elements in order.
    void addArray(const std::vector<Ref<Object>>& array);
    /// Fails with "Cannot set element at index < 0"; grows past the capacity
    /// to 2*index+1; slots skipped over stay Null and count in the size.
    void set(int index, Ref<Object> object);
    /// Returns the element and moves the last one into its slot; Null and no
    /// change outside 0 .. size-1.
    Ref<Object> remove(int index);
    Ref<Object> removeLast();
    /// True when a non-Null element was removed.
    bool removeObject(const Object* object);
    /// True when the size changed.
    bool removeCollection(const ObjectBag* bag);
    void clear();

    /// Stable cocktail-shaker sort: neighbours swap when compare(a, b)
    /// equals the direction, so SORT_ASC yields ascending order.
    void sort(int direction, const CompareFn& compare);
    /// Stable merge sort with the same conventions as sort.
    void mergeSort(int direction, const CompareFn& compare);
    static std::vector<Ref<Object>> _mergeSort(const std::vector<Ref<Object>>& array, int direction,
                                               const CompareFn& compare);
    static std::vector<Ref<Object>> _merge(const std::vector<Ref<Object>>& left,
                                           const std::vector<Ref<Object>>& right, int direction,
                                           const CompareFn& compare);

    void _swap(int i, int j);
    /// A negative request grows to capacity*3/2+1.
    void _grow(int newCapacity);

    Ref<ObjectBagEnum> ObjectEnumerator();

protected:
    int _size = 0;
    std::vector<Ref<Object>> _objects;
};

/// Enumerates a bag front to back, reading its size live.
class ObjectBagEnum : public Object
{
    VT_CLASS(ObjectBagEnum, Object)
public:
    static Ref<ObjectBagEnum> Create(ObjectBag* bag);
    [[nodiscard]] bool HasNext() const noexcept { return _bag && _pos < _bag->getSize(); }
    Object* NextObject() noexcept { return _bag ? _bag->get(_pos++) : nullptr; }

private:
    Ref<ObjectBag> _bag;
    int _pos = 0;
};

} // namespace vt
