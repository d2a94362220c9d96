#include "scripting/ScriptOrigin.h"

#include "framework/Problems.h"

#include <vector>

namespace vt {

namespace {

std::vector<ScriptOrigin>& scopes()
{
    static std::vector<ScriptOrigin> stack;
    return stack;
}

} // namespace

std::string ScriptOrigin::describe() const
{
    if (source.empty())
        return what;
    return what.empty() ? source : what + " (" + source + ")";
}

const ScriptOrigin& ScriptOrigin::current()
{
    static const ScriptOrigin none;
    return scopes().empty() ? none : scopes().back();
}

ScriptOrigin::Scope::Scope(ScriptOrigin origin)
{
    scopes().push_back(std::move(origin));
}

ScriptOrigin::Scope::~Scope()
{
    scopes().pop_back();
}

void reportSkippedScript(const ScriptOrigin& origin, const std::string& detail,
                         const std::string& error)
{
    std::string place = origin.source;
    if (!detail.empty())
        place += (place.empty() ? "" : "; ") + detail;
    const std::string what = origin.what.empty() ? std::string("a script") : origin.what;
    reportProblem("Skipped " + what + (place.empty() ? "" : " (" + place + ")") + ":");
    reportProblem(error);
}

} // namespace vt
