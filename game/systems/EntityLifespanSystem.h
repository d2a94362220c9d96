#pragma once
// EntityLifespanSystem: counts each entity's lifetime in world time and
// deletes the entity once it is no longer below its `delete_after`.

#include "entities/EntityProcessingSystem.h"

namespace vt {
class ComponentType;
}

namespace kestrix {

class EntityLifespanSystem : public vt::EntityProcessingSystem
{
    VT_CLASS(EntityLifespanSystem, vt::EntityProcessingSystem)
public:
    bool checkProcessing() override { return true; }
    void processEntity(vt::Entity* entity) override;

    vt::ComponentType* _lifespanLookup = nullptr;
};

} // namespace kestrix
