/*
 * Hides ObjectBag's changing calls with versions that alter the slots first and then restore the
 * order through resort. That leads to sort, which hands _sortMethod and the direction to
 * ObjectBag's own sort. The base calls are not virtual, so a change made through an ObjectBag
 * pointer skips the re-sort.
 */
#include "framework/GameServiceCollection.h"

namespace vt {

GameServiceCollection::GameServiceCollection() : _sortMethod(&compareServicePriority) {}

Ref<GameServiceCollection> GameServiceCollection::Create(int capacity)
{
    Ref<GameServiceCollection> c(new GameServiceCollection());
    // A negative capacity must not reach _grow, which would take it as a request for default
    // growth and make 1 slot from 0.
    if (capacity > 0)
        c->_grow(capacity);
    return c;
}

void GameServiceCollection::add(Ref<GameService> service, bool sort)
{
    ObjectBag::add(Ref<Object>(std::move(service)));
    if (sort)
        resort();
}

void GameServiceCollection::addCollection(const ObjectBag* bag)
{
    ObjectBag::addCollection(bag);
    resort();
}

void GameServiceCollection::addArray(const std::vector<Ref<Object>>& array)
{
    ObjectBag::addArray(array);
    resort();
}

void GameServiceCollection::set(int index, Ref<Object> service)
{
    ObjectBag::set(index, std::move(service));
    resort();
}

Ref<Object> GameServiceCollection::remove(int index, bool sort)
{
    // ObjectBag moves the last service into the hole, so without the flag the list can stay out of
    // order until a later sort.
    Ref<Object> removed = ObjectBag::remove(index);
    if (sort)
        resort();
    return removed;
}

Ref<Object> GameServiceCollection::removeLast()
{
    Ref<Object> removed = ObjectBag::removeLast();
    resort();
    return removed;
}

bool GameServiceCollection::removeObject(const Object* service, bool sort)
{
    bool removed = remove(findObject(service), true) != nullptr;
    if (sort)
        resort();
    return removed;
}

bool GameServiceCollection::removeCollection(const ObjectBag* bag)
{
    if (!bag)
        return false;
    int before = _size;
    for (int i = 0; i < bag->getSize(); ++i)
        removeObject(bag->get(i), false);
    resort();
    return _size != before;
}

void GameServiceCollection::sort(int direction, const CompareFn& compare)
{
    // With both functions empty, ObjectBag::sort returns and the order stays.
    ObjectBag::sort(direction, compare ? compare : _sortMethod);
}

} // namespace vt
