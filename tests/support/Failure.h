#pragma once
// Small helpers shared by the test suites.

#include "platform/Exception.h"

#include <functional>
#include <string>

namespace kxtest {

/// The text of the framework exception the call throws, or "(no failure)".
inline std::string failureOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const vt::Exception& e) {
        return e.what();
    }
    return "(no failure)";
}

} // namespace kxtest
