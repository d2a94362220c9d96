/*
 * Keeps text properties in a map whose keys are upper-cased on both writing and reading, so
 * "Speed" and "SPEED" are one entry. intializeFromTemplate goes through set, so names from a
 * template get the same treatment.
 */
#include "components/PropertiesComponent.h"

#include "content/ComponentTemplate.h"
#include "platform/System.h"
#include "platform/text/Text.h"

namespace kestrix {

void PropertiesComponent::set(const std::string& name, const std::string& value)
{
    _properties[vt::toUpper(name)] = value;
}

std::string PropertiesComponent::get(const std::string& name) const
{
    auto it = _properties.find(vt::toUpper(name));
    // A property stored as "" and a missing one look the same to the caller.
    return it == _properties.end() ? std::string() : it->second;
}

void PropertiesComponent::intializeFromTemplate(vt::ComponentTemplate* componentTemplate)
{
    if (!componentTemplate)
        return;
    for (const auto& entry : componentTemplate->_fieldValues) {
        std::string value = componentTemplate->getFieldValue(entry.first);
        vt::debugOutput("SETTING: " + entry.first + " => " + value);
        set(entry.first, value);
    }
}

} // namespace kestrix
