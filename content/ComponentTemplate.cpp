/*
 * Keeps a component's values by field name and fills the gaps from another template or from the
 * schema's defaults. Both fills skip names already set, so the source copied first wins. Apart
 * from Copy, which takes over the whole map, writes go through _setFieldValueObject, which also
 * keeps the count.
 */
#include "content/ComponentTemplate.h"

#include "platform/text/Text.h"

namespace vt {

Ref<ComponentTemplate> ComponentTemplate::Create(const Ref<ComponentSchema>& schema)
{
    Ref<ComponentTemplate> t(new ComponentTemplate());
    t->_schema = schema;
    return t;
}

Ref<ComponentTemplate> ComponentTemplate::CreateFromSchema(const Ref<ComponentSchema>& schema)
{
    Ref<ComponentTemplate> t = Create(schema);
    // With a null schema this returns at once and the template stays empty.
    t->CopyFromSchema(schema.get());
    return t;
}

std::string ComponentTemplate::getSchemaName() const
{
    return _schema ? _schema->getName() : std::string();
}

std::string ComponentTemplate::getSchemaIdentifier() const
{
    return toLower(getSchemaName());
}

Ref<Object> ComponentTemplate::getRawField(const std::string& name) const
{
    auto it = _fieldValues.find(name);
    return it == _fieldValues.end() ? nullptr : it->second;
}

std::string ComponentTemplate::getFieldValue(const std::string& name) const
{
    Ref<Object> value = getRawField(name);
    // A group held for an internal field reads as "" here; getRawField still returns it.
    return dynamic_cast<StringObject*>(value.get()) ? textOf(value) : std::string();
}

bool ComponentTemplate::isFieldSet(const std::string& name) const
{
    return _fieldValues.count(name) != 0;
}

int ComponentTemplate::CopyFromTemplate(const ComponentTemplate* other)
{
    if (!other || other->countFields() == 0)
        return 0;
    for (const auto& [name, value] : other->_fieldValues) {
        // With speed=5 here and speed=3, size=2 in the other, the result is speed=5, size=2.
        if (!isFieldSet(name))
            _setFieldValueObject(name, value);
    }
    return 0;
}

int ComponentTemplate::CopyFromSchema(const ComponentSchema* schema)
{
    if (!schema || schema->countFields() == 0)
        return 0;
    for (const Ref<ComponentField>& field : schema->getFields()) {
        // The name is used as written in the schema, not in lower case, so a value stored under
        // another casing does not count as set.
        if (!isFieldSet(field->getName()))
            _setFieldValue(field->getName(), field->getDefaultValue());
    }
    return 1;
}

Ref<ComponentTemplate> ComponentTemplate::Copy() const
{
    Ref<ComponentTemplate> t = Create(_schema);
    // Setting a value in the copy leaves the original's entry alone, but a change inside a shared
    // value object shows in both.
    t->_fieldValues = _fieldValues;
    t->_fieldCount = _fieldCount;
    return t;
}

void ComponentTemplate::_setFieldValue(const std::string& name, const std::string& value)
{
    _setFieldValueObject(name, box(value));
}

void ComponentTemplate::_setFieldValueObject(const std::string& name, const Ref<Object>& value)
{
    ++_fieldCount;
    _fieldValues[name] = value;
}

std::string ComponentTemplate::_dump() const
{
    std::string text = "ComponentTemplate[" + getSchemaName() + "] {\n";
    for (const auto& entry : _fieldValues)
        text += "\t" + entry.first + " => " + getFieldValue(entry.first) + "\n";
    return text + "}";
}

} // namespace vt
