/*
 * Holds a world's systems and passes each world step on to them in list order. addSystem prepares
 * a system and files it in the class map and the lists; refreshEntity, initializeAll and
 * processAll then walk the main list, and processSweepers walks the sweeper list. The map and both
 * lists hold references, so a system lives at least until it has left all of them.
 */
#include "entities/SystemManager.h"

#include "entities/EntitySystem.h"
#include "entities/SystemBitManager.h"
#include "platform/Exception.h"

namespace vt {

namespace {
// Held while it runs, so a system that removes itself from a callback
// finishes its call.
Ref<EntitySystem> systemAt(const ObjectBag* list, int index)
{
    // The cast is unchecked, so nothing but systems may be put into these lists, including through
    // getSystems.
    return Ref<EntitySystem>(static_cast<EntitySystem*>(list->get(index)));
}
} // namespace

Ref<SystemManager> SystemManager::Create(World* world)
{
    Ref<SystemManager> manager(new SystemManager());
    manager->_world = world;
    manager->_systemList = make<ObjectBag>();
    manager->_sweeperList = make<ObjectBag>();
    return manager;
}

EntitySystem* SystemManager::getSystem(const Class* cls) const
{
    // Matches the exact class: a system of a derived class is not found under its base.
    auto it = _systems.find(cls);
    return it == _systems.end() ? nullptr : it->second.get();
}

EntitySystem* SystemManager::addSystem(Ref<EntitySystem> system)
{
    if (!system)
        throw Exception("Cannot add a null system");
    system->_autoRegisterComponentTypes();
    system->setWorld(_world);
    if (system->isSweeper())
        _addSweeperSystem(system.get());
    _addSystem(system.get());
    // The bit belongs to the class, so two instances of one class carry the same bit.
    system->setSystemBit(SystemBitManager::getBitFor(system->getClass()));
    return system.get();
}

EntitySystem* SystemManager::setSystem(Ref<EntitySystem> system)
{
    return addSystem(std::move(system));
}

void SystemManager::clearSystems()
{
    // Every cleanup runs before the records are emptied, so a cleanup can still look up the other
    // systems.
    for (int i = 0; i < _systemList->getSize(); ++i)
        systemAt(_systemList.get(), i)->cleanup();
    _sweeperList->clear();
    _systemList->clear();
    _systems.clear();
}

void SystemManager::removeSystem(EntitySystem* system)
{
    if (!system)
        return;
    // The records may hold the last references; without this one, getClass below could run on a
    // destroyed system.
    Ref<EntitySystem> keep(system);
    system->cleanup();
    _systemList->removeObject(system);
    _sweeperList->removeObject(system);
    _systems.erase(system->getClass());
}

void SystemManager::refreshEntity(Entity* entity)
{
    for (int i = 0; i < _systemList->getSize(); ++i)
        systemAt(_systemList.get(), i)->change(entity);
}

void SystemManager::initializeAll()
{
    for (int i = 0; i < _systemList->getSize(); ++i)
        systemAt(_systemList.get(), i)->initialize();
}

void SystemManager::processAll()
{
    // Disabled systems are called too; honouring the flag is left to each system's process.
    for (int i = 0; i < _systemList->getSize(); ++i)
        systemAt(_systemList.get(), i)->process();
}

void SystemManager::processSweepers()
{
    for (int i = 0; i < _sweeperList->getSize(); ++i) {
        Ref<EntitySystem> sweeper = systemAt(_sweeperList.get(), i);
        if (sweeper->isEnabled())
            sweeper->process();
    }
}

void SystemManager::_addSystem(EntitySystem* system)
{
    // A second instance of a class takes over the lookup, while the first stays listed and is
    // still processed.
    _systems[system->getClass()] = system;
    // Adding the same object again must not list it twice, or it would run twice per frame.
    if (!_systemList->contains(system))
        _systemList->add(Ref<Object>(system));
}

void SystemManager::_addSweeperSystem(EntitySystem* system)
{
    if (!_sweeperList->contains(system))
        _sweeperList->add(Ref<Object>(system));
}

} // namespace vt
