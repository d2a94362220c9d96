#pragma once
// PlayerMovementSystem: runs right after PlayerInputSystem. Without a
// direction key it slows the player down, then it applies the frame's
// movement: the speed along the facing direction, and the vertical speed;
// a step that meets the side of a solid tile ends at its face.

#include "entities/EntityProcessingSystem.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "scripting/AudioService.h"
#include "scripting/ContentDbService.h"
#include "scripting/GameEntityService.h"
#include "scripting/ResourceService.h"

#include <string>

namespace vt {
class ComponentType;
} // namespace vt

namespace kestrix {

class PlayerComponent;
class RenderBodyComponent;

class PlayerMovementSystem : public vt::EntityProcessingSystem
{
    VT_CLASS(PlayerMovementSystem, vt::EntityProcessingSystem)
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

    void initialize() override;
    bool checkProcessing() override { return true; }
    void processEntity(vt::Entity* entity) override;
    virtual void playAnimation(RenderBodyComponent* body, const std::string& animationName,
                               const std::string& framesetName);
    virtual void playDirectionalAnimation(RenderBodyComponent* body, PlayerComponent* player,
                                          const std::string& name, const std::string& frameset);
    [[nodiscard]] virtual std::string getDirectionString(int direction) const;
    virtual void setAnimationSpeed(RenderBodyComponent* body, int milliseconds);

    vt::Ref<vt::AudioService> _audio;
    vt::Ref<vt::ResourceService> _resourceDb;
    vt::Ref<vt::GameEntityService> _entityDb;
    vt::Ref<vt::ContentDbService> _contentDb;
    vt::Ref<vt::TileMap> _map;     // the level's, at initialize: the walls
    vt::Ref<vt::TileSet> _tileset; // its tiles' sides
    vt::ComponentType* _attackableLookup = nullptr;
    vt::ComponentType* _playerLookup = nullptr;
    vt::ComponentType* _bodyLookup = nullptr;
    vt::ComponentType* _collideLookup = nullptr;
    vt::ComponentType* _healthLookup = nullptr;
    vt::ComponentType* _damageTimerLookup = nullptr;
    vt::ComponentType* _damagesPlayerLookup = nullptr;
    vt::ComponentType* _genLookup = nullptr;
};

} // namespace kestrix
