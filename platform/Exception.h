#pragma once
// The framework's one exception type. Its text is exactly the message the
// system documents; callers and tests compare what() verbatim.

#include <stdexcept>
#include <string>

namespace vt {

class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

} // namespace vt
