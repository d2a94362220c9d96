#pragma once
// ScriptableEventSystem: on each event pass, starts every handler of each
// scripted entity that takes the event as a script process, with %self%
// (the entity's tag) and %target% (the event's target's tag, or NIL) bound
// in one environment the entity's handlers share. Every scripted entity is
// offered every event; a handler tells its own by comparing the two. When
// the level's systems are cleared, the script engine says how often the
// scripts failed again as they had before.

#include "game/systems/EventEntitySystem.h"
#include "lisp/Atom.h"
#include "scripting/ScriptEngineService.h"
#include "scripting/ScriptWrapper.h"

#include <vector>

namespace vt {
class ComponentType;
}

namespace kestrix {

class ScriptableEventSystem : public EventEntitySystem
{
    VT_CLASS(ScriptableEventSystem, EventEntitySystem)
public:
    virtual void addListeners() = 0;
    virtual vt::Ref<vt::Krell_Atom> makeLispSymbol(const std::string& name);
    virtual vt::Ref<vt::Krell_Atom> makeLispNil();
    virtual vt::Ref<vt::Krell_Atom> makeLispString(const std::string& text);

    void processEntity(vt::Entity* entity) override;
    bool checkProcessing() override { return true; }
    void initialize() override;
    void cleanup() override;

    vt::ComponentType* _scriptableLookup = nullptr;
    vt::ComponentType* _bodyLookup = nullptr;
    vt::Ref<vt::ScriptEngineService> _scriptEngine;
    std::vector<vt::Ref<vt::ScriptWrapper>> _eventQueue;
};

} // namespace kestrix
