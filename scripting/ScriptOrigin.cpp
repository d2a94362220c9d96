/*
 * Keeps a stack of the scripts now running and turns the innermost one into text for problem
 * reports. A Scope pushes an origin when a script starts and pops it when it ends, while current()
 * reads the top. For an entity, scriptSource finds the template that defines its script text, and
 * entityScriptOrigin joins that place to the entity's tag.
 */
#include "scripting/ScriptOrigin.h"

#include "content/ContentDb.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "framework/Problems.h"
#include "scripting/ContentDbService.h"

#include <vector>

namespace vt {

namespace {

std::vector<ScriptOrigin>& scopes()
{
    // Built on the first call, so the order in which statics are initialised does not matter.
    static std::vector<ScriptOrigin> stack;
    return stack;
}

/// The scriptable component's "script" value as the template holds it:
/// inheritance hands a child the parent's own value object.
Ref<Object> scriptValueOf(const EntityTemplate& t)
{
    Ref<ComponentTemplate> component = t.getComponentTemplate("scriptable");
    return component ? component->getRawField("script") : nullptr;
}

} // namespace

std::string ScriptOrigin::describe() const
{
    // With both parts empty this returns the empty `what`, so an origin that names nothing gives
    // "".
    if (source.empty())
        return what;
    return what.empty() ? source : what + " (" + source + ")";
}

const ScriptOrigin& ScriptOrigin::current()
{
    static const ScriptOrigin none;
    // The reference points into the stack, so it holds only until a scope opens or closes; copy
    // the origin to keep it longer.
    return scopes().empty() ? none : scopes().back();
}

ScriptOrigin::Scope::Scope(ScriptOrigin origin)
{
    scopes().push_back(std::move(origin));
}

ScriptOrigin::Scope::~Scope()
{
    // Removes the top entry whatever it is, so scopes must end in the reverse order of their
    // creation, as local variables do.
    scopes().pop_back();
}

void reportSkippedScript(const ScriptOrigin& origin, const std::string& detail,
                         const std::string& error)
{
    std::string place = origin.source;
    // Source "file F" and detail "process 3" give "file F; process 3"; with only one of them there
    // is no separator.
    if (!detail.empty())
        place += (place.empty() ? "" : "; ") + detail;
    const std::string what = origin.what.empty() ? std::string("a script") : origin.what;
    reportProblem("Skipped " + what + (place.empty() ? "" : " (" + place + ")") + ":");
    reportProblem(error);
}

std::string scriptSource(const ContentDb* db, const std::string& script)
{
    if (!db || script.empty())
        return "";
    for (const Ref<EntityTemplate>& t : db->getTemplatesWithComponent("scriptable")) {
        Ref<ComponentTemplate> component = t->getComponentTemplate("scriptable");
        if (!component || component->getFieldValue("script") != script)
            continue;
        // Up the parents while they hand down this very value.
        const Ref<Object> value = component->getRawField("script");
        Ref<EntityTemplate> definer = t;
        // (A chain of parents that loops stops the game when it is loaded.)
        for (;;) {
            // Texts are compared to find the first template, but value objects to climb from it: a
            // child that repeats its parent's text in a value of its own counts as the definer.
            Ref<EntityTemplate> parent = db->getObjectTemplate(definer->getParentTemplate());
            if (!parent || parent == definer || scriptValueOf(*parent) != value)
                break;
            definer = parent;
        }
        const std::string where = definer->describeSource();
        return "template \"" + definer->getName() + "\"" + (where.empty() ? "" : ", " + where);
    }
    return "";
}

ScriptOrigin entityScriptOrigin(const Entity& entity, const std::string& script,
                                const ContentDb* db)
{
    const std::string who = "entity \"" + entity.getTag() + "\"";
    return {"the script of " + who, scriptSource(db, script), who};
}

ContentDb* contentDbOf(const GameKernel* kernel)
{
    auto* service = GameKernel::serviceNamed<ContentDbService>(kernel, "ContentDbService");
    return service ? service->getContentDb() : nullptr;
}

} // namespace vt
