#pragma once
// ScriptOrigin: what a running script is and where its text stands, for the
// lines that report its failures and the values it gives the game.
//
// Whoever runs a script (the engine loading a file or stepping a process,
// the entity script systems, a handler on the event service) holds a
// ScriptOrigin::Scope while it runs, so a script function deep inside can
// name the script that called it. Main thread only; scopes nest.
//
// An entity's script is placed by the template of the content database
// whose text it is (entityScriptOrigin).

#include <string>

namespace vt {

class ContentDb;
class Entity;
class GameKernel;

struct ScriptOrigin
{
    /// What runs: "the script of entity \"sign_1\"", "the script handler of
    /// event KX_STUCK", "the top-level form".
    std::string what;
    /// Where its text stands: "template \"sign_base\", file F, line 46" or
    /// "file F, line 87, column 1"; "" where nothing is known.
    std::string source;
    /// Whose problems are said once: the entity or the script file.
    std::string owner;

    /// "what (source)", or `what` alone without a source; "" for an origin
    /// that names nothing.
    [[nodiscard]] std::string describe() const;
    [[nodiscard]] bool empty() const noexcept { return what.empty() && source.empty(); }

    /// The origin of the innermost script running on the main thread; an
    /// empty one outside every scope.
    [[nodiscard]] static const ScriptOrigin& current();

    /// Makes an origin current for its lifetime.
    class Scope
    {
    public:
        explicit Scope(ScriptOrigin origin);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};

/// Writes the two lines of a script skipped after a failure: "Skipped " +
/// what it was and where its text stands (and `detail`, say the process)
/// + ":", then the failure's own text.
void reportSkippedScript(const ScriptOrigin& origin, const std::string& detail,
                         const std::string& error);

/// "template \"sign_base\", file F, line 46": the template that defines the
/// script text (the first in the database's order whose parent does not
/// pass the same text down to it); "" when no template holds the text (a
/// script given at run time) or there is no database.
[[nodiscard]] std::string scriptSource(const ContentDb* db, const std::string& script);

/// The origin of an entity's own script: what = "the script of entity
/// \"tag\"", source = scriptSource, owner = the entity.
[[nodiscard]] ScriptOrigin entityScriptOrigin(const Entity& entity, const std::string& script,
                                              const ContentDb* db);

/// The content database of the kernel's "ContentDbService"; Null without one.
[[nodiscard]] ContentDb* contentDbOf(const GameKernel* kernel);

} // namespace vt
