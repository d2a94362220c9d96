/*
 * Exercises a growable bag of reference-counted objects, the enumeration that walks it live, and a
 * set of free functions on object arrays and lists. Items are boxed strings, and several bag tests
 * flatten the bag into one string, slot by slot, so that a single comparison checks order, count
 * and null slots together. The bag looks objects up by identity, so two boxes of equal text are
 * different items. Each test builds its own containers and depends on no other test having run.
 */
#include "framework/ObjectBag.h"
#include "framework/ObjectArrays.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

Ref<Object> item(const std::string& name)
{
    return box(name);
}

// A null slot is written as "_", so empty slots below the size stay visible and count towards the
// length.
std::string contents(const ObjectBag& bag)
{
    std::string s;
    for (int i = 0; i < bag.getSize(); ++i)
        s += bag.get(i) ? textOf(bag.get(i)) : std::string("_");
    return s;
}

// Follows the comparator contract: positive when a sorts after b, negative when before, zero when
// equal.
int byText(Object* a, Object* b)
{
    std::string x = textOf(a), y = textOf(b);
    return x > y ? 1 : (x < y ? -1 : 0);
}

// Compares only the first character, so "a1" and "a2" are equal.
int byFirstChar(Object* a, Object* b)
{
    char x = textOf(a)[0], y = textOf(b)[0];
    return x > y ? 1 : (x < y ? -1 : 0);
}

} // namespace

TEST(ObjectBag, AddGrowsByHalfPlusOne)
{
    ObjectBag bag;
    EXPECT_EQ(bag.getCapacity(), 0);
    std::vector<int> capacities;
    for (int i = 0; i < 11; ++i) {
        bag.add(item("x"));
        capacities.push_back(bag.getCapacity());
    }
    // A full bag grows to capacity + capacity / 2 + 1: 0, 1, 2, 4, 7, 11, then 17 for the twelfth
    // item.
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 7, 7, 7, 11, 11, 11, 11}));
    bag.add(item("x"));
    EXPECT_EQ(bag.getCapacity(), 17);
    EXPECT_EQ(ObjectBag::Create(5)->getCapacity(), 5);
}

TEST(ObjectBag, SetPastTheCapacity)
{
    ObjectBag bag;
    bag.set(5, item("x"));
    // Setting index 5 on an empty bag jumps straight to 11, not to the 7 that the growth steps of
    // add would reach first.
    EXPECT_EQ(bag.getCapacity(), 11);
    EXPECT_EQ(bag.getSize(), 6);
    EXPECT_EQ(contents(bag), "_____x");
    bag.set(2, item("y"));
    EXPECT_EQ(bag.getSize(), 6);
    bag.set(8, item("z"));
    EXPECT_EQ(bag.getSize(), 9) << "within the capacity the size follows the index";
    EXPECT_EQ(bag.getCapacity(), 11);
    try {
        bag.set(-1, item("x"));
        // Reached only if set accepted the negative index, so a missing exception fails the test.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot set element at index < 0");
    }
}

TEST(ObjectBag, RemoveMovesTheLastIntoTheHole)
{
    ObjectBag bag;
    Ref<Object> a = item("A"), b = item("B"), c = item("C");
    bag.add(a);
    bag.add(b);
    bag.add(c);
    EXPECT_EQ(bag.remove(0), a);
    // C, the last item, fills slot 0, so removal does not keep the order: ABC becomes CB.
    EXPECT_EQ(contents(bag), "CB");
    EXPECT_EQ(bag.remove(7), nullptr);
    EXPECT_EQ(bag.remove(-1), nullptr);
    EXPECT_EQ(bag.getSize(), 2);
    EXPECT_EQ(bag.get(-1), nullptr);
    EXPECT_EQ(bag.get(2), nullptr);
    EXPECT_TRUE(bag.removeObject(b.get()));
    EXPECT_FALSE(bag.removeObject(b.get()));
    EXPECT_EQ(bag.removeLast(), c);
    EXPECT_EQ(bag.removeLast(), nullptr);
    EXPECT_TRUE(bag.isEmpty());
}

TEST(ObjectBag, IdentityNullsAndCollections)
{
    ObjectBag bag;
    Ref<Object> a = item("A"), a2 = item("A");
    bag.add(a);
    bag.add(nullptr);
    EXPECT_EQ(bag.findObject(a2.get()), -1) << "identity, not equal text";
    // A null can be searched for like an object; here it sits at index 1.
    EXPECT_EQ(bag.findObject(nullptr), 1);
    EXPECT_FALSE(bag.removeObject(nullptr)) << "removing a Null reports nothing removed";
    // The null did leave the bag although the call returned false, so the size is what tells.
    EXPECT_EQ(bag.getSize(), 1);

    ObjectBag other;
    other.add(a2);
    other.add(nullptr);
    bag.addCollection(&other);
    bag.addCollection(nullptr);
    EXPECT_EQ(contents(bag), "AA_");
    // The array's null is dropped, whereas addCollection kept the one in the other bag.
    bag.addArray({item("B"), nullptr, item("C")});
    EXPECT_EQ(contents(bag), "AA_BC");
    // Takes out one a2 and one null, leaving A, B and C; the first A stays because it is another
    // object.
    EXPECT_TRUE(bag.removeCollection(&other));
    EXPECT_EQ(bag.getSize(), 3);
    bag.clear();
    EXPECT_EQ(bag.getSize(), 0);
    // Clearing keeps the storage: five items had grown it from 4 to 7.
    EXPECT_EQ(bag.getCapacity(), 7);
}

TEST(ObjectBag, SortsBothWaysAndKeepsEqualsInOrder)
{
    // Both algorithms share a signature, so a member pointer runs the same checks on each.
    for (auto sortFn : {&ObjectBag::sort, &ObjectBag::mergeSort}) {
        ObjectBag bag;
        for (const char* s : {"d1", "b1", "a1", "d2", "c1", "a2", "b2"})
            bag.add(item(s));
        (bag.*sortFn)(ObjectBag::SORT_ASC, &byFirstChar);
        EXPECT_EQ(contents(bag), "a1a2b1b2c1d1d2");
        (bag.*sortFn)(ObjectBag::SORT_DESC, &byFirstChar);
        // Descending is not the ascending result reversed: d1 still precedes d2, because equal
        // items keep their current order.
        EXPECT_EQ(contents(bag), "d1d2c1b1b2a1a2");
        (bag.*sortFn)(ObjectBag::SORT_ASC, &byText);
        EXPECT_EQ(contents(bag), "a1a2b1b2c1d1d2");
        EXPECT_EQ(bag.getSize(), 7);
    }
}

TEST(ObjectBag, EnumerationReadsTheSizeLive)
{
    Ref<ObjectBag> bag(new ObjectBag());
    bag->add(item("A"));
    bag->add(item("B"));
    std::string seen;
    Ref<ObjectBagEnum> e = bag->ObjectEnumerator();
    while (e->HasNext()) {
        Object* o = e->NextObject();
        seen += textOf(o);
        if (textOf(o) == "A")
            bag->add(item("C"));
    }
    // C is added while A is current, and is still visited because the end is checked against the
    // present size.
    EXPECT_EQ(seen, "ABC");

    // Removing the current element moves the last into its slot, which the
    // enumeration then skips.
    seen.clear();
    e = ObjectBagEnum::Create(bag.get());
    while (e->HasNext()) {
        Object* o = e->NextObject();
        seen += textOf(o);
        if (textOf(o) == "A")
            bag->remove(0);
    }
    // A, B, C becomes C, B; the next slot read is 1, which gives B, and the size of 2 ends the
    // loop.
    EXPECT_EQ(seen, "AB");
}

TEST(ObjectArrays, PlainFunctions)
{
    Ref<Object> a = item("a"), b = item("b"), c = item("c");
    ObjectArray arr{a, b, c};
    EXPECT_EQ(arrayShift(arr), a);
    EXPECT_EQ(arr.size(), 2u);
    EXPECT_EQ(arrayPop(arr), c);
    EXPECT_EQ(arr, ObjectArray{b});
    ObjectArray empty;
    EXPECT_EQ(arrayShift(empty), nullptr);
    EXPECT_EQ(arrayPop(empty), nullptr);
    EXPECT_EQ(arrayConcat(empty, arr), arr);
    EXPECT_EQ(arrayConcat(ObjectArray{a}, arr), (ObjectArray{a, b}));
    EXPECT_EQ(arrayAppend(arr, c), (ObjectArray{b, c}));
    auto isA = [&](Object* o) { return textOf(o) == "a" ? 1 : (textOf(o) == "b" ? 2 : 0); };
    // Only a predicate result of exactly 1 selects: b yields 2 and is left out, as is the null.
    EXPECT_EQ(arrayFilter(ObjectArray{a, nullptr, b, a}, isA), (ObjectArray{a, a}));
    EXPECT_TRUE(arrayContains(ObjectArray{nullptr, b}, b.get()));
    // A null is never reported as contained, even when the array holds one.
    EXPECT_FALSE(arrayContains(ObjectArray{nullptr}, nullptr));
    ObjectList list{a, b, nullptr, c};
    EXPECT_EQ(listSelect(list, isA), (ObjectList{a}));
    // Reject keeps only results of 0, so b, with its 2, lands in neither the selected nor the
    // rejected list.
    EXPECT_EQ(listReject(list, isA), (ObjectList{c}));
}
