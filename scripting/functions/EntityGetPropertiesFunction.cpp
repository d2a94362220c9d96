/*
 * Looks up an entity by its tag and returns its properties component as a list a script can walk,
 * or NIL when no such component is found.
 */
#include "scripting/functions/EntityGetPropertiesFunction.h"

#include "entities/ComponentTypeManager.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "lisp/Krell.h"
#include "scripting/functions/TaggedProperties.h"

namespace vt {

void EntityGetPropertiesFunction::afterInit()
{
    _entityService = GameKernel::serviceNamed<GameEntityService>(getKernel(), "GameEntityService");
    // Looked up once here and reused by each call().
    _propertiesLookup = ComponentTypeManager::getTypeForMetaName("properties");
}

Ref<Krell_Atom> EntityGetPropertiesFunction::call(Krell& interpreter, const Ref<Krell_Atom>& args)
{
    const Krell_Atom* tag = argAt(args.get(), 0);
    // Has to stay ahead of the lookup, which reads tag->value_symbol.
    requireArgType("entity-get-properties", "entity", tag, Krell_Atom::ATOM_TYPE_STRING);
    auto* properties = taggedProperties(_entityService.get(), _propertiesLookup, tag->value_symbol);
    if (!properties)
        return Krell::makeNil();
    return convertTMapToAssocList(interpreter, properties->_properties);
}

} // namespace vt
