#pragma once
// Function objects the interpreter calls: Krell_Callable, the base of every
// built-in and of the game's script functions, and Krell_Builtin, a callable
// around a plain handler function.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

namespace vt {

class Krell;
class Krell_Atom;

class Krell_Callable : public Object
{
    VT_CLASS(Krell_Callable, Object)
public:
    /// Array form of a built-in: `argc` evaluated arguments, the first
    /// min(argc, kMaxArgs) of them in `argv`; `list` is the argument list when
    /// the caller has one, else Null (then argc <= kMaxArgs). Such a handler
    /// must not run Lisp code: the evaluator passes it borrowed atoms.
    using ArrayHandler = Ref<Krell_Atom> (*)(Krell& interpreter, Krell_Atom* const* argv, int argc,
                                             const Krell_Atom* list);
    static constexpr int kMaxArgs = 8;

    /// Runs the function. `args` is the list of evaluated arguments in call
    /// order (NIL for none). The result becomes the value of the call; a Null
    /// result counts as NIL. Exceptions pass out of the evaluation step.
    virtual Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) = 0;

    /// The array form, when the callable has one; the evaluator then calls it
    /// without making the argument list.
    [[nodiscard]] ArrayHandler arrayHandler() const noexcept { return _arrayHandler; }
    /// Set on the built-in APPLY only: the evaluator runs the applied closure's
    /// body on its own stack, in steps, instead of calling the function.
    [[nodiscard]] bool runsOnEvaluatorStack() const noexcept { return _runsOnEvaluatorStack; }
    void markRunsOnEvaluatorStack() noexcept { _runsOnEvaluatorStack = true; }

protected:
    ArrayHandler _arrayHandler = nullptr;
    bool _runsOnEvaluatorStack = false;
};

class Krell_Builtin final : public Krell_Callable
{
    VT_CLASS(Krell_Builtin, Krell_Callable)
public:
    using Handler = Ref<Krell_Atom> (*)(Krell& interpreter, const Ref<Krell_Atom>& args);

    Krell_Builtin() = default;
    explicit Krell_Builtin(Handler handler) : _handler(handler) {}
    explicit Krell_Builtin(ArrayHandler handler) { _arrayHandler = handler; }

    /// Invokes the handler with the same arguments; a missing handler gives Null.
    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override;

private:
    Handler _handler = nullptr;
};

} // namespace vt
