/*
 * Keeps an entry's plain fields and its named blocks in two separate maps, and turns the entry's
 * origin into text for messages.
 */
#include "gfx/resources/ResourceDefinition.h"

#include "platform/text/Text.h"

namespace vt {

void ResourceDefinition::addField(const std::string& name, const std::string& value)
{
    _details[name] = value;
}

std::string ResourceDefinition::getField(const std::string& name, const std::string& fallback) const
{
    auto it = _details.find(name);
    // The fallback stands in only for a missing field; a field stored with an empty value comes
    // back empty.
    return it == _details.end() ? fallback : it->second;
}

const ResourceDefinition::Fields* ResourceDefinition::getData(const std::string& name) const
{
    auto it = _data.find(name);
    return it == _data.end() ? nullptr : &it->second;
}

void ResourceDefinition::setSource(const std::string& file, int line)
{
    _sourceFile = file;
    _sourceLine = line;
}

std::string ResourceDefinition::describeSource() const
{
    if (_sourceFile.empty())
        return "";
    return "resource file " + _sourceFile +
           (_sourceLine > 0 ? ", line " + intToText(_sourceLine) : "");
}

std::vector<std::string> ResourceDefinition::getDataFields(const std::string&) const
{
    std::vector<std::string> names;
    for (const auto& [key, fields] : _data)
        names.push_back(key);
    return names;
}

} // namespace vt
