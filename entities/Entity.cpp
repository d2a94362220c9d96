/*
 * Forwards an entity's operations to the managers of its world and keeps its two bit masks.
 * Component changes go to the EntityManager, tags to the TagManager and groups to the
 * GroupManager, while lookups by name pass through ComponentTypeManager to get a type first. The
 * mask setters only change the entity's own fields and return the entity, so calls can be chained.
 */
#include "entities/Entity.h"

#include "entities/ComponentTypeManager.h"
#include "entities/EntityManager.h"
#include "entities/GroupManager.h"
#include "entities/TagManager.h"
#include "entities/World.h"
#include "platform/Exception.h"
#include "platform/System.h"

namespace vt {

Ref<Entity> Entity::Create(World* world, int32_t id)
{
    if (!world)
        throw Exception("Entity must belong to a valid World instance");
    Ref<Entity> entity(new Entity());
    entity->_world = world;
    entity->_entityManager = world->getEntityManager();
    // A borrowed pointer: with no entity manager it stays Null, and getComponent then answers Null
    // for every type.
    entity->_componentTables =
        entity->_entityManager ? entity->_entityManager->_componentsByType.get() : nullptr;
    entity->_id = id;
    entity->_components = make<ObjectBag>();
    return entity;
}

bool Entity::isActive() const
{
    return _entityManager && _entityManager->isActive(_id);
}

Entity* Entity::setUniqueId(int64_t uniqueId) noexcept
{
    _uniqueId = uniqueId;
    return this;
}
Entity* Entity::addTypeBit(int64_t bit) noexcept
{
    _typeBits |= bit;
    return this;
}
Entity* Entity::setTypeBits(int64_t bits) noexcept
{
    _typeBits = bits;
    return this;
}
Entity* Entity::removeTypeBit(int64_t bit) noexcept
{
    // With _typeBits at 5, removing bit 4 leaves 1; removing a bit that is not set changes
    // nothing.
    _typeBits &= ~bit;
    return this;
}
Entity* Entity::addSystemBit(int64_t bit) noexcept
{
    _systemBits |= bit;
    return this;
}
Entity* Entity::setSystemBits(int64_t bits) noexcept
{
    _systemBits = bits;
    return this;
}
Entity* Entity::removeSystemBit(int64_t bit) noexcept
{
    _systemBits &= ~bit;
    return this;
}

Entity* Entity::setTag(const std::string& tag)
{
    _world->getTagManager()->registerTag(tag, this);
    return this;
}

std::string Entity::getTag() const
{
    return _world->getTagManager()->getEntityTag(this);
}

void Entity::refresh()
{
    _world->refreshEntity(this);
}

void Entity::reset()
{
    // The masks are cleared first, so hasComponent is already false for every type while the
    // removals run.
    _typeBits = 0;
    _systemBits = 0;
    // A snapshot: each removal changes the list.
    std::vector<Ref<Object>> components;
    // The snapshot holds Refs, so each component outlives its own removal from the list.
    for (int i = 0; i < _components->getSize(); ++i)
        components.emplace_back(_components->get(i));
    for (const auto& c : components)
        removeComponent(static_cast<EntityComponent*>(c.get()));
    _components->clear();
}

Entity* Entity::addComponent(Ref<EntityComponent> component)
{
    _entityManager->addComponent(this, std::move(component));
    return this;
}

void Entity::removeComponent(EntityComponent* component)
{
    _entityManager->removeComponent(this, component);
}

void Entity::removeComponentByType(ComponentType* type)
{
    // The type must not be Null, since getComponent reads its id.
    if (EntityComponent* component = getComponent(type))
        removeComponent(component);
}

void Entity::removeComponentByName(std::string_view name)
{
    if (EntityComponent* component = getComponentByName(name))
        removeComponent(component);
}

bool Entity::hasComponent(const ComponentType* type) const noexcept
{
    // Type bits stop at 1 shl 62, so a match is positive: mask 5 with bit 4 gives 4, with bit 2
    // gives 0.
    return (_typeBits & type->getBit()) > 0;
}

EntityComponent* Entity::getComponentByName(std::string_view name, bool /*flag*/) const
{
    // A known class that has no type yet is given one here, which takes the next id and bit.
    return getComponent(ComponentTypeManager::getTypeForMetaName(name));
}

void Entity::setGroup(const std::string& group)
{
    _world->getGroupManager()->set(group, this);
}

void Entity::dumpComponents() const
{
    debugOutput("Entity[" + getTag() + "]");
    debugOutput("Available components:");
    for (int i = 0; i < _components->getSize(); ++i) {
        // An empty slot prints as a blank name.
        const Object* c = _components->get(i);
        debugOutput("  - " + (c ? c->getClass()->getName() : std::string()));
    }
}

} // namespace vt
