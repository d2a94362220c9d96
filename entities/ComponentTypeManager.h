#pragma once
// ComponentTypeManager: the process-wide registry of component types.
//
// Two maps, filled on first use and never emptied: class -> ComponentType
// (any class gets a type on request), and the text of a component class's
// "name" metadata -> class. The name map is built once, on the first lookup
// by name, from the classes that derive directly from EntityComponent, so
// every component class must be registered before the first such lookup.

#include "entities/ComponentType.h"

#include <string>
#include <string_view>

namespace vt {

class ComponentTypeManager : public Object
{
    VT_CLASS(ComponentTypeManager, Object)
public:
    /// The type of the class, made (next id and bit) on first request. Fails
    /// with "Cannot get ComponentType for Null TTypeId" for a Null class.
    static ComponentType* getTypeFor(const Class* cls);
    /// The type of the class of that name (any letter case); a name that
    /// names no class fails as getTypeFor(Null) does.
    static ComponentType* getTypeForName(std::string_view className);
    /// The type of the component class whose "name" metadata is exactly the
    /// name ("render_body"); an unknown name fails as getTypeFor(Null) does.
    static ComponentType* getTypeForMetaName(std::string_view componentName);
    static int64_t getBit(const Class* cls);
    static int32_t getId(const Class* cls);

    /// The class whose "name" metadata equals the name (case counts), or Null
    /// with the debug line "Could not find TTypeId for <name>". The first call
    /// builds the name map and fails with "Type <class> is missing "name"
    /// metadata" at a direct subclass of EntityComponent without one; the map
    /// then stays as far as it got and is not built again.
    static const Class* _getTypeForMeta(std::string_view componentName);
};

} // namespace vt
