#pragma once
// FollowPathSystem: walks entities along their path points: the body, its box and its health
// bar move together; a point ends when both distances are covered; paths loop.

#include "entities/EntityProcessingSystem.h"
#include "framework/KernelInformationService.h"

namespace vt {
class ComponentType;
}

namespace kestrix {

class PathFollowerComponent;

class FollowPathSystem : public vt::EntityProcessingSystem
{
    VT_CLASS(FollowPathSystem, vt::EntityProcessingSystem)
public:
    bool checkProcessing() override { return true; }
    FollowPathSystem();
    void processEntity(vt::Entity* entity) override;
    /// A point with a positive distance once both distances are covered.
    virtual bool currentPointIsFinished(const PathFollowerComponent* path) const;

    vt::Ref<vt::KernelInformationService> container; // never set
    vt::ComponentType* _bodyLookup = nullptr;
    vt::ComponentType* _collideLookup = nullptr;
    vt::ComponentType* _pathLookup = nullptr;
    vt::ComponentType* _healthBarLookup = nullptr;
};

} // namespace kestrix
