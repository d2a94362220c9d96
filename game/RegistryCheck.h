#pragma once
// A self-check of the wiring by strings: the class metadata and tables that
// name classes by text, which a typo would break silently at run time.

#include <string>
#include <vector>

namespace vt {
class Class;
}

namespace kestrix {

/// Problems of these classes, one line each naming the class and the word:
/// a `component_types` entry or `component_type` field naming no component
/// class, an `implements` word other than "update" or "render".
std::vector<std::string> checkClasses(const std::vector<const vt::Class*>& classes);
/// checkClasses over every registered class.
std::vector<std::string> checkRegistry();
/// The class names of the script-function table that name no registered
/// script function, in table order.
std::vector<std::string> unboundScriptFunctions();

} // namespace kestrix
