/*
 * Keeps a bag of handlers for each event name and runs them when an event comes through the emit
 * hook. On resume, _handleEvents is hooked up with the service as its context; it turns the
 * event's id into a name and calls that name's handlers in bag order. Suspending removes the hook
 * but keeps the bags, so the same handlers work again after the next resume.
 */
#include "framework/EventService.h"

#include "platform/Hooks.h"

namespace vt {

Ref<EventHandler> EventHandler::Create(Callback callback)
{
    Ref<EventHandler> h(new EventHandler());
    h->_callback = std::move(callback);
    return h;
}

Ref<EventHandler> EventHandler::CreateCallback(Ref<Object> caller, const std::string& methodName)
{
    Ref<EventHandler> h(new EventHandler());
    h->_caller = std::move(caller);
    // The method is looked up once, here. If the caller has no class or no such method, _method
    // stays null and call does nothing.
    if (h->_caller && h->_caller->getClass())
        h->_method = h->_caller->getClass()->findMethod(methodName);
    return h;
}

Ref<Object> EventHandler::call(GameEvent* event)
{
    // The caller decides the kind of handler: without one the plain callback runs, if there is
    // one.
    if (!_caller)
        return _callback ? _callback(event) : nullptr;
    if (!_method)
        return nullptr;
    return _method->invoke(_caller.get(), {Ref<Object>(event)});
}

std::string EventHandler::toString() const
{
    if (!_caller)
        return "<EventHandler> callback";
    std::string cls = _caller->getClass() ? _caller->getClass()->getName() : "Object";
    if (!_method)
        return "<EventHandler> " + cls;
    return "<EventHandler> " + cls + "." + _method->getName();
}

ObjectBag* EventService::bagFor(const std::string& name)
{
    // A reference to the map's slot, so the bag created for a new name is stored there at once.
    Ref<ObjectBag>& bag = _handlers[name];
    if (!bag)
        bag = new ObjectBag();
    return bag.get();
}

ObjectBag* EventService::getHandlers(const std::string& name) const
{
    // Unlike bagFor this never creates a bag, so asking about an unknown name leaves the map as it
    // was.
    auto it = _handlers.find(name);
    return it == _handlers.end() ? nullptr : it->second.get();
}

void EventService::addHandler(const std::string& name, EventHandler::Callback callback)
{
    bagFor(name)->add(EventHandler::Create(std::move(callback)));
}

void EventService::addCallback(const std::string& name, Ref<Object> caller,
                               const std::string& methodName)
{
    bagFor(name)->add(EventHandler::CreateCallback(std::move(caller), methodName));
}

void EventService::removeCallback(const std::string& name, const Object* caller,
                                  const std::string& methodName)
{
    ObjectBag* bag = getHandlers(name);
    if (!bag)
        return;
    for (int i = 0; i < bag->getSize(); ++i) {
        auto* h = bag->getAs<EventHandler>(i);
        // Function handlers have no caller or method name to match.
        if (h && h->_caller && h->_caller.get() == caller && h->_method &&
            h->_method->getName() == methodName) {
            // Stops at the first match, so a method added twice for a name has to be removed
            // twice.
            bag->remove(i);
            return;
        }
    }
}

void EventService::removeEventHandlers(const std::string& name)
{
    _handlers.erase(name);
}

Ref<Object> EventService::_handleEvents(int hookId, const Ref<Object>& data, Object* context)
{
    auto* event = dynamic_cast<GameEvent*>(data.get());
    auto* service = dynamic_cast<EventService*>(context);
    // Another hook, data that is not a GameEvent (null included) or a context that is not a
    // service hands the data back unchanged.
    if (hookId != emitEventHook() || !event || !service)
        return data;
    // Keep the bag alive even if a handler drops the name's handlers.
    Ref<ObjectBag> bag(service->getHandlers(GameEventMapper::getEventName(event->id)));
    if (!bag)
        return data;
    // Holds the event until the loop ends, even if a handler lets go of other references to it.
    Ref<GameEvent> keep(event);
    // The size is read again on each turn, so a bag that shrinks during the calls is not read past
    // its end. The Ref keeps a handler alive while it runs, even if it removes itself.
    for (int i = 0; i < bag->getSize(); ++i)
        if (Ref<EventHandler> h{bag->getAs<EventHandler>(i)})
            h->call(event);
    return nullptr;
}

EventService::~EventService()
{
    // The hook holds a bare pointer to this service, so it has to go before the object does.
    // Inside a destructor this calls the class's own onSuspend, not a subclass's override.
    onSuspend();
}

void EventService::onResume()
{
    addHook(emitEventHook(), &EventService::_handleEvents, 1, this);
}
void EventService::onSuspend()
{
    removeHook(emitEventHook(), &EventService::_handleEvents, this);
}

} // namespace vt
