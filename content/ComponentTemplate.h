#pragma once
// ComponentTemplate: the field values of one component inside an entity
// template - texts, or for internal fields the whole VaskGroup - bound to
// the component's schema.

#include "content/ComponentSchema.h"

namespace vt {

class ComponentTemplate : public Object
{
    VT_CLASS(ComponentTemplate, Object)
public:
    /// An empty template bound to the schema (Null allowed).
    static Ref<ComponentTemplate> Create(const Ref<ComponentSchema>& schema);
    /// Create, then CopyFromSchema.
    static Ref<ComponentTemplate> CreateFromSchema(const Ref<ComponentSchema>& schema);

    /// The schema's name as written; "" without a schema.
    [[nodiscard]] std::string getSchemaName() const;
    /// getSchemaName in lower case.
    [[nodiscard]] std::string getSchemaIdentifier() const;
    [[nodiscard]] const Ref<ComponentSchema>& getSchema() const noexcept { return _schema; }
    /// The stored value (text or object); Null when none.
    [[nodiscard]] Ref<Object> getRawField(const std::string& name) const;
    /// The stored value when it is a text; "" otherwise.
    [[nodiscard]] std::string getFieldValue(const std::string& name) const;
    [[nodiscard]] bool isFieldSet(const std::string& name) const;
    /// How many values were stored (a replaced one counts again).
    [[nodiscard]] int countFields() const noexcept { return _fieldCount; }
    /// Takes, for every name set in `other` and not here (in name order),
    /// the other's value itself - internal groups are shared. Answers 0.
    int CopyFromTemplate(const ComponentTemplate* other);
    /// Sets every field of the schema not set here to its default value.
    /// Answers 0 (nothing done) for a Null schema or one without fields, else 1.
    int CopyFromSchema(const ComponentSchema* schema);
    [[nodiscard]] Ref<ComponentTemplate> clone() const { return Copy(); }
    /// Same schema, a new map of the same values, same count.
    [[nodiscard]] Ref<ComponentTemplate> Copy() const;
    void _setFieldValue(const std::string& name, const std::string& value);
    void _setFieldValueObject(const std::string& name, const Ref<Object>& value);
    [[nodiscard]] std::string _dump() const;

    std::map<std::string, Ref<Object>> _fieldValues;
    int _fieldCount = 0;
    Ref<ComponentSchema> _schema;
};

} // namespace vt
