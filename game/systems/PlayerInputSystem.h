#pragma once
// PlayerInputSystem: reads the keyboard once a frame and runs the player's
// physics against layer 0 of the tile map and the collidable entities:
// walking, running and braking, jumps and double jumps, dropping through
// one-way platforms, gravity and landing, ceilings, walls and water.
//
// Units: pixels, pixels per frame (one update a frame), milliseconds; tiles
// are 16 x 16 and the player's body is the 16 x 16 box at its top-left
// x_pos, y_pos, y growing downwards. Speed arithmetic is single precision.
// PlayerMovementSystem runs right after it and applies the frame's motion.

#include "entities/EntityProcessingSystem.h"
#include "gfx/SpriteRenderingService.h"
#include "gfx/tilemap/Tile.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "scripting/AudioService.h"
#include "scripting/ContentDbService.h"
#include "scripting/GameEntityService.h"
#include "scripting/GameSessionService.h"
#include "scripting/MapHelperService.h"
#include "scripting/ResourceService.h"

#include <cstdint>
#include <string>

namespace vt {
class ComponentType;
} // namespace vt

namespace kestrix {

class CollidableBodyComponent;
class PlayerComponent;
class RenderBodyComponent;

class PlayerInputSystem : public vt::EntityProcessingSystem
{
    VT_CLASS(PlayerInputSystem, vt::EntityProcessingSystem)
public:
    static constexpr float GRAVITY = 0.275f;
    static constexpr float MAX_FALL_SPEED = 4.0f;
    static constexpr float WALK_ACCELERATION = 0.037f;
    static constexpr float RUN_ACCELERATION = 0.0547f;
    static constexpr float BRAKE_SPEED = 0.1015625f;
    static constexpr float DECELLERATION = 0.0547f;
    static constexpr float MAX_WALK_SPEED = 1.5625f;
    static constexpr float MAX_RUN_SPEED = 2.5625f;
    static constexpr float MAX_WATER_WALK_SPEED = 1.1f;
    static constexpr float JUMP_ACCELERATION = 5.0f;

    /// The component lookups, the services, then the map when one is set.
    void initialize() override;
    bool checkProcessing() override { return true; }
    /// One update of the player, in nine steps (some end it early).
    void processEntity(vt::Entity* entity) override;

    virtual void handleLeftRightMovement(RenderBodyComponent* body, PlayerComponent* player,
                                         uint8_t direction);
    virtual void handleWalking(RenderBodyComponent* body, PlayerComponent* player);
    virtual void handleBraking(RenderBodyComponent* body, PlayerComponent* player);
    /// Applies an item and deletes it.
    virtual void handleCollectableItem(vt::Entity* item, vt::Entity* playerEntity);
    virtual void updatePlayerWalkingAnim(RenderBodyComponent* body, PlayerComponent* player);
    /// Resolves the collidable entities in front of the player.
    virtual void checkForCollisions(RenderBodyComponent* body, PlayerComponent* player,
                                    vt::Entity* playerEntity);
    /// Gives an entity a damage record.
    virtual void damageEntity(vt::Entity* entity, int32_t damage, bool stomped);
    /// Knocks the player back and, unless a record is pending, records the damage.
    virtual void damagePlayer(vt::Entity* playerEntity, RenderBodyComponent* body,
                              PlayerComponent* player, int32_t damage);
    virtual void playAnimation(RenderBodyComponent* body, const std::string& animationName,
                               const std::string& framesetName);
    virtual void playDirectionalAnimation(RenderBodyComponent* body, PlayerComponent* player,
                                          const std::string& name, const std::string& frameset);
    [[nodiscard]] virtual std::string getDirectionString(int direction) const;
    virtual void setAnimationSpeed(RenderBodyComponent* body, int milliseconds);
    /// Null: the update does not use it.
    [[nodiscard]] virtual vt::ObjectBag* getCollidableObjects() const { return nullptr; }
    /// Entities whose box holds a point of the feet (strictly inside in y).
    virtual vt::Ref<vt::ObjectBag> getEntitiesUnderPlayer(RenderBodyComponent* body);
    /// Boxes at a front column that lie within the player's 16 px row.
    virtual vt::Ref<vt::ObjectBag> getCollidableEntitiesInFrontOfPlayer(RenderBodyComponent* body,
                                                                        PlayerComponent* player);
    /// The box overlaps the area, edges included.
    [[nodiscard]] virtual bool isEntityBodyInArea(const CollidableBodyComponent* box, float x,
                                                  float y, float width, float height) const;
    virtual vt::Ref<vt::Tile> getTileInFrontOfPlayer(RenderBodyComponent* body,
                                                     PlayerComponent* player);
    virtual vt::Ref<vt::Tile> getTileUnderPlayer(RenderBodyComponent* body);
    virtual vt::Ref<vt::Tile> getTileAbovePlayer(RenderBodyComponent* body);
    /// Nothing solid above the head from below.
    virtual bool canJump(RenderBodyComponent* body);
    /// The map and tile set the map helper holds now.
    virtual void cacheMapInternals();

    vt::Ref<vt::AudioService> _audio;
    vt::Ref<vt::ResourceService> _resourceDb;
    vt::Ref<vt::GameEntityService> _entityDb;
    vt::Ref<vt::ContentDbService> _contentDb;
    vt::Ref<vt::GameSessionService> _sessionDb;
    vt::Ref<vt::SpriteRenderingService> _renderer;
    vt::Ref<vt::MapHelperService> _mapHelper;
    vt::Ref<vt::TileMap> _map;
    vt::Ref<vt::TileSet> _tileset;
    vt::ComponentType* _attackableLookup = nullptr;
    vt::ComponentType* _playerLookup = nullptr;
    vt::ComponentType* _bodyLookup = nullptr;
    vt::ComponentType* _collideLookup = nullptr;
    vt::ComponentType* _healthLookup = nullptr;
    vt::ComponentType* _damageTimerLookup = nullptr;
    vt::ComponentType* _damagesPlayerLookup = nullptr;
    vt::ComponentType* _genLookup = nullptr;
    vt::ComponentType* _itemLookup = nullptr;
    vt::ComponentType* _pathFollowerLookup = nullptr;
    vt::ComponentType* _projectileLookup = nullptr;

protected:
    /// The attack key's punch with its projectile.
    virtual void attack(RenderBodyComponent* body, PlayerComponent* player);
    /// A stomp on the entity under the feet.
    virtual void stomp(vt::Entity* enemy, RenderBodyComponent* body, PlayerComponent* player);

private:
    /// The layer-0 tile at a cell: value v names index v - 1, raised to 0.
    vt::Ref<vt::Tile> tileAt(int column, int row) const;
    /// Steps 5 to 9 of the update; false where a step ends it.
    bool jump(RenderBodyComponent* body, PlayerComponent* player);
    void hitCeiling(RenderBodyComponent* body, PlayerComponent* player);
    bool support(vt::Entity* entity, RenderBodyComponent* body, PlayerComponent* player);
    bool supportByEntity(vt::Object* first, vt::Entity* entity, RenderBodyComponent* body,
                         PlayerComponent* player);
    void landOnTile(RenderBodyComponent* body, PlayerComponent* player);
    /// Gravity's step, up to the fall speed's cap.
    void fall(PlayerComponent* player);
    void wade(RenderBodyComponent* body, PlayerComponent* player);
    /// The obstacle's middle lies ahead of the player's, in the facing direction.
    static bool obstacleAhead(vt::Entity* e, const RenderBodyComponent* body,
                              const PlayerComponent* player);
};

} // namespace kestrix
