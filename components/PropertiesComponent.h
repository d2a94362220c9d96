#pragma once
// PropertiesComponent: free-form text properties, names without regard to case.

#include "entities/EntityComponent.h"

#include <cstdint>
#include <map>
#include <string>

namespace vt {
class ComponentTemplate;
}

namespace kestrix {

class PropertiesComponent : public vt::EntityComponent
{
    VT_CLASS(PropertiesComponent, vt::EntityComponent)
public:
    /// Stores the value under the upper-case name, replacing an earlier one.
    void set(const std::string& name, const std::string& value);
    /// The value under the upper-case name; "" when none.
    [[nodiscard]] std::string get(const std::string& name) const;
    /// Takes every field value of the template, in key order, each with the
    /// debug line "SETTING: name => value" (the factory calls it by name).
    void intializeFromTemplate(vt::ComponentTemplate* componentTemplate);

    // A container: a plain member, not a registered field.
    std::map<std::string, std::string> _properties;
};

} // namespace kestrix
