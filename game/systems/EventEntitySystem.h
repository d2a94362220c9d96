#pragma once
// EventEntitySystem: a system that runs its entities only on a pass that
// follows a named game event. An event is delivered the moment it fires,
// often from inside another system, so it is noted and acted on at this
// system's own turn; of several events between two passes only the latest
// counts.

#include "entities/EntitySystem.h"
#include "framework/EventService.h"
#include "framework/GameEvent.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrix {

class EventEntitySystem : public vt::EntitySystem
{
    VT_CLASS(EventEntitySystem, vt::EntitySystem)
public:
    virtual void processEntity(vt::Entity* entity) = 0;
    /// This system's handleEvent for events of the name.
    virtual void handle(const std::string& name);
    virtual void addHandler(const std::string& name, vt::Ref<vt::Object> receiver,
                            const std::string& method);
    virtual void removeHandler(const std::string& name);
    /// Keeps the event, replacing an earlier one, and the tag of its target
    /// as it is now: an entity deleted by the same frame's refresh is swept
    /// (its tag dropped, its object reused) before the pass. Null.
    virtual vt::Ref<vt::Object> handleEvent(vt::Ref<vt::GameEvent> event);

    /// Nothing unless an event came; then every active entity, and the
    /// event is forgotten.
    void processEntities(vt::ObjectBag* entities) override;
    void initialize() override;
    /// Every handler added goes.
    void cleanup() override;

    vt::Ref<vt::EventService> _eventService;
    uint8_t _eventFired = 0;
    vt::Ref<vt::GameEvent> _event;
    std::vector<std::string> _handledEvents;
    /// The target's tag when the event came; empty when it had none.
    std::optional<std::string> _eventTarget;
};

} // namespace kestrix
