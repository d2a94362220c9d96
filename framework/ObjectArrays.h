#pragma once
// Plain functions over object arrays and linked lists of objects. Functions
// taking an array by reference replace it with a new one.

#include "platform/Object.h"

#include <functional>
#include <list>
#include <vector>

namespace vt {

using ObjectArray = std::vector<Ref<Object>>;
using ObjectList = std::list<Ref<Object>>;
/// A predicate selects an element by returning exactly 1.
using ObjectPredicate = std::function<int(Object*)>;

/// The first element, removed from the array; Null for an empty array.
Ref<Object> arrayShift(ObjectArray& array);
/// The last element, removed from the array; Null for an empty array.
Ref<Object> arrayPop(ObjectArray& array);
/// a's then b's elements; when one is empty the other comes back unchanged.
ObjectArray arrayConcat(const ObjectArray& a, const ObjectArray& b);
ObjectArray arrayAppend(const ObjectArray& array, Ref<Object> object);
/// The non-Null elements for which the predicate returns exactly 1.
ObjectArray arrayFilter(const ObjectArray& array, const ObjectPredicate& predicate);
/// True when a non-Null element is the same object.
bool arrayContains(const ObjectArray& array, const Object* object);

/// The non-Null elements for which the predicate returns exactly 1.
ObjectList listSelect(const ObjectList& list, const ObjectPredicate& predicate);
inline ObjectList listFilter(const ObjectList& list, const ObjectPredicate& predicate)
{
    return listSelect(list, predicate);
}
/// The non-Null elements for which the predicate returns 0.
ObjectList listReject(const ObjectList& list, const ObjectPredicate& predicate);

} // namespace vt
