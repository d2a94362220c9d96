#pragma once
// "world:send-signal" (signal, arguments...): the entity world from
// scripts: the entity service and its systems, spawning and deleting
// entities, tags, components and their fields.

#include "scripting/ContentDbService.h"
#include "scripting/GameEntityService.h"
#include "scripting/ScriptEngineFunction.h"

namespace vt {

class Entity;

class WorldSendSignalFunction : public ScriptEngineFunction
{
    VT_CLASS(WorldSendSignalFunction, ScriptEngineFunction)
public:
    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override;
    void afterInit() override;
    /// A STRING names a tag; any other atom is an entity id.
    [[nodiscard]] virtual Entity* getEntityByIdentifier(const Krell_Atom* atom) const;

    Ref<GameEntityService> _entityService;
    Ref<ContentDbService> _contentService;
};

} // namespace vt
