#pragma once
// EntitySystem: the base of every system.
//
// A system holds, in `_actives`, the entities that have every component it
// needs, and works on them once per frame. What it needs is the OR of the
// bits of the component classes named in its class metadata, for example
// {component_types="PathFollowerComponent, RenderBodyComponent"} (class
// names, any letter case); the ComponentType objects it fetches components
// with are set into its own fields that carry {component_type="..."}.
//
// Lifecycle: constructed; added to a world's system manager (required mask
// from the metadata, world, system bit); given the kernel; initialize once
// (the component_type fields); then process every frame until cleared,
// which calls cleanup.
//
// Hooks, all empty here: added/removed when an entity joins or leaves
// `_actives` (during a refresh, whether or not the system is enabled);
// beforeProcessEntities/afterProcessEntities around each pass;
// onEnabled/onDisabled after the flag changes; cleanup when removed.

#include "entities/EntitySlots.h"
#include "framework/KernelAwareInterface.h"
#include "framework/ObjectBag.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vt {

class Entity;
class EntityManager;
class World;

namespace registration {
void registerSystemKinds();
}

class EntitySystem : public KernelAwareInterface
{
    VT_CLASS(EntitySystem, KernelAwareInterface)
public:
    EntitySystem();
    EntitySystem(const EntitySystem&) = delete;
    EntitySystem& operator=(const EntitySystem&) = delete;

    /// Sets the flag, then onEnabled.
    virtual void enableSystem();
    /// Clears the flag, then onDisabled.
    virtual void disableSystem();
    [[nodiscard]] virtual bool isEnabled() const { return _isEnabled != 0; }
    virtual void onDisabled() {}
    virtual void onEnabled() {}
    virtual void cleanup() {}
    [[nodiscard]] virtual EntityManager* getEntityManager() const;
    /// Sweepers process the world's deletion queue instead of `_actives`.
    [[nodiscard]] virtual bool isSweeper() const { return false; }
    virtual void processEntities(ObjectBag* entities) = 0;
    /// Whether this frame's pass runs; asked only while enabled.
    virtual bool checkProcessing() = 0;
    virtual void beforeProcessEntities() {}
    virtual void afterProcessEntities() {}
    /// When enabled and checkProcessing answers true: before, the pass over
    /// `_actives`, after.
    virtual void process();
    virtual void setSystemBit(int64_t bit) { _systemBit = bit; }
    void setWorld(World* world) noexcept { _world = world; }
    [[nodiscard]] World* getWorld() const noexcept { return _world; }
    /// Sets the fields with `component_type` metadata.
    virtual void initialize();
    virtual void added(Entity* /*entity*/) {}
    virtual void removed(Entity* /*entity*/) {}
    /// Takes the entity when it holds every required component and is not a
    /// member yet; drops a member that no longer does. Decided on the masks
    /// alone; a system that requires nothing takes nothing.
    virtual void change(Entity* entity);
    /// Drops the entity from `_actives` and its bit from the entity, then
    /// the removed hook.
    virtual void remove(Entity* entity);
    /// registerComponent of the class of that name (any letter case); a name
    /// that names no class fails with "Cannot get ComponentType for Null
    /// TTypeId".
    virtual void registerComponentByName(std::string_view className);
    /// registerComponent of every class that is not Null.
    virtual void registerComponents(const std::vector<const Class*>& classes);
    /// ORs the bit of the class's component type into the required mask.
    virtual void registerComponent(const Class* componentClass);
    /// Unless components were registered already, registers each class named
    /// in the `component_types` class metadata (split at ",", trimmed).
    /// Missing metadata or an empty part fails as registerComponentByName.
    virtual void _autoRegisterComponentTypes();
    /// Sets each field the system's own class declares with `component_type`
    /// metadata to the ComponentType of the class named there.
    virtual void _autoInjectComponentLookups();

    [[nodiscard]] ObjectBag* getActives() const noexcept { return _actives.get(); }
    [[nodiscard]] int64_t getSystemBit() const noexcept { return _systemBit; }
    [[nodiscard]] int64_t getTypeFlags() const noexcept { return _typeFlags; }

protected:
    friend void registration::registerSystemKinds();
    uint8_t _isEnabled = 1;
    int64_t _systemBit = 0;
    int64_t _typeFlags = 0;
    /// The world owns the system manager that owns this system.
    World* _world = nullptr;
    Ref<ObjectBag> _actives;
    internal::EntityPositions _activePositions;
};

} // namespace vt
