#pragma once
// Vask readers of the content database: components files
// ("[t:component]" groups), template files ("[t:template]") and
// entity-instance files ("[t:entity]"). Both read files whose extension
// is exactly "vask".

#include "content/ContentDbSerializer.h"

namespace vt {

class VaskGroup;

class VaskContentDbSerializer : public ContentDbSerializer
{
    VT_CLASS(VaskContentDbSerializer, ContentDbSerializer)
public:
    bool CanLoad(const std::string& fileName) override;
    /// Builds and registers one template per "[t:template]" group in file
    /// order; a group without a name is skipped, and a document that ends
    /// inside a group is said, both naming the file and line. Fails with
    /// "Attempted to load an invalid database" for a Null database and
    /// "Couldn't load <source>" when nothing can be read.
    int Load(ContentDb* db, const Ref<Object>& source) override;
    /// One clone of its "specializes" template per "[t:entity]" group, named
    /// by the group, with the group's component values applied. Fails with
    /// "Cannot create an entity without a valid parent type" or "Could not
    /// spawn entity from undefined template: <name>", after a line naming
    /// the file, line and entity (and a template file given up on).
    std::vector<Ref<EntityTemplate>> loadEntities(ContentDb* db,
                                                  const Ref<Object>& source) override;
    /// Fails with "Not yet implemented!".
    void Save(ContentDb* db, const std::string& target) override;

    /// Stores the fields of `group` in `component` (an array field as ""),
    /// and every child group named by one of the schema's internals whole.
    static void applyComponentGroup(ComponentTemplate& component, const VaskGroup& group);
    /// The clone of `parent` that an instance group makes: named by the
    /// group, its component values laid over the template's. Groups and
    /// fields naming nothing are said when `sayUnknownNames`, else skipped
    /// silently (a check reading a file its own load will report on).
    static Ref<EntityTemplate> layInstance(ContentDb& db, const EntityTemplate& parent,
                                           const VaskGroup& group, const std::string& sourceName,
                                           bool sayUnknownNames);
};

class VaskComponentSchemaSerializer : public ComponentSchemaSerializer
{
    VT_CLASS(VaskComponentSchemaSerializer, ComponentSchemaSerializer)
public:
    bool canLoad(const std::string& fileName) override;
    /// nullopt for a name without "::" that names no file; otherwise the
    /// schemas of its "[t:component]" groups (none when it cannot be read).
    std::optional<std::vector<Ref<ComponentSchema>>>
    loadComponentSchema(const std::string& fileName) override;
};

} // namespace vt
