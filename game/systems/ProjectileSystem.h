#pragma once
// ProjectileSystem: moves every projectile, spins and fades its sprite, ends
// it at walls (layer 0) or when its lifespan is over, and lets it hit the
// player (when it may) and the collidable entities in its way: a strong
// shot passes through the weak, losing their health from its strength.

#include "entities/EntityProcessingSystem.h"
#include "gfx/tilemap/Tile.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "scripting/GameEntityService.h"
#include "scripting/MapHelperService.h"
#include "scripting/ResourceService.h"

#include <string>

namespace vt {
class ComponentType;
}

namespace kestrix {

class PlayerComponent;
class ProjectileComponent;
class RenderBodyComponent;

class ProjectileSystem : public vt::EntityProcessingSystem
{
    VT_CLASS(ProjectileSystem, vt::EntityProcessingSystem)
public:
    void initialize() override;
    bool checkProcessing() override { return true; }
    /// Seven steps in order; a deletion ends the update.
    void processEntity(vt::Entity* entity) override;
    virtual vt::Ref<vt::Tile> getTileInFrontOfProjectile(RenderBodyComponent* body,
                                                         ProjectileComponent* projectile);
    virtual vt::Ref<vt::ObjectBag>
    getCollidableEntitiesInFrontOfProjectile(RenderBodyComponent* body,
                                             ProjectileComponent* projectile);
    /// A 500 ms record of that damage, not a stomp.
    virtual void damageEntity(vt::Entity* entity, int32_t damage);
    /// The contact knock-back, with a 250 ms record when none is pending.
    virtual void damagePlayer(vt::Entity* playerEntity, int32_t damage);
    virtual void playAnimation(RenderBodyComponent* body, const std::string& animationName,
                               const std::string& framesetName);
    virtual void playDirectionalAnimation(RenderBodyComponent* body, PlayerComponent* player,
                                          const std::string& name, const std::string& frameset);
    [[nodiscard]] virtual std::string getDirectionString(int direction) const;
    virtual void cacheMapInternals();

    vt::Ref<vt::MapHelperService> _mapHelper;
    vt::Ref<vt::GameEntityService> _entityDb;
    vt::Ref<vt::ResourceService> _resourceDb;
    vt::Ref<vt::TileMap> _map;
    vt::Ref<vt::TileSet> _tileset;
    vt::ComponentType* _projectileLookup = nullptr;
    vt::ComponentType* _bodyLookup = nullptr;
    vt::ComponentType* _collideLookup = nullptr;
    vt::ComponentType* _damageTimerLookup = nullptr;
    vt::ComponentType* _healthLookup = nullptr;
    vt::ComponentType* _playerLookup = nullptr;

private:
    void end(vt::Entity* projectile);
};

} // namespace kestrix
