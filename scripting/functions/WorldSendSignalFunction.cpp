#include "scripting/functions/WorldSendSignalFunction.h"

#include "content/ContentDb.h"
#include "content/EntityFactory.h"
#include "entities/ComponentTypeManager.h"
#include "entities/Entity.h"
#include "entities/EntityComponent.h"
#include "entities/EntitySystem.h"
#include "entities/World.h"
#include "framework/GameKernel.h"
#include "framework/ObjectBag.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/reflect/Class.h"
#include "scripting/functions/ScriptValues.h"
#include "scripting/functions/SignalArgs.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vt {

using namespace signal_args;

namespace {

struct FieldOf
{
    EntityComponent* component = nullptr;
    const Field* field = nullptr;
    std::string type; // the declared type's registry name: "Int", "Byte", ...
};

/// The component of that name on the entity and its field; Nulls when
/// either is missing.
FieldOf fieldOf(Entity* entity, const Krell_Atom* componentArg, const Krell_Atom* fieldArg)
{
    FieldOf f;
    if (!entity)
        return f;
    const Class* cls = ComponentTypeManager::_getTypeForMeta(
        toLower(ScriptEngineFunction::atomText(componentArg)));
    if (!cls)
        return f;
    f.component = entity->getComponent(ComponentTypeManager::getTypeFor(cls));
    if (!f.component || !f.component->getClass())
        return f;
    f.field = f.component->getClass()->findField(toLower(ScriptEngineFunction::atomText(fieldArg)));
    if (f.field && f.field->getType())
        f.type = f.field->getType()->getName();
    return f;
}

Ref<Krell_Atom> readField(Krell& interpreter, const FieldOf& f)
{
    if (f.type == "Int")
        return Krell::MakeInt(f.field->getInt(f.component));
    if (f.type == "String")
        return Krell::MakeString(f.field->getText(f.component));
    if (f.type == "Byte")
        return truth(interpreter, f.field->getInt(f.component) != 0);
    return Krell::MakeString(f.field->getText(f.component));
}

/// The field after an increase or decrease, read back by its type.
Ref<Krell_Atom> readBack(Krell& interpreter, const FieldOf& f)
{
    if (f.type == "Int" || f.type == "Float")
        return Krell::MakeInt(f.field->getInt(f.component));
    if (f.type == "Byte")
        return truth(interpreter, f.field->getInt(f.component) != 0);
    return Krell::MakeString(f.field->getText(f.component));
}

bool isWhole(const FieldOf& f)
{
    return f.type == "Int" || f.type == "Byte" || f.type == "Short" || f.type == "Long";
}

bool isNumberField(const FieldOf& f)
{
    return isWhole(f) || f.type == "Float" || f.type == "Double";
}

/// The range a script may give the field: the data's range for the
/// component's field where it has one (FieldLimits.h), 0 allowed (a script
/// runs a health or a count down); else what its type holds, a float
/// within the largest map.
script_values::Range rangeOf(const FieldOf& f, const Entity& entity)
{
    using namespace kestrix::limits;
    const std::string component = f.component->getClass()->getMetadata("name");
    const FieldLimit* found = nullptr;
    for (const FieldLimit& limit : fieldLimits())
        if (component == limit.component && f.field->getName() == limit.field &&
            (!limit.onlyWith || entity.getComponentByName(limit.onlyWith)))
            if (!found || limit.onlyWith)
                found = &limit;
    if (found)
        return {std::min(found->min, 0.0), found->max, found->kind == Kind::Whole};
    if (f.type == "Byte")
        return {0.0, 255.0, true};
    if (f.type == "Short")
        return {double(INT16_MIN), double(INT16_MAX), true};
    if (f.type == "Int")
        return {double(INT32_MIN), double(INT32_MAX), true};
    if (f.type == "Long") // short of 2^63, which an int64 does not hold
        return {-9.2e18, 9.2e18, true};
    return {-script_values::kMaxPixels, script_values::kMaxPixels};
}

/// The number a number field takes from a script's value: an INTEGER's
/// own, 0 for NIL, and a text's as the field's setter reads text (whole
/// types its leading integer, unwrapped; decimal types its leading
/// decimal). The check and the write both use it, so they cannot differ.
double numberFor(const FieldOf& f, const Krell_Atom* value)
{
    if (absent(value))
        return 0.0;
    if (value->atom_type == Krell_Atom::ATOM_TYPE_INTEGER)
        return double(value->value_number);
    return script_values::readNumber(ScriptEngineFunction::atomText(value), isWhole(f));
}

/// ":SET-COMPONENT-FIELD" of a number field: the problem with the number,
/// which leaves the field as it was, or "" once it is written.
std::string setNumberField(const FieldOf& f, const Entity& entity, const Krell_Atom* value)
{
    const std::string name = f.field->getName();
    script_values::Range range = rangeOf(f, entity);
    range.whole = isWhole(f); // a text is read as the write below reads it
    const double number = numberFor(f, value);
    const bool text = !absent(value) && value->atom_type != Krell_Atom::ATOM_TYPE_INTEGER;
    double unused = 0.0;
    const std::string problem =
        text
            ? script_values::textProblem(name, ScriptEngineFunction::atomText(value), range, unused)
            : script_values::rangeProblem(name, number, range);
    if (!problem.empty())
        return problem;
    if (!isWhole(f))
        f.field->setFloat(f.component, number);
    else if (!absent(value) && value->atom_type == Krell_Atom::ATOM_TYPE_INTEGER)
        f.field->setInt(f.component, value->value_number); // exact, past a double's 53 bits
    else
        f.field->setInt(f.component, int64_t(number));
    return "";
}

/// Adds the amount to (or takes it from) an Int, Byte or Float field;
/// other types are left as they are. The problem when the sum would leave
/// the field's range, which leaves the field as it was; "" otherwise.
std::string changeField(const FieldOf& f, const Entity& entity, bool increase,
                        const Krell_Atom* amountArg)
{
    const int64_t amount = (amountArg && amountArg->atom_type == Krell_Atom::ATOM_TYPE_INTEGER)
                               ? amountArg->value_number
                               : 0;
    const bool whole = f.type == "Int" || f.type == "Byte";
    if (!whole && f.type != "Float")
        return "";
    // Summed in a double, which no int64 amount overflows: a sum past the
    // range is refused rather than wrapped or made infinite.
    const double current = whole ? double(f.field->getInt(f.component))
                                 : double(float(f.field->getFloat(f.component)));
    const double sum = current + (increase ? 1.0 : -1.0) * double(amount);
    const std::string problem = script_values::rangeProblem(
        f.field->getName() + (increase ? " + " : " - ") + intToText(amount), sum,
        rangeOf(f, entity));
    if (!problem.empty())
        return problem;
    if (whole)
        f.field->setInt(f.component, int64_t(sum));
    else
        f.field->setFloat(f.component, double(float(sum)));
    return "";
}

} // namespace

void WorldSendSignalFunction::afterInit()
{
    GameKernel* kernel = getKernel();
    _entityService = GameKernel::serviceNamed<GameEntityService>(kernel, "GameEntityService");
    _contentService = GameKernel::serviceNamed<ContentDbService>(kernel, "ContentDbService");
}

Entity* WorldSendSignalFunction::getEntityByIdentifier(const Krell_Atom* atom) const
{
    if (!_entityService || !atom)
        return nullptr;
    if (atom->atom_type == Krell_Atom::ATOM_TYPE_STRING)
        return _entityService->getEntityByTag(atom->value_symbol);
    return _entityService->getEntityById(numberOf(atom));
}

Ref<Krell_Atom> WorldSendSignalFunction::call(Krell& interpreter, const Ref<Krell_Atom>& args)
{
    const std::string signal = signalOf(argAt(args.get(), 0));
    const Krell_Atom* a1 = argAt(args.get(), 1);
    const Krell_Atom* a2 = argAt(args.get(), 2);
    const Krell_Atom* a3 = argAt(args.get(), 3);
    const Krell_Atom* a4 = argAt(args.get(), 4);
    auto nil = [] { return Krell::makeNil(); };
    auto t = [&] { return truth(interpreter, true); };
    if (!_entityService)
        return nil();
    GameEntityService& world = *_entityService;

    if (signal == ":STOP" || signal == ":PAUSE" || signal == ":SUSPEND") {
        world.stop();
        return t();
    }
    if (signal == ":RESUME" || signal == ":START") {
        world.start();
        return t();
    }
    if (signal == ":STOP-SYSTEM" || signal == ":SUSPEND-SYSTEM" || signal == ":PAUSE-SYSTEM")
        return absent(a1) ? nil() : truth(interpreter, world.stopSystem(atomText(a1)));
    if (signal == ":START-SYSTEM" || signal == ":RESUME-SYSTEM" || signal == ":UNPAUSE-SYSTEM")
        return absent(a1) ? nil() : truth(interpreter, world.startSystem(atomText(a1)));
    if (signal == ":SYSTEM-STATUS") {
        EntitySystem* system = absent(a1) ? nullptr : world.getSystem(atomText(a1));
        if (!system)
            return nil();
        return interpreter.makeSymbol(system->isEnabled() ? ":RUNNING" : ":SUSPENDED");
    }
    if (signal == ":SPAWN-ENTITY") {
        // A full zone refuses the spawn (said once): NIL, as for nothing made.
        if (absent(a1)) {
            if (!EntityFactory::hasRoomFor("an empty entity (world:send-signal :spawn-entity)"))
                return nil();
            return Krell::MakeInt(world.createEntity()->getId());
        }
        const std::string name = atomText(a1);
        Ref<EntityTemplate> found = _contentService && _contentService->getContentDb()
                                        ? _contentService->getContentDb()->getObjectTemplate(name)
                                        : nullptr;
        if (!found)
            throw Exception("Unknown object template: " + name);
        Entity* spawned = EntityFactory::spawnObject(found.get(), "");
        if (!spawned)
            return nil();
        spawned->refresh();
        return Krell::MakeInt(spawned->getId());
    }
    if (signal == ":DELETE-ENTITY" || signal == ":DELETE-ENTITY-BY-TAG") {
        Entity* e = signal == ":DELETE-ENTITY" ? world.getEntityById(numberOf(a1))
                                               : world.getEntityByTag(atomText(a1));
        if (!e) {
            debugOutput("Can't delete entity ");
            return t();
        }
        debugOutput("Deleting " + e->getTag());
        world.getWorld()->deleteEntity(e);
        debugOutput("Deleted");
        return t();
    }
    if (signal == ":SET-ENTITY-TAG") {
        Entity* e = world.getEntityById(numberOf(a1));
        if (!e)
            return nil();
        debugOutput(std::to_string(numberOf(a1)) + " => " + atomText(a2));
        e->setTag(atomText(a2));
        return t();
    }
    if (signal == ":ADD-COMPONENT") {
        Entity* e = getEntityByIdentifier(a1);
        const Class* cls = ComponentTypeManager::_getTypeForMeta(toLower(atomText(a2)));
        Ref<EntityComponent> component = cls ? cast<EntityComponent>(cls->create()) : nullptr;
        if (!e || !component)
            return nil();
        e->addComponent(component);
        return t();
    }
    if (signal == ":REMOVE-COMPONENT") {
        Entity* e = getEntityByIdentifier(a1);
        const std::string name = toLower(atomText(a2));
        if (!e || name.empty())
            return nil();
        e->removeComponentByName(name);
        return t();
    }
    if (signal == ":GET-COMPONENT-FIELD") {
        FieldOf f = fieldOf(getEntityByIdentifier(a1), a2, a3);
        return f.field ? readField(interpreter, f) : nil();
    }
    if (signal == ":SET-COMPONENT-FIELD") {
        Entity* e = getEntityByIdentifier(a1);
        FieldOf f = fieldOf(e, a2, a3);
        if (!f.field)
            return nil();
        if (!isNumberField(f)) { // strings take the text; other types convert it
            f.field->setText(f.component, atomText(a4));
            return t();
        }
        const std::string problem = setNumberField(f, *e, a4);
        if (!problem.empty())
            return refuse("world:send-signal :SET-COMPONENT-FIELD", f.field->getName(), problem);
        return t();
    }
    if (signal == ":INCREASE-COMPONENT-FIELD" || signal == ":DECREASE-COMPONENT-FIELD") {
        Entity* e = getEntityByIdentifier(a1);
        FieldOf f = fieldOf(e, a2, a3);
        if (!f.field)
            return nil();
        const std::string problem = changeField(f, *e, signal == ":INCREASE-COMPONENT-FIELD", a4);
        if (!problem.empty())
            return refuse("world:send-signal " + signal, f.field->getName(), problem);
        return readBack(interpreter, f);
    }
    if (signal == ":GET-ENTITIES-WITH-COMPONENT") {
        const Class* cls = ComponentTypeManager::_getTypeForMeta(toLower(atomText(a1)));
        ObjectBag* holders =
            cls ? world.getEntitiesWithComponent(ComponentTypeManager::getTypeFor(cls)) : nullptr;
        Ref<Krell_Atom> ids = Krell::makeNil();
        for (int i = 0; holders && i < holders->getSize(); ++i)
            if (auto* e = dynamic_cast<Entity*>(holders->get(i)))
                ids = Krell::append(ids, Krell::MakeInt(e->getId()));
        return ids;
    }
    if (signal == ":GET-NEXT-FREE-INVENTORY-SLOT")
        return getEntityByIdentifier(a1) ? Krell::MakeInt(2) : nil();
    if (signal == ":MOVE-ENTITY-TO")
        return nil();
    throw Exception("Unknown signal: " + signal);
}

} // namespace vt
