#pragma once
// Entity: an id with a component mask, a system mask and a component list.
//
// All of an entity's data lives in its components; its operations forward
// to the managers of its World. Entity objects are made only by the
// EntityManager, and a removed entity's object is reused (same id, new
// unique number), so a held Entity may stand for a later entity: compare
// unique ids to tell them apart.
//
// Invariants, kept by the EntityManager: an entity is active if and only if
// the manager's table has it under its id; while active, hasComponent(t)
// agrees with whether t's component table has a slot filled at that id;
// each component in its list names it as _parent.

#include "entities/ComponentTypeManager.h"
#include "entities/EntityComponent.h"
#include "framework/ObjectBag.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

class ComponentType;
class EntityComponent;
class EntityManager;
class World;

class Entity final : public Object
{
    VT_CLASS(Entity, Object)
public:
    /// A new entity of the world with the id, masks 0, unique id 0 and no
    /// components. Fails with "Entity must belong to a valid World instance"
    /// without a world. Only the entity manager creates entities.
    static Ref<Entity> Create(World* world, int32_t id);
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    // Entities made in a row lie side by side (platform/BlockPool.h).
    KX_POOLED_ALLOCATION

    /// Whether the manager's table holds an entity at this id.
    [[nodiscard]] bool isActive() const;
    [[nodiscard]] ObjectBag* getComponents() const noexcept { return _components.get(); }
    [[nodiscard]] World* getWorld() const noexcept { return _world; }
    [[nodiscard]] EntityManager* getEntityManager() const noexcept { return _entityManager; }
    [[nodiscard]] int32_t getId() const noexcept { return _id; }
    [[nodiscard]] int64_t getUniqueId() const noexcept { return _uniqueId; }
    [[nodiscard]] int64_t getTypeBits() const noexcept { return _typeBits; }
    [[nodiscard]] int64_t getSystemBits() const noexcept { return _systemBits; }

    Entity* setUniqueId(int64_t uniqueId) noexcept;
    Entity* addTypeBit(int64_t bit) noexcept;
    Entity* setTypeBits(int64_t bits) noexcept;
    Entity* removeTypeBit(int64_t bit) noexcept;
    Entity* addSystemBit(int64_t bit) noexcept;
    Entity* setSystemBits(int64_t bits) noexcept;
    Entity* removeSystemBit(int64_t bit) noexcept;

    /// Registers the entity under the tag in the world's tag manager.
    Entity* setTag(const std::string& tag);
    /// The entity's tag there; "" when it has none.
    [[nodiscard]] std::string getTag() const;
    /// Queues the entity so that every system looks at it again at the start
    /// of the world's next frame. Component changes alone do not do this.
    void refresh();
    /// Masks to 0 and every component removed (without onDelete).
    void reset();

    /// Adds the component (replacing one of the same class); systems notice
    /// only after refresh.
    Entity* addComponent(Ref<EntityComponent> component);
    void removeComponent(EntityComponent* component);
    /// Removes the component of that type when the entity has one.
    void removeComponentByType(ComponentType* type);
    /// Removes the component whose class carries the "name" metadata; a name
    /// no class carries fails with "Cannot get ComponentType for Null TTypeId".
    void removeComponentByName(std::string_view name);
    /// One mask test.
    [[nodiscard]] bool hasComponent(const ComponentType* type) const noexcept;
    /// The component of that type; Null when the entity has none.
    [[nodiscard]] EntityComponent* getComponent(const ComponentType* type) const noexcept
    {
        // Two indexed reads, inline: the type's table, then the entity's slot.
        const auto* table = _componentTables
                                ? static_cast<const ObjectBag*>(_componentTables->get(type->_id))
                                : nullptr;
        return table ? static_cast<EntityComponent*>(table->get(_id)) : nullptr;
    }
    /// The component of class T; Null when the entity has none.
    template <class T>
    [[nodiscard]] T* getComponent() const
    {
        // Types live for the whole process: the class's is looked up once.
        static ComponentType* const type = ComponentTypeManager::getTypeFor(T::staticClass());
        return static_cast<T*>(getComponent(type));
    }
    /// Removes the component of class T; nothing when the entity has none.
    template <class T>
    void removeComponent()
    {
        removeComponentByType(ComponentTypeManager::getTypeFor(T::staticClass()));
    }
    /// The component whose class carries the "name" metadata; a name no
    /// class carries fails as removeComponentByName does. The flag is unused.
    [[nodiscard]] EntityComponent* getComponentByName(std::string_view name,
                                                      bool flag = false) const;
    /// Puts the entity into the named group of the world's group manager.
    void setGroup(const std::string& group);
    /// Writes the tag and the class name of every component to the debug output.
    void dumpComponents() const;

    int32_t _id = 0;
    /// The manager's per-type component tables, which live as long as it.
    /// Beside the id, so a lookup reads one line of the entity.
    const ObjectBag* _componentTables = nullptr;
    int64_t _uniqueId = 0;
    int64_t _typeBits = 0;
    int64_t _systemBits = 0;
    /// The world owns the manager that owns this entity.
    World* _world = nullptr;
    EntityManager* _entityManager = nullptr;
    Ref<ObjectBag> _components;

private:
    Entity() = default;
};

} // namespace vt
