#include "scripting/functions/EntitySetPropertyFunction.h"

#include "entities/ComponentTypeManager.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "game/components/PropertiesComponent.h"
#include "lisp/Krell.h"
#include "platform/System.h"

namespace vt {

void EntitySetPropertyFunction::afterInit()
{
    _entityService =
        getKernel()
            ? dynamic_cast<GameEntityService*>(getKernel()->getServiceByName("GameEntityService"))
            : nullptr;
    _propertiesLookup = ComponentTypeManager::getTypeForMetaName("properties");
}

Ref<Krell_Atom> EntitySetPropertyFunction::call(Krell& interpreter, const Ref<Krell_Atom>& args)
{
    const Krell_Atom* tag = argAt(args.get(), 0);
    const Krell_Atom* name = argAt(args.get(), 1);
    const Krell_Atom* value = argAt(args.get(), 2);
    requireArgType("entity-set-property", "entity", tag, Krell_Atom::ATOM_TYPE_STRING);
    requireArgType("entity-set-property", "property-name", name, Krell_Atom::ATOM_TYPE_STRING);
    Entity* entity = _entityService ? _entityService->getEntityByTag(tag->value_symbol) : nullptr;
    auto* properties =
        entity && _propertiesLookup
            ? dynamic_cast<kestrix::PropertiesComponent*>(entity->getComponent(_propertiesLookup))
            : nullptr;
    if (!properties)
        return Krell::makeNil();
    debugOutput("VaLUE: " + Krell::expressionToString(value));
    debugOutput("Before set: " + properties->get(name->value_symbol));
    properties->set(name->value_symbol, !value || value->nilp() ? "0" : atomText(value));
    debugOutput("After set: " + properties->get(name->value_symbol));
    return interpreter.makeBool(1);
}

} // namespace vt
