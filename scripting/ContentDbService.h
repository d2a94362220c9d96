#pragma once
// ContentDbService: the kernel's door to the content database (component
// schemas and entity templates). The database is made empty with the
// service and kept for the whole run; the loading screen fills it.

#include "content/ContentDb.h"
#include "framework/GameService.h"

namespace vt {

class ContentDbService : public GameService
{
    VT_CLASS(ContentDbService, GameService)
public:
    ContentDbService();

    [[nodiscard]] ContentDb* getContentDb() const { return _db.get(); }
    /// Nothing for ""; fails as the database does for a file it cannot read.
    void addComponentsFile(const std::string& path);
    /// Nothing for "".
    void addTemplateDirectory(const std::string& path);
    /// Null for a name the database does not hold.
    [[nodiscard]] Ref<EntityTemplate> getTemplate(const std::string& name) const;
    [[nodiscard]] Ref<ComponentTemplate>
    getTemplateComponent(const std::string& templateName, const std::string& componentName) const;
    /// "" when the template or its component is missing.
    [[nodiscard]] std::string getTemplateComponentFieldValue(const std::string& templateName,
                                                             const std::string& componentName,
                                                             const std::string& fieldName) const;
    /// Components files, then templates, then inheritance. Components files
    /// that give no schema at all fail it with "Refused the content data: no
    /// component schema": every template would be an empty shell.
    void loadContent();
    void reload() { loadContent(); }
    void _reload() { loadContent(); }

    Ref<ContentDb> _db;
};

} // namespace vt
