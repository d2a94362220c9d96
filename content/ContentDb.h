#pragma once
// ContentDb: the component schemas and entity templates of the game, by
// name without regard to case, and the files they are read from.
//
// Templates inherit from the template their "specializes" names:
// buildTemplates fills every root template's components with its schemas'
// defaults, then every child template with its parent's values and
// components, top down. Building only fills what is not set, so it may run
// again (it does after every entity-instance file). A parent chain that
// loops back on itself, or holds more than kMaxInheritanceDepth templates,
// fails the build.
//
// Filled on the loader thread and used on the main thread only after the
// loader has finished; no lock is taken.

#include "content/ComponentSchema.h"
#include "content/EntityTemplate.h"

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace vt {

class VaskFile;

class ContentDb : public Object
{
    VT_CLASS(ContentDb, Object)
public:
    static Ref<ContentDb> Create();

    /// The most templates a chain of parents may hold, the root included.
    /// The game's templates go three deep; a chain thousands long is a
    /// generator's mistake, refused naming the file instead of being built.
    static constexpr int kMaxInheritanceDepth = 4096;

    /// Adds a path to read templates from: a directory, a file of
    /// templates, a ZIP archive or a "zip::" URL (an archive and a prefix
    /// of the entries to read).
    ContentDb* addTemplateDirectory(const std::string& path);
    ContentDb* addTemplateArchive(const std::string& path);
    /// The value of 'template.component.field'; fails with "Could not find
    /// ObjectTemplate: <template>" for an unknown template.
    [[nodiscard]] std::string getTemplateString(const std::string& path) const;
    [[nodiscard]] int countObjectTemplates() const noexcept
    {
        return int(_objectTemplateList.size());
    }
    [[nodiscard]] Ref<ComponentSchema> getComponentSchema(const std::string& name) const;
    /// Null for "" or an unknown name.
    [[nodiscard]] Ref<EntityTemplate> getObjectTemplate(const std::string& name) const;
    /// The template names in registration order.
    [[nodiscard]] std::vector<std::string> getObjectTemplateList() const;
    [[nodiscard]] const std::vector<Ref<ComponentSchema>>& getComponentSchemaList() const noexcept
    {
        return _componentSchemaList;
    }
    [[nodiscard]] std::vector<Ref<EntityTemplate>>
    getTemplatesWithComponent(const std::string& name) const;

    /// Resolves inheritance from the root templates down, in time linear in
    /// the number of templates. Fails with "Template '<name>' inherits from
    /// itself" when a parent chain loops, and with "Template '<name>'
    /// inherits through more than 4096 templates" past
    /// kMaxInheritanceDepth, after a line naming the template's file.
    void buildTemplates();
    /// Builds the templates inheriting `parentName` ("" for the roots),
    /// then their children.
    void buildChildTemplates(const std::string& parentName);
    /// The same walk over a shrinking snapshot of the template list.
    void LEGACY_buildChildTemplates(const std::string& parentName);
    /// Each component receives its schema's defaults for unset fields.
    void buildTemplateFromSchema(EntityTemplate* t);
    /// Takes the parent's category when it has none, fills its components
    /// from the parent's and appends copies of the ones it lacks.
    void buildTemplateFromParent(EntityTemplate* t, const EntityTemplate* parent);
    /// Records it by its name in lower case (replacing) and appends it to
    /// the list. Null is ignored (0); else 1.
    int registerGameObjectTemplate(const Ref<EntityTemplate>& t);
    int registerComponentSchema(const Ref<ComponentSchema>& schema);
    /// Fails with "Whoops!".
    int registerComponentTemplate(const Ref<ComponentTemplate>& component);
    /// Fails with "Attempted to add invalid file '<path>'" unless the path
    /// holds "::" or names a file that can be read (not missing, a regular
    /// file, open to this user, not empty); a line before says which.
    void addComponentsFile(const std::string& path);
    /// Reads every template path in the order added.
    void loadTemplates();
    /// Reads every file of the folder and its subfolders, depth first in
    /// name order, each folder once however links lead there: a link back
    /// into a folder being read, or to one read anyway, is said (naming
    /// it) and not followed; a link to a folder nothing else reads is.
    void _loadTemplatesFromDirectory(const std::string& directory);
    void _loadTemplateFromFile(const std::string& path);
    void _loadTemplateFromArchive(const std::string& path);
    /// Reads every components file; fails with "Could not find
    /// ComponentSerializer from '<path>'" when no reader takes one.
    void loadComponentsFiles();
    void autobuildComponentSchemas() {}
    void _addComponentSchema(const Ref<ComponentSchema>& schema);
    [[nodiscard]] int _countComponents() const noexcept { return int(_componentSchemaList.size()); }
    /// Writes "<name>_dump.txt" for every template.
    void _dumpAll(int flag) const;
    /// Records that a template file ("" for one given as text) ended inside
    /// the group begun at that line, so that the templates it held are
    /// missing: a later failure over a missing template can say so.
    void noteGivenUpGroup(const std::string& file, int line);
    [[nodiscard]] const std::vector<std::pair<std::string, int>>& getGivenUpGroups() const noexcept
    {
        return _givenUpGroups;
    }
    /// Records that a template file was skipped whole, and why ("it is
    /// empty"), for the same later failures.
    void noteSkippedFile(const std::string& file, const std::string& why);
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>&
    getSkippedFiles() const noexcept
    {
        return _skippedFiles;
    }
    /// How an entities file ended inside a group when it was read: that
    /// group's line, and the file's length in lines and bytes.
    struct CutShort
    {
        int groupLine = 0;
        int lines = 0;
        int64_t bytes = 0;
    };
    /// Records how the entities file just read ended: inside a group, or
    /// whole (what was recorded of it before is forgotten).
    void noteEntitiesFileRead(const std::string& file, const VaskFile& document);
    /// Where the entities file ended inside a group when it was last read;
    /// Null when it read whole or was never read.
    [[nodiscard]] const CutShort* entitiesFileCutShort(const std::string& file) const;
    /// True the first time it is given this line: a zone's entities file is
    /// read again on every visit, and what is wrong in it is said once.
    bool firstMention(const std::string& line);

    std::map<std::string, Ref<EntityTemplate>> _objectTemplates;
    std::map<std::string, Ref<ComponentSchema>> _componentSchemas;
    std::vector<Ref<EntityTemplate>> _objectTemplateList;
    std::vector<Ref<ComponentSchema>> _componentSchemaList;
    std::vector<std::string> _componentFiles;
    std::vector<std::string> _templateDirectories;

private:
    std::vector<std::pair<std::string, int>> _givenUpGroups;
    std::vector<std::pair<std::string, std::string>> _skippedFiles;
    std::set<std::string> _mentioned;
    std::map<std::string, CutShort> _cutShortEntities;

    void
    buildChildren(const std::string& rootName,
                  const std::unordered_map<std::string, std::vector<EntityTemplate*>>& children,
                  std::unordered_set<std::string>& chain);
    void checkInheritance() const;
    struct TemplateWalk;
    [[nodiscard]] static std::string whyNotWalked(const std::string& path, const std::string& real,
                                                  const TemplateWalk& walk);
    void walkTemplateDirectory(const std::string& directory, TemplateWalk& walk);
};

} // namespace vt
