#include "entities/EntitySlots.h"

#include "entities/Entity.h"

#include <algorithm>

namespace vt {

struct EntitySlotAccess
{
    static int find(const Entity& e, const ObjectBag* bag)
    {
        for (const auto& s : e._bagSlots)
            if (s.bag == bag)
                return s.index;
        return -1;
    }
    static void set(Entity& e, const ObjectBag* bag, int index)
    {
        for (auto& s : e._bagSlots)
            if (s.bag == bag) {
                s.index = index;
                return;
            }
        // Never evict: a lost deletion-queue index would let the entity be
        // queued twice, or stay queued after an immediate removal.
        e._bagSlots.push_back({bag, index});
    }
    static void drop(Entity& e, const ObjectBag* bag)
    {
        auto it = std::find_if(e._bagSlots.begin(), e._bagSlots.end(),
                               [bag](const Entity::BagSlot& s) { return s.bag == bag; });
        if (it != e._bagSlots.end())
            e._bagSlots.erase(it);
    }
    static void dropAllBut(Entity& e, const ObjectBag* keep)
    {
        std::erase_if(e._bagSlots, [keep](const Entity::BagSlot& s) { return s.bag != keep; });
    }
};

namespace internal {

void addEntity(ObjectBag& bag, Entity& entity)
{
    bag.add(Ref<Object>(&entity));
    EntitySlotAccess::set(entity, &bag, bag.getSize() - 1);
}

bool removeEntity(ObjectBag& bag, Entity& entity)
{
    int index = EntitySlotAccess::find(entity, &bag);
    if (index < 0 || bag.get(index) != &entity)
        index = bag.findObject(&entity);
    EntitySlotAccess::drop(entity, &bag);
    if (index < 0)
        return false;
    bag.remove(index);
    // The last element moved into the hole; it now stands at `index`.
    if (auto* moved = dynamic_cast<Entity*>(bag.get(index)))
        EntitySlotAccess::set(*moved, &bag, index);
    return true;
}

bool vacateEntity(ObjectBag& bag, Entity& entity)
{
    const int index = EntitySlotAccess::find(entity, &bag);
    if (index < 0 || bag.get(index) != &entity)
        return false;
    bag.set(index, nullptr);
    EntitySlotAccess::drop(entity, &bag);
    return true;
}

void forgetSlots(Entity& entity, const ObjectBag* keep)
{
    EntitySlotAccess::dropAllBut(entity, keep);
}

bool holdsEntity(const ObjectBag& bag, const Entity& entity)
{
    int index = EntitySlotAccess::find(entity, &bag);
    return index >= 0 && bag.get(index) == &entity;
}

} // namespace internal
} // namespace vt
