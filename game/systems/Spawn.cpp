/*
 * Chains lookup, spawn and refresh so that a null at one step skips the rest and reaches the
 * caller as null.
 */
#include "game/systems/Spawn.h"

#include "content/EntityFactory.h"
#include "entities/Entity.h"

namespace kestrix {

vt::Entity* spawnTemplate(vt::ContentDbService* content, const std::string& name)
{
    vt::Ref<vt::EntityTemplate> t = content ? content->getTemplate(name) : nullptr;
    vt::Entity* e = t ? vt::EntityFactory::spawnObject(t.get(), "") : nullptr;
    if (e)
        e->refresh();
    return e;
}

} // namespace kestrix
