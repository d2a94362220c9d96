#pragma once
// Effects, shots and doors are spawned from templates by name; a missing
// template, or a zone already full, spawns nothing and the caller goes on.

#include "scripting/ContentDbService.h"

#include <string>

namespace vt {
class Entity;
}

namespace kestrix {

/// The template's new entity, refreshed so the systems see it; Null when
/// there is no such template (or no content service), and when the zone
/// is full (EntityFactory::kMaxLiveEntities, said once).
vt::Entity* spawnTemplate(vt::ContentDbService* content, const std::string& name);

} // namespace kestrix
