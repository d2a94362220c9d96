#include "scripting/functions/MoveEntityFunction.h"

#include "components/CollidableBodyComponent.h"
#include "components/RenderBodyComponent.h"
#include "components/ZoneComponent.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "framework/ObjectBag.h"
#include "lisp/Krell.h"
#include "platform/text/Text.h"
#include "scripting/functions/ScriptValues.h"

#include <tuple>
#include <utility>

namespace vt {

void MoveEntityFunction::afterInit()
{
    GameKernel* kernel = getKernel();
    _entityService = GameKernel::serviceNamed<GameEntityService>(kernel, "GameEntityService");
    _renderer = GameKernel::serviceNamed<SpriteRenderingService>(kernel, "SpriteRenderingService");
}

namespace {

using script_values::kMaxPixels;

/// The problem with a move from (x, y) by (dx, dy), "" when there is none.
std::string moveProblem(const std::string& tag, double x, double y, int64_t dx, int64_t dy)
{
    for (const auto& [axis, to, by] :
         {std::tuple{"x", x + double(dx), dx}, std::tuple{"y", y + double(dy), dy}}) {
        if (!(to >= -kMaxPixels && to <= kMaxPixels)) // a NaN already there fails too
            return std::string("d") + axis + " = " + intToText(by) + " would put entity \"" + tag +
                   "\" at " + axis + " = " + script_values::shown(to) + ", out of range (" +
                   script_values::shown(-kMaxPixels) + " to " + script_values::shown(kMaxPixels) +
                   ")";
    }
    return "";
}

/// Whether (x, y) lies in one of the level's zones; true when there are
/// none to look at (no level is being played).
bool inSomeZone(GameEntityService& entities, float x, float y)
{
    ObjectBag* zones = entities.getEntitiesWithComponentName("zone");
    bool any = false;
    for (int i = 0; zones && i < zones->getSize(); ++i) {
        auto* entity = zones->getAs<Entity>(i);
        auto* zone = entity ? entity->getComponent<kestrix::ZoneComponent>() : nullptr;
        if (!zone)
            continue;
        any = true;
        if (x >= float(zone->x_pos) && x < float(zone->x_pos) + float(zone->width) &&
            y >= float(zone->y_pos) && y < float(zone->y_pos) + float(zone->height))
            return true;
    }
    return !any;
}

} // namespace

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
    auto* body =
        dynamic_cast<kestrix::RenderBodyComponent*>(entity->getComponentByName("render_body"));
    auto* box = dynamic_cast<kestrix::CollidableBodyComponent*>(
        entity->getComponentByName("collidable_body"));
    // Both bodies stay where a float and the map's probes hold them; a move
    // past that (or from a position that is not a number) moves neither.
    const std::string tag = target->value_symbol;
    for (const auto& [x, y] : {std::pair{body ? body->x_pos : 0.0f, body ? body->y_pos : 0.0f},
                               std::pair{box ? box->x_pos : 0.0f, box ? box->y_pos : 0.0f}}) {
        const std::string problem = moveProblem(tag, x, y, dx->value_number, dy->value_number);
        if (!problem.empty())
            return refuse("move-entity", "position", problem);
    }
    if (body)
        body->move(float(dx->value_number), float(dy->value_number));
    if (box) {
        box->x_pos += float(dx->value_number);
        box->y_pos += float(dy->value_number);
    }
    // The move is made: a script may mean it. But a player outside every
    // zone is off what any camera shows, and lost to the game.
    if (body && tag == "player" && !inSomeZone(*_entityService, body->x_pos, body->y_pos))
        sayOnce("move-entity", "lost player",
                "dx = " + intToText(dx->value_number) + ", dy = " + intToText(dy->value_number) +
                    " puts entity \"player\" at (" + script_values::shown(body->x_pos) + ", " +
                    script_values::shown(body->y_pos) +
                    "), outside every zone of the level, where no camera shows it");
    return interpreter.makeBool(1);
}

} // namespace vt
