#pragma once
// Components and systems shared by the entity tests. Every class is
// registered by registerEntityTestTypes() before any test runs, because the
// component name map is built once, on the first lookup by name.

#include "entities/DelayedEntityProcessingSystem.h"
#include "entities/EntityProcessingSystem.h"
#include "entities/InitializerEntityProcessingSystem.h"
#include "entities/IntervalEntityProcessingSystem.h"
#include "entities/SweeperEntityProcessingSystem.h"
#include "entities/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vt::test {

/// What the components and systems report, in order.
std::vector<std::string>& eventLog();
std::string logText();
/// "e" + id of the entity.
std::string nameOf(const Entity* entity);

class PositionComponent : public EntityComponent
{
    VT_CLASS(PositionComponent, EntityComponent)
public:
    void onDelete() override { eventLog().push_back("delete:position"); }
    float x = 0, y = 0;
};
class VelocityComponent : public EntityComponent
{
    VT_CLASS(VelocityComponent, EntityComponent)
public:
    void onDelete() override { eventLog().push_back("delete:velocity"); }
    float dx = 0, dy = 0;
};
class HealthComponent : public EntityComponent
{
    VT_CLASS(HealthComponent, EntityComponent)
public:
    void onDelete() override { eventLog().push_back("delete:health"); }
    int health = 10;
};
class RenderBodyComponent : public EntityComponent
{
    VT_CLASS(RenderBodyComponent, EntityComponent)
public:
    void onDelete() override { eventLog().push_back("delete:render_body"); }
};
/// Derives from a component class, so the name map leaves it out.
class FastPositionComponent : public PositionComponent
{
    VT_CLASS(FastPositionComponent, PositionComponent)
};

/// Logs each hook as "<tag>.<hook>:<entity>" and runs the per-test actions.
template <class Kind>
class Recording : public Kind
{
    VT_CLASS(Recording, Kind)
public:
    std::string tag = "?";
    std::function<void(Entity*)> onProcess;
    std::function<void(Entity*)> onAdded;
    std::function<void(Entity*)> onRemoved;

    void processEntity(Entity* e) override
    {
        eventLog().push_back(tag + ".process:" + nameOf(e));
        if (onProcess)
            onProcess(e);
    }
    void added(Entity* e) override
    {
        eventLog().push_back(tag + ".added:" + nameOf(e));
        Kind::added(e);
        if (onAdded)
            onAdded(e);
    }
    void removed(Entity* e) override
    {
        eventLog().push_back(tag + ".removed:" + nameOf(e));
        if (onRemoved)
            onRemoved(e);
    }
    void cleanup() override { eventLog().push_back(tag + ".cleanup"); }
    void onEnabled() override { eventLog().push_back(tag + ".enabled"); }
    void onDisabled() override { eventLog().push_back(tag + ".disabled"); }
};

/// A per-frame system that processes every frame.
class FrameSystem : public Recording<EntityProcessingSystem>
{
    VT_CLASS(FrameSystem, Recording<EntityProcessingSystem>)
public:
    bool checkProcessing() override
    {
        eventLog().push_back(tag + ".check");
        return true;
    }
};

/// {component_types="positioncomponent , VelocityComponent"}
class MoverSystem : public FrameSystem
{
    VT_CLASS(MoverSystem, FrameSystem)
public:
    MoverSystem() { tag = "mover"; }
    ComponentType* _positionLookup = nullptr; // component_type="PositionComponent"
    Ref<ComponentType> _velocityLookup;       // component_type="velocitycomponent"
    ComponentType* _untouched = nullptr;      // no metadata
};
/// {component_types="HealthComponent"}
class HealthSystem : public FrameSystem
{
    VT_CLASS(HealthSystem, FrameSystem)
public:
    HealthSystem() { tag = "health"; }
};
/// Declares a lookup field of its own; subclasses do not get it filled.
class LookupBaseSystem : public FrameSystem
{
    VT_CLASS(LookupBaseSystem, FrameSystem)
public:
    ComponentType* _baseLookup = nullptr; // component_type="HealthComponent"
};
class DerivedLookupSystem : public LookupBaseSystem
{
    VT_CLASS(DerivedLookupSystem, LookupBaseSystem)
public:
    ComponentType* _ownLookup = nullptr; // component_type="RenderBodyComponent"
};
/// No component_types metadata.
class NoMetadataSystem : public FrameSystem
{
    VT_CLASS(NoMetadataSystem, FrameSystem)
};
/// {component_types="PositionComponent,"}
class TrailingCommaSystem : public FrameSystem
{
    VT_CLASS(TrailingCommaSystem, FrameSystem)
};
/// A lookup naming no class.
class BadLookupSystem : public FrameSystem
{
    VT_CLASS(BadLookupSystem, FrameSystem)
public:
    ComponentType* _missing = nullptr; // component_type="NoSuchComponent"
};
/// No metadata; registers its components itself.
class ManualSystem : public FrameSystem
{
    VT_CLASS(ManualSystem, FrameSystem)
public:
    ManualSystem()
    {
        tag = "manual";
        registerComponents({nullptr, PositionComponent::staticClass()});
        registerComponentByName("RENDERBODYCOMPONENT");
    }
};

/// {component_types="PositionComponent"}, interval 33.
class TickSystem : public Recording<IntervalEntityProcessingSystem>
{
    VT_CLASS(TickSystem, Recording<IntervalEntityProcessingSystem>)
public:
    TickSystem()
    {
        tag = "tick";
        _interval = 33;
    }
};
/// {component_types="PositionComponent"}
class DelaySystem : public Recording<DelayedEntityProcessingSystem>
{
    VT_CLASS(DelaySystem, Recording<DelayedEntityProcessingSystem>)
public:
    DelaySystem() { tag = "delay"; }
};
/// {component_types="PositionComponent, HealthComponent"}
class InitSystem : public Recording<InitializerEntityProcessingSystem>
{
    VT_CLASS(InitSystem, Recording<InitializerEntityProcessingSystem>)
public:
    InitSystem() { tag = "init"; }
};
/// {component_types="HealthComponent"}
class SweepSystem : public Recording<SweeperEntityProcessingSystem>
{
    VT_CLASS(SweepSystem, Recording<SweeperEntityProcessingSystem>)
public:
    SweepSystem() { tag = "sweep"; }
};

void registerEntityTestTypes();

// Class records are read after registration, never at static initialisation.
inline const Class* positionClass()
{
    return PositionComponent::staticClass();
}
inline const Class* velocityClass()
{
    return VelocityComponent::staticClass();
}
inline const Class* healthClass()
{
    return HealthComponent::staticClass();
}
inline const Class* bodyClass()
{
    return RenderBodyComponent::staticClass();
}

/// A fresh world with a captured debug output and an empty log.
class EntityTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// A new entity with a new component of each class.
    Entity* makeEntity(std::initializer_list<const Class*> components);
    template <class T>
    T* add(Ref<T> system)
    {
        world->getSystemManager()->addSystem(system);
        return system.get();
    }

    Ref<World> world = make<World>();
    std::vector<std::string> debugLines;
};

ComponentType* typeOf(const Class* cls);
template <class T>
ComponentType* typeOf()
{
    return typeOf(T::staticClass());
}

} // namespace vt::test
