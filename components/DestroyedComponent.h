#pragma once
// DestroyedComponent: a marker: the entity has been destroyed.

#include "entities/EntityComponent.h"

#include <cstdint>

namespace kestrix {

class DestroyedComponent : public vt::EntityComponent
{
    VT_CLASS(DestroyedComponent, vt::EntityComponent)
public:
};

} // namespace kestrix
