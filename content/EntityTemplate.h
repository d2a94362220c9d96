#pragma once
// EntityTemplate: a named blueprint for an entity - description, the name
// of the template it specializes, a category and one ComponentTemplate per
// component, in the order the entity factory creates them.

#include "content/ComponentTemplate.h"

namespace vt {

class EntityTemplate : public Object
{
    VT_CLASS(EntityTemplate, Object)
public:
    static Ref<EntityTemplate> Create(const std::string& name, const std::string& description,
                                      const std::string& inherits);

    /// Same texts and tags, and a clone of every component template, so
    /// changing the clone's values leaves this template as it is.
    [[nodiscard]] Ref<EntityTemplate> clone() const;
    [[nodiscard]] const std::string& getName() const noexcept { return _name; }
    /// The name in lower case.
    [[nodiscard]] std::string getIdentifier() const;
    [[nodiscard]] const std::string& getDescription() const noexcept { return _description; }
    /// The name of the template this one specializes; "" for a root template.
    [[nodiscard]] const std::string& getParentTemplate() const noexcept { return _inherits; }
    [[nodiscard]] const std::string& getCategory() const noexcept { return _category; }
    /// The parent name equals `name` without regard to case (a root
    /// template inherits "").
    [[nodiscard]] bool inherits(const std::string& name) const;
    EntityTemplate* setCategory(const std::string& category);
    [[nodiscard]] bool hasComponentTemplate(const std::string& name) const;
    [[nodiscard]] int countComponents() const noexcept
    {
        return int(_componentTemplatesList.size());
    }
    [[nodiscard]] const std::vector<Ref<ComponentTemplate>>& getComponentTemplates() const noexcept
    {
        return _componentTemplatesList;
    }
    /// By schema name without regard to case; Null for "" or none.
    [[nodiscard]] Ref<ComponentTemplate> getComponentTemplate(const std::string& name) const;
    /// The value of 'component.field'; fails with 'Could not find
    /// ComponentTemplate "<component>"' when the component is missing.
    [[nodiscard]] std::string getTemplateString(const std::string& path) const;
    /// Records it under its schema identifier (replacing) and appends it.
    void addComponentTemplate(const Ref<ComponentTemplate>& component);
    /// The template as text; written to `fileName` (replaced) unless "".
    std::string _dump(const std::string& fileName) const;

    /// Where the template was read: the file (or URL) and the line its group
    /// begins on; "" and 0 where it was not read from a file or the reader
    /// does not know.
    [[nodiscard]] const std::string& getSourceFile() const noexcept { return _sourceFile; }
    [[nodiscard]] int getSourceLine() const noexcept { return _sourceLine; }
    EntityTemplate* setSource(const std::string& file, int line);
    /// "file F, line L", "file F" without a line, or "" without a file: for
    /// messages that say where bad data stands.
    [[nodiscard]] std::string describeSource() const;

    std::string _name;
    std::string _description;
    std::string _inherits;
    std::string _category;
    std::vector<std::string> _tags;
    std::map<std::string, Ref<ComponentTemplate>> _componentTemplates;
    std::vector<Ref<ComponentTemplate>> _componentTemplatesList;
    std::string _sourceFile;
    int _sourceLine = 0;
};

} // namespace vt
