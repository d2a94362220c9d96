#pragma once
// EntityHealthSystem: turns the damage records on attackable entities into health loss, hit
// sounds, stomped corpses, deaths with their effects, events and the count of
// enemies defeated. Each record is applied once.

#include "entities/InitializerEntityProcessingSystem.h"
#include "gfx/SpriteRenderingService.h"
#include "scripting/AudioService.h"
#include "scripting/ContentDbService.h"
#include "scripting/GameEntityService.h"
#include "scripting/GameSessionService.h"
#include "scripting/ResourceService.h"

namespace vt {
class ComponentType;
}

namespace kestrix {

class EntityHealthSystem : public vt::InitializerEntityProcessingSystem
{
    VT_CLASS(EntityHealthSystem, vt::InitializerEntityProcessingSystem)
public:
    void initialize() override;
    bool checkProcessing() override { return true; }
    void processEntity(vt::Entity* entity) override;

    vt::Ref<vt::SpriteRenderingService> _renderer;
    vt::Ref<vt::GameEntityService> _entityDb;
    vt::Ref<vt::ResourceService> _resourceDb;
    vt::Ref<vt::ContentDbService> _contentDb;
    vt::Ref<vt::AudioService> _audio;
    vt::Ref<vt::GameSessionService> _sessionDb;
    vt::ComponentType* _bodyLookup = nullptr;
    vt::ComponentType* _healthLookup = nullptr;
    vt::ComponentType* _damagedLookup = nullptr;
    vt::ComponentType* _genLookup = nullptr;
    vt::ComponentType* _playerLookup = nullptr;
    vt::ComponentType* _attackableLookup = nullptr;
    vt::ComponentType* _damagesPlayerLookup = nullptr;
    vt::ComponentType* _collideLookup = nullptr;
    vt::ComponentType* _pathFollowerLookup = nullptr;

private:
    void stompedToDeath(vt::Entity* entity);
    void destroyed(vt::Entity* entity);
};

} // namespace kestrix
