/*
 * Writes one property of a tagged entity as text, tracing the value before and after the change to
 * the debug output. It answers NIL when the tag leads to no properties component, and true once
 * the value is stored.
 */
#include "scripting/functions/EntitySetPropertyFunction.h"

#include "entities/ComponentTypeManager.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "lisp/Krell.h"
#include "platform/System.h"
#include "scripting/functions/TaggedProperties.h"

namespace vt {

void EntitySetPropertyFunction::afterInit()
{
    _entityService = GameKernel::serviceNamed<GameEntityService>(getKernel(), "GameEntityService");
    _propertiesLookup = ComponentTypeManager::getTypeForMetaName("properties");
}

Ref<Krell_Atom> EntitySetPropertyFunction::call(Krell& interpreter, const Ref<Krell_Atom>& args)
{
    const Krell_Atom* tag = argAt(args.get(), 0);
    const Krell_Atom* name = argAt(args.get(), 1);
    // The value has no type check, unlike the tag and the name: it may be left out or be an atom
    // of another type.
    const Krell_Atom* value = argAt(args.get(), 2);
    requireArgType("entity-set-property", "entity", tag, Krell_Atom::ATOM_TYPE_STRING);
    requireArgType("entity-set-property", "property-name", name, Krell_Atom::ATOM_TYPE_STRING);
    auto* properties = taggedProperties(_entityService.get(), _propertiesLookup, tag->value_symbol);
    if (!properties)
        return Krell::makeNil();
    debugOutput("VaLUE: " + Krell::expressionToString(value));
    debugOutput("Before set: " + properties->get(name->value_symbol));
    // A missing value is treated like NIL, so both store "0" and not an empty text.
    properties->set(name->value_symbol, !value || value->nilp() ? "0" : atomText(value));
    debugOutput("After set: " + properties->get(name->value_symbol));
    return interpreter.makeBool(1);
}

} // namespace vt
