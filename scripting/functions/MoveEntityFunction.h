#pragma once
// "move-entity" (target tag, dx, dy): moves both bodies of the tagged entity.

#include "entities/ComponentType.h"
#include "gfx/SpriteRenderingService.h"
#include "scripting/GameEntityService.h"
#include "scripting/ScriptEngineFunction.h"

namespace vt {

class MoveEntityFunction : public ScriptEngineFunction
{
    VT_CLASS(MoveEntityFunction, ScriptEngineFunction)
public:
    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override;
    void afterInit() override;

    Ref<GameEntityService> _entityService;
    Ref<SpriteRenderingService> _renderer;
    ComponentType* _bodyLookup = nullptr;    // not used
    ComponentType* _coolideLookup = nullptr; // not used
};

} // namespace vt
