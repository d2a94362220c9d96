#pragma once
// ComponentField and ComponentSchema: what the components file says about
// one kind of component - its fields with type and default value, the
// components it requires and its internal fields (whose template values
// are whole groups rather than texts).

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <map>
#include <string>
#include <vector>

namespace vt {

class ComponentField : public Object
{
    VT_CLASS(ComponentField, Object)
public:
    static constexpr int PROTECTION_PRIVATE = 1;
    static constexpr int PROTECTION_PROTECTED = 2;
    static constexpr int PROTECTION_PUBLIC = 3;

    ComponentField* setName(const std::string& name);
    ComponentField* setDescription(const std::string& description);
    ComponentField* setDefaultValue(const std::string& value);
    ComponentField* setDataType(const std::string& type);
    /// "private", "protected" or "public" in any case; other texts change nothing.
    ComponentField* setProtectionLevel(const std::string& level);
    [[nodiscard]] const std::string& getType() const noexcept { return _dataType; }
    [[nodiscard]] const std::string& getName() const noexcept { return _name; }
    [[nodiscard]] const std::string& getDescription() const noexcept { return _description; }
    [[nodiscard]] const std::string& getDefaultValue() const noexcept { return _defaultValue; }

    std::string _name;
    std::string _description;
    std::string _defaultValue;
    int _protectionLevel = PROTECTION_PRIVATE;
    std::string _dataType;
};

class ComponentSchema : public Object
{
    VT_CLASS(ComponentSchema, Object)
public:
    static Ref<ComponentSchema> Create(const std::string& name, const std::string& description);

    /// True when a field was added under the name in lower case.
    [[nodiscard]] bool hasProperty(const std::string& name) const;
    /// Requirements compare without regard to case.
    [[nodiscard]] bool hasRequirement(const std::string& name) const;
    [[nodiscard]] const std::string& getName() const noexcept { return _name; }
    [[nodiscard]] const std::string& getDescription() const noexcept { return _description; }
    [[nodiscard]] int countFields() const noexcept { return int(_fieldsList.size()); }
    /// The field recorded under exactly this text (names are recorded in
    /// lower case); Null when none.
    [[nodiscard]] Ref<ComponentField> getField(const std::string& name) const;
    /// Every field in the order added.
    [[nodiscard]] const std::vector<Ref<ComponentField>>& getFields() const noexcept
    {
        return _fieldsList;
    }
    /// Fails with 'Field "<name>" not found' when getField finds none.
    [[nodiscard]] std::string getFieldType(const std::string& name) const;
    [[nodiscard]] const std::vector<std::string>& getInternals() const noexcept
    {
        return _internals;
    }
    /// Appends the field and records it under its name in lower case
    /// (replacing an earlier one there; both stay in the list). Null is ignored.
    void addField(const Ref<ComponentField>& field);
    /// Appends the name in lower case unless already required.
    void _addRequirement(const std::string& name);
    /// Appends the name as written (duplicates kept).
    void _addInternal(const std::string& name);
    /// Exact comparison.
    [[nodiscard]] bool _hasInternal(const std::string& name) const;
    [[nodiscard]] std::string _dump() const;

    std::string _name;
    std::string _description;
    std::string _sourceFile;
    int _isInternal = 0;
    std::vector<std::string> _requires;
    std::vector<std::string> _internals;
    std::map<std::string, Ref<ComponentField>> _fields;
    std::vector<Ref<ComponentField>> _fieldsList;
};

} // namespace vt
