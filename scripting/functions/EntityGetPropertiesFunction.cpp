#include "scripting/functions/EntityGetPropertiesFunction.h"

#include "entities/ComponentTypeManager.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "game/components/PropertiesComponent.h"
#include "lisp/Krell.h"

namespace vt {

void EntityGetPropertiesFunction::afterInit()
{
    _entityService =
        getKernel()
            ? dynamic_cast<GameEntityService*>(getKernel()->getServiceByName("GameEntityService"))
            : nullptr;
    _propertiesLookup = ComponentTypeManager::getTypeForMetaName("properties");
}

Ref<Krell_Atom> EntityGetPropertiesFunction::call(Krell& interpreter, const Ref<Krell_Atom>& args)
{
    const Krell_Atom* tag = argAt(args.get(), 0);
    requireArgType("entity-get-properties", "entity", tag, Krell_Atom::ATOM_TYPE_STRING);
    Entity* entity = _entityService ? _entityService->getEntityByTag(tag->value_symbol) : nullptr;
    auto* properties =
        entity && _propertiesLookup
            ? dynamic_cast<kestrix::PropertiesComponent*>(entity->getComponent(_propertiesLookup))
            : nullptr;
    if (!properties)
        return Krell::makeNil();
    return convertTMapToAssocList(interpreter, properties->_properties);
}

} // namespace vt
