#include "scripting/functions/MoveEntityFunction.h"

#include "components/CollidableBodyComponent.h"
#include "components/RenderBodyComponent.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "lisp/Krell.h"

namespace vt {

void MoveEntityFunction::afterInit()
{
    GameKernel* kernel = getKernel();
    _entityService = GameKernel::serviceNamed<GameEntityService>(kernel, "GameEntityService");
    _renderer = GameKernel::serviceNamed<SpriteRenderingService>(kernel, "SpriteRenderingService");
}

Ref<Krell_Atom> MoveEntityFunction::call(Krell& interpreter, const Ref<Krell_Atom>& args)
{
    const Krell_Atom* target = argAt(args.get(), 0);
    const Krell_Atom* dx = argAt(args.get(), 1);
    const Krell_Atom* dy = argAt(args.get(), 2);
    requireArgType("move-entity", "target", target, Krell_Atom::ATOM_TYPE_STRING);
    requireArgType("move-entity", "x", dx, Krell_Atom::ATOM_TYPE_INTEGER);
    requireArgType("move-entity", "y", dy, Krell_Atom::ATOM_TYPE_INTEGER);
    Entity* entity =
        _entityService ? _entityService->getEntityByTag(target->value_symbol) : nullptr;
    if (!entity)
        return Krell::makeNil();
    if (auto* body =
            dynamic_cast<kestrix::RenderBodyComponent*>(entity->getComponentByName("render_body")))
        body->move(float(dx->value_number), float(dy->value_number));
    if (auto* box = dynamic_cast<kestrix::CollidableBodyComponent*>(
            entity->getComponentByName("collidable_body"))) {
        box->x_pos += float(dx->value_number);
        box->y_pos += float(dy->value_number);
    }
    return interpreter.makeBool(1);
}

} // namespace vt
