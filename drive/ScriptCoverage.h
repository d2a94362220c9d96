#pragma once
// Which of the script functions and event handlers defined in data/ ran
// while a game was played. The definitions are read from the sources: the
// "(define (name ...) ...)" forms of the scripts under data/script_db, and
// every "(add-event-listener who 'event 'body)" there and in the entity
// scripts of the content database's templates. An observer bound in the
// game's interpreter is put first in each function's body and first in each
// handler's work, inside its "when" when it has one: a handler that looked
// at an event meant for another entity and let it go has not run.
//
// Nothing in the game is changed for it: the observer is laid over the
// closures and handler bodies the game has made, from outside, once a
// frame (watch), and over each handler as it is registered (an entity's
// script may register one and fire its event at once), through an
// add-event-listener of its own that hands every call on to the game's.
// The coverage must outlive the game it watches.

#include "drive/SteeredGame.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vt {
class Krell;
class Krell_Atom;
class ScriptWrapper;
} // namespace vt

namespace kxdrive {

class ScriptCoverage
{
public:
    /// Reads the definitions of the scripts in that folder (the game's
    /// data/script_db).
    explicit ScriptCoverage(const std::string& scriptFolder);

    /// Lays the observer over what the game bound or registered since the
    /// last call; the entity scripts' handlers are read from the content
    /// database once it holds templates. Call it every frame, before the
    /// frame runs.
    void watch(SteeredGame& game);

    /// What watch does for the handlers registered so far.
    void wrapHandlers(SteeredGame& game, vt::Krell& lisp);

    /// Every definition that never ran, with where it is defined; empty when
    /// all ran.
    [[nodiscard]] std::vector<std::string> neverRan() const;
    [[nodiscard]] size_t functionCount() const;
    [[nodiscard]] size_t handlerCount() const;

    struct Definition
    {
        bool function; // else a handler
        std::string where;
        bool ran = false;
    };
    /// By key: a function's name, or a handler's event and printed body.
    using Definitions = std::map<std::string, Definition>;

private:
    void readScript(const std::string& text, const std::string& where);
    void readTemplates(const vt::ContentDb& db);
    void collect(vt::Krell_Atom* form, const std::string& where, bool topLevel);
    /// The definition's number for the observer's calls, made on first use.
    int idOf(const std::string& key);
    void bindObserver(vt::Krell& lisp, SteeredGame& game);
    void wrapFunctions(vt::Krell& lisp);
    void wrapHandler(vt::Krell& lisp, vt::ScriptWrapper& handler);

    std::shared_ptr<Definitions> _definitions = std::make_shared<Definitions>();
    /// The observer's calls name definitions by number.
    std::shared_ptr<std::vector<std::string>> _keys = std::make_shared<std::vector<std::string>>();
    bool _templatesRead = false;
    vt::Krell* _boundIn = nullptr;
    /// The closures and handler bodies already observed, held so that their
    /// addresses are never reused.
    std::set<const vt::Krell_Atom*> _observed;
    std::vector<vt::Ref<vt::Krell_Atom>> _held;
};

} // namespace kxdrive
