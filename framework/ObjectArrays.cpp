/*
 * Builds new arrays and lists from old ones, sharing the objects rather than copying them.
 * arrayShift and arrayPop assign the shortened copy back to the caller's array; the other
 * functions leave their inputs as they were.
 */
#include "framework/ObjectArrays.h"

namespace vt {

Ref<Object> arrayShift(ObjectArray& array)
{
    if (array.empty())
        return nullptr;
    // Held before the array is replaced, so the object outlives its slot: [a, b, c] gives a and
    // leaves [b, c].
    Ref<Object> first = array.front();
    array = ObjectArray(array.begin() + 1, array.end());
    return first;
}

Ref<Object> arrayPop(ObjectArray& array)
{
    if (array.empty())
        return nullptr;
    Ref<Object> last = array.back();
    array = ObjectArray(array.begin(), array.end() - 1);
    return last;
}

ObjectArray arrayConcat(const ObjectArray& a, const ObjectArray& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    ObjectArray out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

ObjectArray arrayAppend(const ObjectArray& array, Ref<Object> object)
{
    ObjectArray out(array);
    out.push_back(std::move(object));
    return out;
}

ObjectArray arrayFilter(const ObjectArray& array, const ObjectPredicate& predicate)
{
    ObjectArray out;
    // The Null test comes first, so the predicate is not called with Null.
    for (const auto& o : array)
        if (o && predicate(o.get()) == 1)
            out.push_back(o);
    return out;
}

bool arrayContains(const ObjectArray& array, const Object* object)
{
    // Searching for Null gives false even when the array holds one, since Null elements are
    // skipped.
    for (const auto& o : array)
        if (o && o.get() == object)
            return true;
    return false;
}

ObjectList listSelect(const ObjectList& list, const ObjectPredicate& predicate)
{
    ObjectList out;
    for (const auto& o : list)
        if (o && predicate(o.get()) == 1)
            out.push_back(o);
    return out;
}

// Not the exact opposite of listSelect: an element for which the predicate returns 2 is in neither
// result, and neither is a Null.
ObjectList listReject(const ObjectList& list, const ObjectPredicate& predicate)
{
    ObjectList out;
    for (const auto& o : list)
        if (o && predicate(o.get()) == 0)
            out.push_back(o);
    return out;
}

} // namespace vt
