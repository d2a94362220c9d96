#pragma once
// CollectableItemComponent: an item the player picks up; `session_identifier` records it in the
// session.

#include "entities/EntityComponent.h"

#include <cstdint>
#include <string>

namespace kestrix {

class CollectableItemComponent : public vt::EntityComponent
{
    VT_CLASS(CollectableItemComponent, vt::EntityComponent)
public:
    std::string item_type;
    uint8_t single_use = 0;
    std::string session_identifier;
};

} // namespace kestrix
