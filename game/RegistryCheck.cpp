/*
 * Looks up by name what class metadata and the script-function table spell as text, and collects
 * one line for each name that leads to nothing suitable. checkRegistry hands the registered
 * classes to checkClasses, which sends entity systems through checkSystem and each class through
 * checkImplements. Both append to the same list, so problems come out in the order of the classes
 * given. Problems are returned rather than thrown, and an empty list means that no check objected.
 */
#include "game/RegistryCheck.h"

#include "entities/EntityComponent.h"
#include "entities/EntitySystem.h"
#include "platform/reflect/Registry.h"
#include "platform/text/Text.h"
#include "scripting/ScriptEngineFunction.h"
#include "scripting/ScriptEngineService.h"

namespace kestrix {

using namespace vt;

namespace {

bool isComponentClass(const std::string& name)
{
    // False both for a name that is not registered and for a registered class of another kind.
    const Class* cls = Class::forName(name);
    return cls && cls->extends(EntityComponent::staticClass());
}

void checkSystem(const Class* cls, std::vector<std::string>& problems)
{
    // "A, B" splits into "A" and " B", so each part is trimmed before the lookup; blank parts are
    // passed over.
    for (const std::string& part : split(cls->getMetadata("component_types"), ",")) {
        std::string name = trim(part);
        if (!name.empty() && !isComponentClass(name))
            problems.push_back(cls->getName() +
                               ": component_types names no component class: " + name);
    }
    // Goes up the superclasses to reach inherited fields. The message names cls, the system being
    // checked, even where an ancestor declares the field.
    for (const Class* c = cls; c; c = c->getSuperClass())
        for (const Field* field : c->getFields()) {
            std::string name = field->getMetadata("component_type");
            if (!name.empty() && !isComponentClass(name))
                problems.push_back(cls->getName() + "." + field->getName() +
                                   ": component_type names no component class: " + name);
        }
}

void checkImplements(const Class* cls, std::vector<std::string>& problems)
{
    std::string text = cls->getMetadata("implements");
    if (text.empty())
        return;
    // Unlike in checkSystem, a blank word is not passed over here; only wholly empty metadata is,
    // by the return above.
    for (const std::string& part : split(text, ",")) {
        std::string word = trim(part);
        if (word != "update" && word != "render")
            problems.push_back(cls->getName() +
                               ": implements names neither update nor render: " + word);
    }
}

} // namespace

std::vector<std::string> checkClasses(const std::vector<const Class*>& classes)
{
    std::vector<std::string> problems;
    for (const Class* cls : classes) {
        if (cls->extends(EntitySystem::staticClass()))
            checkSystem(cls, problems);
        checkImplements(cls, problems);
    }
    return problems;
}

std::vector<std::string> checkRegistry()
{
    return checkClasses(TypeRegistry::instance().all());
}

std::vector<std::string> unboundScriptFunctions()
{
    std::vector<std::string> missing;
    for (const ScriptEngineService::FunctionEntry& entry : ScriptEngineService::scriptFunctions()) {
        const Class* cls = Class::forName(entry.className);
        // A registered class that is not a ScriptEngineFunction counts as missing too.
        if (!cls || !cls->extends(ScriptEngineFunction::staticClass()))
            missing.emplace_back(entry.className);
    }
    return missing;
}

} // namespace kestrix
