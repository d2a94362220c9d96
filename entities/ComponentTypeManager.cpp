/*
 * Hands out one ComponentType per class, keyed by the Class pointer. Lookups by class name or
 * metadata name first resolve to a class and then end in getTypeFor, which makes a missing type on
 * the spot. A name that resolves to nothing reaches it as Null, and the exception is raised there.
 */
#include "entities/ComponentTypeManager.h"

#include "platform/Exception.h"
#include "platform/System.h"

#include <map>
#include <memory>
#include <unordered_map>

namespace vt {

namespace {

std::unordered_map<const Class*, Ref<ComponentType>>& typeRegistry()
{
    // The Ref held here keeps a type alive, so the raw pointers handed out stay valid.
    static std::unordered_map<const Class*, Ref<ComponentType>> registry;
    return registry;
}

// Absent until the first lookup by name.
std::unique_ptr<std::map<std::string, const Class*, std::less<>>>& nameRegistry()
{
    static std::unique_ptr<std::map<std::string, const Class*, std::less<>>> registry;
    return registry;
}

void buildNameRegistry()
{
    auto& registry = nameRegistry();
    registry = std::make_unique<std::map<std::string, const Class*, std::less<>>>();
    // Without the base class the empty map stays installed, and later name lookups find nothing.
    const Class* base = Class::forName("EntityComponent");
    if (!base)
        return;
    for (const Class* cls : base->getSubclasses()) {
        // When two classes share a name, the later one in getSubclasses order replaces the
        // earlier.
        std::string name = cls->getMetadata("name");
        if (name.empty())
            throw Exception("Type " + cls->getName() + " is missing \"name\" metadata");
        (*registry)[name] = cls;
    }
}

} // namespace

ComponentType* ComponentTypeManager::getTypeFor(const Class* cls)
{
    if (!cls)
        throw Exception("Cannot get ComponentType for Null TTypeId");
    auto& registry = typeRegistry();
    auto it = registry.find(cls);
    if (it != registry.end())
        return it->second.get();
    // If the constructor throws because the bits have run out, emplace is not reached and the
    // class gets no entry.
    Ref<ComponentType> type = make<ComponentType>();
    registry.emplace(cls, type);
    return type.get();
}

ComponentType* ComponentTypeManager::getTypeForName(std::string_view className)
{
    return getTypeFor(Class::forName(className));
}

ComponentType* ComponentTypeManager::getTypeForMetaName(std::string_view componentName)
{
    return getTypeFor(_getTypeForMeta(componentName));
}

int64_t ComponentTypeManager::getBit(const Class* cls)
{
    return getTypeFor(cls)->getBit();
}

int32_t ComponentTypeManager::getId(const Class* cls)
{
    return getTypeFor(cls)->getId();
}

const Class* ComponentTypeManager::_getTypeForMeta(std::string_view componentName)
{
    if (!nameRegistry())
        buildNameRegistry();
    auto& registry = *nameRegistry();
    auto it = registry.find(componentName);
    if (it == registry.end()) {
        debugOutput("Could not find TTypeId for " + std::string(componentName));
        return nullptr;
    }
    return it->second;
}

} // namespace vt
