#pragma once
// LifespanComponent: deletes its entity once `delete_after` milliseconds have passed.

#include "entities/EntityComponent.h"

#include <cstdint>

namespace kestrix {

class LifespanComponent : public vt::EntityComponent
{
    VT_CLASS(LifespanComponent, vt::EntityComponent)
public:
    static vt::Ref<LifespanComponent> Create(float deleteAfter);

    float delete_after = 0.0f;
    float _current_time = 0.0f;
};

} // namespace kestrix
