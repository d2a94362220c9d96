#pragma once
// What play spawns by a template's name: effects (a splash, the burst a
// death leaves) and shots. A missing template, or a world already full,
// spawns nothing and the caller goes on. The final door's teleporter is
// the level's own and is not spawned here: it goes in however full the
// world is.

#include "scripting/ContentDbService.h"

#include <string>

namespace vt {
class Entity;
}

namespace kestrix {

/// The template's new entity, refreshed so the systems see it; Null when
/// there is no such template (or no content service), and when the world
/// is full (EntityFactory::kMaxLiveEntities; see EntityFactory::hasRoomFor).
vt::Entity* spawnTemplate(vt::ContentDbService* content, const std::string& name);

} // namespace kestrix
