#include "framework/Problems.h"

#include "framework/Corvex_Debug.h"
#include "framework/VeltrumFramework.h"
#include "platform/System.h"

#include <cstdio>

namespace vt {

void reportProblem(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // The log passes its messages on to the platform's debug output itself.
    if (VeltrumFramework::getLog())
        VeltrumFramework::logMessage(line, Corvex_Debug::DEBUG_LEVEL_URGENT);
    else
        debugOutput(line);
}

} // namespace vt
