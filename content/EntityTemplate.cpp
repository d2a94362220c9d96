/*
 * Keeps the components of an entity blueprint in two structures fed by one adder: a list holding
 * them in the order added, repeats included, and a map that finds the latest for each schema
 * identifier. Copying and dumping walk the list, while lookups by name and by "component.field"
 * path go through the map. Both hold the same shared object, so an edit to a component found
 * through the map shows in the list too.
 */
#include "content/EntityTemplate.h"

#include "platform/Exception.h"
#include "platform/stream/Stream.h"
#include "platform/text/Text.h"

namespace vt {

Ref<EntityTemplate> EntityTemplate::Create(const std::string& name, const std::string& description,
                                           const std::string& inherits)
{
    Ref<EntityTemplate> t(new EntityTemplate());
    t->_name = name;
    t->_description = description;
    t->_inherits = inherits;
    return t;
}

Ref<EntityTemplate> EntityTemplate::clone() const
{
    Ref<EntityTemplate> copy = Create(_name, _description, _inherits);
    copy->_category = _category;
    copy->_tags = _tags;
    copy->_sourceFile = _sourceFile;
    copy->_sourceLine = _sourceLine;
    // Adding in list order makes the copy's map settle on the last component of a repeated schema,
    // as the adder did for this template.
    for (const Ref<ComponentTemplate>& component : _componentTemplatesList)
        copy->addComponentTemplate(component->clone());
    return copy;
}

EntityTemplate* EntityTemplate::setSource(const std::string& file, int line)
{
    _sourceFile = file;
    _sourceLine = line;
    return this;
}

std::string EntityTemplate::describeSource() const
{
    if (_sourceFile.empty())
        return "";
    return _sourceLine > 0 ? "file " + _sourceFile + ", line " + intToText(_sourceLine)
                           : "file " + _sourceFile;
}

std::string EntityTemplate::getIdentifier() const
{
    return toLower(_name);
}

bool EntityTemplate::inherits(const std::string& name) const
{
    return equalsIgnoreCase(_inherits, name);
}

EntityTemplate* EntityTemplate::setCategory(const std::string& category)
{
    _category = category;
    return this;
}

bool EntityTemplate::hasComponentTemplate(const std::string& name) const
{
    return getComponentTemplate(name) != nullptr;
}

Ref<ComponentTemplate> EntityTemplate::getComponentTemplate(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    // Keys are stored just as getSchemaIdentifier() gives them, so this lookup relies on that
    // identifier being lower case.
    auto it = _componentTemplates.find(toLower(name));
    return it == _componentTemplates.end() ? nullptr : it->second;
}

std::string EntityTemplate::getTemplateString(const std::string& path) const
{
    size_t dot = path.find('.');
    // For "health.max" the dot is at 6, giving component "health" and field "max"; any later dot
    // stays in the field part. Without a dot the component is empty, so the lookup finds nothing
    // and the throw comes before dot + 1 could wrap to 0 below.
    std::string component = dot == std::string::npos ? std::string() : path.substr(0, dot);
    Ref<ComponentTemplate> t = getComponentTemplate(component);
    if (!t)
        throw Exception("Could not find ComponentTemplate \"" + component + "\"");
    return t->getFieldValue(path.substr(dot + 1));
}

void EntityTemplate::addComponentTemplate(const Ref<ComponentTemplate>& component)
{
    if (!component)
        return;
    _componentTemplates[component->getSchemaIdentifier()] = component;
    _componentTemplatesList.push_back(component);
}

std::string EntityTemplate::_dump(const std::string& fileName) const
{
    std::string text = "EntityTemplate[" + _name + "] {\n";
    text += "\tdoc\t= " + _description + "\n";
    for (const Ref<ComponentTemplate>& component : _componentTemplatesList) {
        text += "\t[" + component->getSchemaName() + "] { \n";
        for (const auto& entry : component->_fieldValues)
            text +=
                "\t\t" + entry.first + "\t\t\t = " + component->getFieldValue(entry.first) + "\n";
        text += "\t}\n";
    }
    text += "}";
    if (!fileName.empty()) {
        // When the file cannot be opened, writing is passed over and the caller still gets the
        // text.
        if (Ref<Stream> out = writeStream(fileName)) {
            out->writeString(text);
            out->close();
        }
    }
    return text;
}

} // namespace vt
