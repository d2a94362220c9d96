#pragma once
// The free-form properties of the entity with a tag, for the two property
// functions; Null when there is no such entity or it has none.

#include "components/PropertiesComponent.h"
#include "entities/ComponentType.h"
#include "entities/Entity.h"
#include "scripting/GameEntityService.h"

#include <string>

namespace vt {

inline kestrix::PropertiesComponent* taggedProperties(const GameEntityService* entities,
                                                      ComponentType* propertiesType,
                                                      const std::string& tag)
{
    Entity* entity = entities ? entities->getEntityByTag(tag) : nullptr;
    return entity && propertiesType
               ? dynamic_cast<kestrix::PropertiesComponent*>(entity->getComponent(propertiesType))
               : nullptr;
}

} // namespace vt
