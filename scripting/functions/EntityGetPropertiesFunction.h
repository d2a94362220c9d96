#pragma once
// "entity-get-properties" (entity tag): the entity's free-form properties
// as an association list of strings in key order.

#include "entities/ComponentType.h"
#include "scripting/GameEntityService.h"
#include "scripting/ScriptEngineFunction.h"

namespace vt {

class EntityGetPropertiesFunction : public ScriptEngineFunction
{
    VT_CLASS(EntityGetPropertiesFunction, ScriptEngineFunction)
public:
    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override;
    void afterInit() override;

    Ref<GameEntityService> _entityService;
    ComponentType* _propertiesLookup = nullptr;
};

} // namespace vt
