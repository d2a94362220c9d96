#pragma once
// EventService: calls the handlers registered for a named game event.
//
// While it runs it sits in the emit-event hook chain at priority 1, ahead of
// the game base (0). An event whose name has handlers is consumed: the
// hooks after it receive Null, so the game object never sees it. Handlers
// are called front to back from a live bag: one added during the dispatch is
// called in it; a removal may skip the handler moved into the hole.

#include "framework/GameEvent.h"
#include "framework/GameService.h"

#include <functional>
#include <map>

namespace vt {

class EventHandler : public Object
{
    VT_CLASS(EventHandler, Object)
public:
    using Callback = std::function<Ref<Object>(GameEvent*)>;

    static Ref<EventHandler> Create(Callback callback);
    /// A handler calling the caller's method of that name (found without
    /// regard to case, super classes included); without such a method the
    /// handler does nothing when called.
    static Ref<EventHandler> CreateCallback(Ref<Object> caller, const std::string& methodName);

    Ref<Object> call(GameEvent* event);
    std::string toString() const override;

    Ref<Object> _caller;
    const Method* _method = nullptr;
    Callback _callback;
};

class EventService : public GameService
{
    VT_CLASS(EventService, GameService)
public:
    ~EventService() override;
    void addHandler(const std::string& name, EventHandler::Callback callback);
    void addCallback(const std::string& name, Ref<Object> caller, const std::string& methodName);
    /// Removes the first handler of that caller whose method's name is
    /// exactly the given one.
    void removeCallback(const std::string& name, const Object* caller,
                        const std::string& methodName);
    void removeEventHandlers(const std::string& name);
    static Ref<Object> _handleEvents(int hookId, const Ref<Object>& data, Object* context);
    void dumpEvents() {}

    void onResume() override;
    void onSuspend() override;
    std::string toString() const override { return "<Veltrum.Events.EventService>"; }

    /// The handlers of a name; Null when none were registered.
    [[nodiscard]] ObjectBag* getHandlers(const std::string& name) const;

    std::map<std::string, Ref<ObjectBag>> _handlers;

private:
    ObjectBag* bagFor(const std::string& name);
};

} // namespace vt
