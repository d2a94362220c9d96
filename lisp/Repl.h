#pragma once
// Krell_REPL: the interactive read-eval-print loop on the text console.
//
// It reads a line, evaluates its first expression in the global environment
// and prints the result; the interpreter's syntax, argument, type and unbound
// symbol errors, a form stopped by a limit and any other failure of a form
// are reported in colour, after which the interpreter is reset and the next
// line starts afresh; the session's definitions stay. With the interpreter's
// default limits every form runs to its end; an embedder may set others
// through getLisp()->setLimits. The game never runs it.

#include "lisp/Krell.h"
#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <string>

namespace vt {

class Krell_REPL final : public Object
{
    VT_CLASS(Krell_REPL, Object)
public:
    /// Makes the interpreter and its global environment.
    Krell_REPL();

    /// Binds makeSymbol(name) to the atom in the interpreter's current environment.
    void addFunction(const std::string& name, Ref<Krell_Atom> value);
    [[nodiscard]] Krell* getLisp() const noexcept { return _lisp.get(); }
    [[nodiscard]] Krell_Environment* getEnvironment() const noexcept
    {
        return _lisp->getEnvironment();
    }

    /// Reads lines after the prompt "> " until "exit" (which ends the program
    /// with status 0) or the end of the input.
    void run();
    /// One line of the loop: its first expression evaluated and printed, or
    /// its error, of whatever kind, reported. A line without an expression
    /// prints nothing.
    void evaluateLine(const std::string& line);

private:
    Ref<Krell> _lisp;
    Ref<Krell_Environment> _global;
};

} // namespace vt
