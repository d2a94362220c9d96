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
#include "scripting/functions/SignalArgs.h"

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
        if (absent(a1))
            return Krell::MakeInt(world.createEntity()->getId());
        const std::string name = atomText(a1);
        Ref<EntityTemplate> found = _contentService && _contentService->getContentDb()
                                        ? _contentService->getContentDb()->getObjectTemplate(name)
                                        : nullptr;
        if (!found)
            throw Exception("Unknown object template: " + name);
        Entity* spawned = EntityFactory::spawnObject(found.get(), "");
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
        FieldOf f = fieldOf(getEntityByIdentifier(a1), a2, a3);
        if (!f.field)
            return nil();
        if (f.type == "Int" || f.type == "Byte")
            f.field->setInt(f.component, a4 && a4->atom_type == Krell_Atom::ATOM_TYPE_INTEGER
                                             ? a4->value_number
                                             : 0);
        else // strings take the text; other types convert it
            f.field->setText(f.component, atomText(a4));
        return t();
    }
    if (signal == ":INCREASE-COMPONENT-FIELD" || signal == ":DECREASE-COMPONENT-FIELD") {
        FieldOf f = fieldOf(getEntityByIdentifier(a1), a2, a3);
        if (!f.field)
            return nil();
        const int64_t amount =
            (a4 && a4->atom_type == Krell_Atom::ATOM_TYPE_INTEGER) ? a4->value_number : 0;
        const int64_t sign = signal == ":INCREASE-COMPONENT-FIELD" ? 1 : -1;
        if (f.type == "Int" || f.type == "Byte")
            f.field->setInt(f.component,
                            int64_t(int32_t(f.field->getInt(f.component) + sign * amount)));
        else if (f.type == "Float")
            f.field->setFloat(f.component,
                              double(float(f.field->getFloat(f.component)) + float(sign * amount)));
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
