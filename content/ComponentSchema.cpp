/*
 * Describes one kind of component. Each field is held twice, in a list that keeps the order and in
 * a map keyed by the lower-case name, and both point to the same object. The key is taken when the
 * field is added, so its name must be set before that; a later rename does not move the entry. The
 * field setters return the field itself so that calls can be chained.
 */
#include "content/ComponentSchema.h"

#include "platform/Exception.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace vt {

ComponentField* ComponentField::setName(const std::string& name)
{
    _name = name;
    return this;
}

ComponentField* ComponentField::setDescription(const std::string& description)
{
    _description = description;
    return this;
}

ComponentField* ComponentField::setDefaultValue(const std::string& value)
{
    _defaultValue = value;
    return this;
}

ComponentField* ComponentField::setDataType(const std::string& type)
{
    _dataType = type;
    return this;
}

ComponentField* ComponentField::setProtectionLevel(const std::string& level)
{
    std::string upper = toUpper(level);
    if (upper == "PRIVATE")
        _protectionLevel = PROTECTION_PRIVATE;
    else if (upper == "PROTECTED")
        _protectionLevel = PROTECTION_PROTECTED;
    else if (upper == "PUBLIC")
        _protectionLevel = PROTECTION_PUBLIC;
    return this;
}

Ref<ComponentSchema> ComponentSchema::Create(const std::string& name,
                                             const std::string& description)
{
    Ref<ComponentSchema> schema(new ComponentSchema());
    schema->_name = name;
    schema->_description = description;
    return schema;
}

bool ComponentSchema::hasProperty(const std::string& name) const
{
    return _fields.count(toLower(name)) != 0;
}

bool ComponentSchema::hasRequirement(const std::string& name) const
{
    return std::any_of(_requires.begin(), _requires.end(),
                       [&](const std::string& r) { return equalsIgnoreCase(r, name); });
}

Ref<ComponentField> ComponentSchema::getField(const std::string& name) const
{
    // The text is not folded here, unlike in hasProperty: after adding "Speed", getField("speed")
    // finds it and getField("Speed") gives null, though hasProperty answers true for both.
    auto it = _fields.find(name);
    return it == _fields.end() ? nullptr : it->second;
}

std::string ComponentSchema::getFieldType(const std::string& name) const
{
    Ref<ComponentField> field = getField(name);
    if (!field)
        throw Exception("Field \"" + name + "\" not found");
    return field->getType();
}

void ComponentSchema::addField(const Ref<ComponentField>& field)
{
    if (!field)
        return;
    // Two fields whose names differ only in case make two list entries but one map entry, so
    // countFields can exceed the number of names.
    _fieldsList.push_back(field);
    _fields[toLower(field->getName())] = field;
}

void ComponentSchema::_addRequirement(const std::string& name)
{
    if (!hasRequirement(name))
        _requires.push_back(toLower(name));
}

void ComponentSchema::_addInternal(const std::string& name)
{
    _internals.push_back(name);
}

bool ComponentSchema::_hasInternal(const std::string& name) const
{
    return std::find(_internals.begin(), _internals.end(), name) != _internals.end();
}

std::string ComponentSchema::_dump() const
{
    std::string text = "Internals { ";
    // The last name gets a comma too, and fields and requirements are left out of the text.
    for (const std::string& name : _internals)
        text += "\t" + name + ", ";
    return text + "}";
}

} // namespace vt
