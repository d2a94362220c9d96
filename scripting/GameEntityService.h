#pragma once
// GameEntityService: owns the game's one entity World and runs it once per
// frame. Everything else creates, finds and removes entities and manages
// systems through it, so nobody else holds the world.
//
// removeEntity and clearEntities remove at once; removeEntities and
// removeEntitiesInGroup only queue, so those entities stay visible until the
// next update.

#include "entities/World.h"
#include "framework/GameService.h"
#include "framework/KernelInformationService.h"

namespace vt {

class ComponentType;
class EntitySystem;

class GameEntityService : public GameService
{
    VT_CLASS(GameEntityService, GameService)
public:
    GameEntityService();

    [[nodiscard]] World* getWorld() const { return _world.get(); }
    Entity* createEntity();
    void removeEntity(Entity* entity);
    /// Queues every element of the bag that is an entity, in bag order.
    void removeEntities(ObjectBag* entities);
    void removeEntitiesInGroup(const std::string& group);
    [[nodiscard]] Entity* getEntityById(int32_t id) const;
    [[nodiscard]] Entity* getEntityByTag(const std::string& tag) const;
    /// The entities holding the component whose `name` metadata is given.
    [[nodiscard]] ObjectBag* getEntitiesWithComponentName(const std::string& name) const;
    [[nodiscard]] ObjectBag* getEntitiesWithComponent(const ComponentType* type) const;
    /// The type of the component class of that name.
    [[nodiscard]] ComponentType* getComponentType(const std::string& className) const;
    /// Registers the system with the world and gives it the kernel.
    void addSystem(Ref<EntitySystem> system);
    /// The system of the class of that name (without regard to case); Null when none.
    [[nodiscard]] EntitySystem* getSystem(const std::string& className) const;
    void initializeSystems();
    bool stopSystem(const std::string& className);
    bool startSystem(const std::string& className);
    void clearSystems();
    void clearEntities();

    void update(float frameTimeMs) override;

    Ref<KernelInformationService> _kernelInformation;
    Ref<World> _world;
};

} // namespace vt
