/*
 * Turns an immediate callback into deferred work. handleEvent only records the event and a target
 * tag; the next processEntities hands the entities to the subclass and then clears that record.
 * initialize has to come before handle or addHandler, because it fetches the event service they
 * register with and empties the list of names that cleanup walks.
 */
#include "game/systems/EventEntitySystem.h"

#include "entities/Entity.h"
#include "entities/TagManager.h"
#include "entities/World.h"
#include "framework/GameKernel.h"
#include "framework/ObjectBag.h"

namespace kestrix {

using namespace vt;

void EventEntitySystem::handle(const std::string& name)
{
    addHandler(name, Ref<Object>(this), "handleEvent");
}

void EventEntitySystem::addHandler(const std::string& name, Ref<Object> receiver,
                                   const std::string& method)
{
    // The name is listed even when there is no event service; removeHandler makes the same check,
    // so cleanup copes with such entries.
    _handledEvents.push_back(name);
    if (_eventService)
        _eventService->addCallback(name, std::move(receiver), method);
}

void EventEntitySystem::removeHandler(const std::string& name)
{
    if (_eventService)
        _eventService->removeCallback(name, this, "handleEvent");
}

Ref<Object> EventEntitySystem::handleEvent(Ref<GameEvent> event)
{
    _eventFired = 1;
    _event = event;
    _eventTarget.reset();
    Object* source = event ? event->source.get() : nullptr;
    // A source that is an entity gives its own tag. Other sources are turned into text and looked
    // up as a tag, and an unknown one leaves the target empty.
    if (auto* entity = dynamic_cast<Entity*>(source)) {
        _eventTarget = entity->getTag();
    } else if (source && getWorld()) {
        if (Entity* named = getWorld()->getTagManager()->getEntity(textOf(Ref<Object>(source))))
            _eventTarget = named->getTag();
    }
    return nullptr;
}

void EventEntitySystem::processEntities(ObjectBag* entities)
{
    if (!_eventFired)
        return;
    for (int i = 0; entities && i < entities->getSize(); ++i)
        if (auto* entity = dynamic_cast<Entity*>(entities->get(i)))
            processEntity(entity);
    // Cleared after the loop so that processEntity can still read the event and its target.
    _event = nullptr;
    _eventTarget.reset();
    _eventFired = 0;
}

void EventEntitySystem::initialize()
{
    EntitySystem::initialize();
    _eventService = GameKernel::serviceNamed<EventService>(getKernel(), "EventService");
    _handledEvents.clear();
}

void EventEntitySystem::cleanup()
{
    for (const std::string& name : _handledEvents)
        removeHandler(name);
}

} // namespace kestrix
