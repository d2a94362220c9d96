/*
 * Keeps a system's entity list in step with component masks and runs the per-frame pass over it.
 * Registering component classes builds the required mask; change then compares it with an entity's
 * mask and adds or drops the entity. The system bit on the entity records membership, so no list
 * search is needed to test it.
 */
#include "entities/EntitySystem.h"

#include "entities/ComponentTypeManager.h"
#include "entities/EntitySlots.h"
#include "entities/World.h"
#include "platform/text/Text.h"

namespace vt {

EntitySystem::EntitySystem() : _actives(make<ObjectBag>()) {}

void EntitySystem::enableSystem()
{
    _isEnabled = 1;
    onEnabled();
}

void EntitySystem::disableSystem()
{
    _isEnabled = 0;
    onDisabled();
}

EntityManager* EntitySystem::getEntityManager() const
{
    return _world ? _world->getEntityManager() : nullptr;
}

void EntitySystem::process()
{
    if (_isEnabled == 1 && checkProcessing()) {
        beforeProcessEntities();
        processEntities(_actives.get());
        afterProcessEntities();
    }
}

void EntitySystem::initialize()
{
    _autoInjectComponentLookups();
}

void EntitySystem::change(Entity* entity)
{
    // Both tests ask whether all wanted bits are present. With required bits 101, an entity with
    // 111 matches and one with 100 does not.
    bool member = (_systemBit & entity->getSystemBits()) == _systemBit;
    bool interested = (_typeFlags & entity->getTypeBits()) == _typeFlags;
    if (interested && !member && _typeFlags > 0) {
        internal::addEntity(*_actives, _activePositions, *entity);
        // Set before the added hook, so a refresh made inside the hook already sees a member and
        // does not add the entity twice.
        entity->addSystemBit(_systemBit);
        added(entity);
    } else if (!interested && member && _typeFlags > 0) {
        remove(entity);
    }
}

void EntitySystem::remove(Entity* entity)
{
    // List and bit are both cleared before the removed hook runs, so the hook sees an entity that
    // has already left.
    internal::removeEntity(*_actives, _activePositions, *entity);
    entity->removeSystemBit(_systemBit);
    removed(entity);
}

void EntitySystem::registerComponentByName(std::string_view className)
{
    registerComponent(Class::forName(className));
}

void EntitySystem::registerComponents(const std::vector<const Class*>& classes)
{
    for (const Class* cls : classes)
        if (cls)
            registerComponent(cls);
}

void EntitySystem::registerComponent(const Class* componentClass)
{
    // Bits are combined with OR, so registering a class twice changes nothing.
    _typeFlags |= ComponentTypeManager::getTypeFor(componentClass)->getBit();
}

void EntitySystem::_autoRegisterComponentTypes()
{
    // A mask that is already set takes the place of the metadata; the two are not merged.
    if (_typeFlags != 0)
        return;
    for (const std::string& part : split(getClass()->getMetadata("component_types"), ","))
        registerComponentByName(trim(part));
}

void EntitySystem::_autoInjectComponentLookups()
{
    for (const Field* field : getClass()->getFields()) {
        std::string className = field->getMetadata("component_type");
        if (!className.empty())
            field->set(this, Ref<Object>(ComponentTypeManager::getTypeForName(className)));
    }
}

} // namespace vt
