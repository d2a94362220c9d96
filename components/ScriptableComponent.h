#pragma once
// ScriptableComponent: an entity's Lisp script and the event handlers it registered.

#include "entities/EntityComponent.h"
#include "framework/ObjectBag.h"

#include <cstdint>
#include <string>

namespace kestrix {

class ScriptableComponent : public vt::EntityComponent
{
    VT_CLASS(ScriptableComponent, vt::EntityComponent)
public:
    std::string script;
    vt::Ref<vt::ObjectBag> _triggers = new vt::ObjectBag();
    vt::Ref<vt::Object> _expression;
};

} // namespace kestrix
