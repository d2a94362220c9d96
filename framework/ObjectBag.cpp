/*
 * Stores references in a vector whose length is the capacity, with _size marking how much of it is
 * in use. Adding and setting grow the vector through _grow when needed, and removing clears the
 * freed slot so that the slots past the size stay Null. Both sorts reorder only the used part and
 * rely on the compare function returning exactly the direction value when a pair is out of order.
 */
#include "framework/ObjectBag.h"

#include "platform/Exception.h"

namespace vt {

Ref<ObjectBag> ObjectBag::Create(int capacity)
{
    Ref<ObjectBag> bag(new ObjectBag());
    // Makes Null slots but leaves the size at 0, so the first add goes to slot 0. A negative
    // capacity is cut to 0 before the cast to size_t, which would turn it into a huge number.
    bag->_objects.resize(capacity > 0 ? size_t(capacity) : 0);
    return bag;
}

// Only used slots are searched, so looking for Null finds a stored Null and not a spare slot.
int ObjectBag::findObject(const Object* object) const noexcept
{
    for (int i = 0; i < _size; ++i)
        if (_objects[size_t(i)].get() == object)
            return i;
    return -1;
}

void ObjectBag::add(Ref<Object> object)
{
    // Grows only when full. From an empty bag the capacity runs 0, 1, 2, 4, 7, 11.
    if (_size == getCapacity())
        _grow(-1);
    _objects[size_t(_size++)] = std::move(object);
}

void ObjectBag::addCollection(const ObjectBag* bag)
{
    if (!bag)
        return;
    // Read the other size once: adding a bag to itself doubles it once.
    int n = bag->getSize();
    // Fetching by index on each turn stays valid when the bag is added to itself and add
    // reallocates the vector being read.
    for (int i = 0; i < n; ++i)
        add(Ref<Object>(bag->get(i)));
}

void ObjectBag::addArray(const std::vector<Ref<Object>>& array)
{
    for (const auto& o : array)
        if (o)
            add(o);
}

void ObjectBag::set(int index, Ref<Object> object)
{
    if (index < 0)
        throw Exception("Cannot set element at index < 0");
    if (index >= getCapacity()) {
        // With capacity 4, set(4) grows to 9 slots and the size becomes 5.
        _grow(index * 2 + 1);
        _size = index + 1;
    } else if (index >= _size) {
        // With size 2 and capacity 8, set(5) makes the size 6. Slots 2 to 4 come into use as Null
        // because removal and clear left them so.
        _size = index + 1;
    }
    _objects[size_t(index)] = std::move(object);
}

Ref<Object> ObjectBag::remove(int index)
{
    if (index < 0 || index >= _size)
        return nullptr;
    Ref<Object> removed = std::move(_objects[size_t(index)]);
    // [A, B, C, D] without index 1 becomes [A, D, C]. The removed reference is taken out first,
    // since this line overwrites its slot.
    _objects[size_t(index)] = std::move(_objects[size_t(_size - 1)]);
    _objects[size_t(_size - 1)] = nullptr;
    --_size;
    return removed;
}

Ref<Object> ObjectBag::removeLast()
{
    if (_size == 0)
        return nullptr;
    Ref<Object> removed = std::move(_objects[size_t(_size - 1)]);
    _objects[size_t(_size - 1)] = nullptr;
    --_size;
    return removed;
}

bool ObjectBag::removeObject(const Object* object)
{
    return remove(findObject(object)) != nullptr;
}

bool ObjectBag::removeCollection(const ObjectBag* bag)
{
    if (!bag)
        return false;
    int before = _size;
    for (int i = 0; i < bag->getSize(); ++i)
        removeObject(bag->get(i));
    return _size != before;
}

void ObjectBag::clear()
{
    // Releases the references but keeps the capacity for later adds.
    for (int i = 0; i < _size; ++i)
        _objects[size_t(i)] = nullptr;
    _size = 0;
}

void ObjectBag::sort(int direction, const CompareFn& compare)
{
    if (_size <= 1 || !compare)
        return;
    int low = 0;
    // The last pair starts at size - 2, as each step looks at k and k + 1.
    int high = _size - 2;
    while (true) {
        bool swapped = false;
        for (int k = low; k <= high; ++k) {
            // Tests for the exact direction value: a compare function that returns 5 for "after"
            // would cause no swap. Equal elements give 0 and stay put. Ascending, [3, 1, 2]
            // becomes [1, 3, 2] and then [1, 2, 3] in one forward pass.
            if (compare(get(k), get(k + 1)) == direction) {
                _swap(k, k + 1);
                swapped = true;
            }
        }
        if (!swapped)
            return;
        // The forward pass has carried the element that belongs last to its place, so the range
        // shrinks there; the backward pass does the same for the first one.
        --high;
        swapped = false;
        for (int k = high; k >= low; --k) {
            if (compare(get(k), get(k + 1)) == direction) {
                _swap(k, k + 1);
                swapped = true;
            }
        }
        if (!swapped)
            return;
        ++low;
    }
}

void ObjectBag::mergeSort(int direction, const CompareFn& compare)
{
    if (_size <= 1 || !compare)
        return;
    // Works on a copy of the used slots, so the bag is unchanged if compare throws.
    std::vector<Ref<Object>> used(_objects.begin(), _objects.begin() + _size);
    std::vector<Ref<Object>> sorted = _mergeSort(used, direction, compare);
    for (int i = 0; i < _size; ++i)
        _objects[size_t(i)] = std::move(sorted[size_t(i)]);
}

std::vector<Ref<Object>> ObjectBag::_mergeSort(const std::vector<Ref<Object>>& array, int direction,
                                               const CompareFn& compare)
{
    if (array.size() <= 1)
        return array;
    size_t mid = array.size() / 2;
    std::vector<Ref<Object>> left(array.begin(), array.begin() + long(mid));
    std::vector<Ref<Object>> right(array.begin() + long(mid), array.end());
    return _merge(_mergeSort(left, direction, compare), _mergeSort(right, direction, compare),
                  direction, compare);
}

std::vector<Ref<Object>> ObjectBag::_merge(const std::vector<Ref<Object>>& left,
                                           const std::vector<Ref<Object>>& right, int direction,
                                           const CompareFn& compare)
{
    std::vector<Ref<Object>> out;
    out.reserve(left.size() + right.size());
    size_t i = 0, j = 0;
    // Ascending, left [1, 3] and right [2] give 1, then 2 because 3 must move after it; the loops
    // below add the leftover 3.
    while (i < left.size() && j < right.size()) {
        // Take from the right only when the left element must move after it,
        // which keeps equal elements in their order.
        if (compare(left[i].get(), right[j].get()) == direction)
            out.push_back(right[j++]);
        else
            out.push_back(left[i++]);
    }
    while (i < left.size())
        out.push_back(left[i++]);
    while (j < right.size())
        out.push_back(right[j++]);
    return out;
}

void ObjectBag::_swap(int i, int j)
{
    // The local references keep both objects alive while set overwrites their slots. The set
    // called here is ObjectBag's own, not the re-sorting one of GameServiceCollection, which would
    // start a sort inside the sort.
    Ref<Object> a(get(i));
    Ref<Object> b(get(j));
    set(i, b);
    set(j, a);
}

void ObjectBag::_grow(int newCapacity)
{
    // A request of zero or more becomes the exact length, so it must not be below the size: resize
    // would drop used slots.
    if (newCapacity < 0)
        newCapacity = getCapacity() * 3 / 2 + 1;
    _objects.resize(size_t(newCapacity));
}

Ref<ObjectBagEnum> ObjectBag::ObjectEnumerator()
{
    return ObjectBagEnum::Create(this);
}

Ref<ObjectBagEnum> ObjectBagEnum::Create(ObjectBag* bag)
{
    Ref<ObjectBagEnum> e(new ObjectBagEnum());
    // The enumerator shares ownership, so the bag lives as long as it does. If a removal fills an
    // already passed slot with the last element, that element is not visited.
    e->_bag = bag;
    return e;
}

} // namespace vt
