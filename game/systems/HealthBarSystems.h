#pragma once
// The health bar over an entity whose health asks for one: made once when
// the entity appears, kept at its health and shown while it is recently
// damaged, hidden for good when its health runs out, and taken out of the
// render group "sprites" when the entity is deleted.

#include "entities/EntityProcessingSystem.h"
#include "entities/InitializerEntityProcessingSystem.h"
#include "entities/SweeperEntityProcessingSystem.h"
#include "framework/KernelInformationService.h"
#include "gfx/RenderGroup.h"
#include "gfx/SpriteRenderingService.h"
#include "scripting/ResourceService.h"

namespace vt {
class ComponentType;
}

namespace kestrix {

class HealthBarInitializerSystem : public vt::InitializerEntityProcessingSystem
{
    VT_CLASS(HealthBarInitializerSystem, vt::InitializerEntityProcessingSystem)
public:
    static constexpr int kWidth = 20;
    static constexpr int kHeight = 4;

    void initialize() override;
    /// Without a sprite yet the component gets no bar, and stays without.
    void processEntity(vt::Entity* entity) override;

    vt::Ref<vt::KernelInformationService> container; // never set
    vt::ComponentType* _bodyLookup = nullptr;
    vt::ComponentType* _healthLookup = nullptr;
    vt::ComponentType* _healthBarLookup = nullptr;
    vt::Ref<vt::ResourceService> _resourceDb;
    vt::Ref<vt::SpriteRenderingService> _renderer;
    vt::Ref<vt::RenderGroup> _spriteLayer; // never set
};

class HealthBarSyncSystem : public vt::EntityProcessingSystem
{
    VT_CLASS(HealthBarSyncSystem, vt::EntityProcessingSystem)
public:
    HealthBarSyncSystem();
    bool checkProcessing() override { return true; }
    void processEntity(vt::Entity* entity) override;

    vt::Ref<vt::KernelInformationService> container; // never set
    vt::ComponentType* _healthLookup = nullptr;
    vt::ComponentType* _barLookup = nullptr;
};

class HealthBarVisibilitySystem : public vt::EntityProcessingSystem
{
    VT_CLASS(HealthBarVisibilitySystem, vt::EntityProcessingSystem)
public:
    HealthBarVisibilitySystem();
    bool checkProcessing() override { return true; }
    void processEntity(vt::Entity* entity) override;

    vt::Ref<vt::KernelInformationService> container; // never set
    vt::ComponentType* _healthLookup = nullptr;
    vt::ComponentType* _barLookup = nullptr;
    vt::ComponentType* _bodyLookup = nullptr;
    vt::ComponentType* _damagedLookup = nullptr;
};

class HealthBarSweeperSystem : public vt::SweeperEntityProcessingSystem
{
    VT_CLASS(HealthBarSweeperSystem, vt::SweeperEntityProcessingSystem)
public:
    void initialize() override;
    void processEntity(vt::Entity* entity) override;

    vt::ComponentType* _barLookup = nullptr;
    vt::Ref<vt::RenderGroup> _spriteLayer; // never set
    vt::Ref<vt::SpriteRenderingService> _renderer;
};

} // namespace kestrix
