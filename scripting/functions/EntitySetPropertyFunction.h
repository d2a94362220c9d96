#pragma once
// "entity-set-property" (entity tag, property name, value): stores the
// value's text as the property (NIL as "0").

#include "entities/ComponentType.h"
#include "scripting/GameEntityService.h"
#include "scripting/ScriptEngineFunction.h"

namespace vt {

class EntitySetPropertyFunction : public ScriptEngineFunction
{
    VT_CLASS(EntitySetPropertyFunction, ScriptEngineFunction)
public:
    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override;
    void afterInit() override;

    Ref<GameEntityService> _entityService;
    ComponentType* _propertiesLookup = nullptr;
};

} // namespace vt
