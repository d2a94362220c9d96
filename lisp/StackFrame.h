#pragma once
// Krell_StackFrame: one frame of the evaluator's explicit stack.
//
// A frame collects what a pending form needs while its parts are evaluated
// one step at a time. Frames live in their interpreter's frame array and the
// evaluated arguments of a call on its value stack, so a call makes neither a
// heap frame nor a list of its arguments; nothing outside the interpreter
// holds a frame. Null stands for NIL in every atom field.

#include "lisp/Atom.h"
#include "lisp/Environment.h"
#include "platform/Object.h"

#include <cstdint>

namespace vt {

struct Krell_StackFrame
{
    /// What the frame waits for.
    enum Kind : uint8_t
    {
        CALL,   ///< the operator's value, then the arguments' values
        DEFINE, ///< the value of (define name value)
        IF,     ///< the condition of an IF; _tail holds the two branches
        WHEN,   ///< the condition of a WHEN; _tail holds the body
        UNLESS, ///< the condition of an UNLESS; _tail holds the body
        BODY    ///< a running PROGN body
    };

    /// Environment current when the frame was pushed; the call's own once the
    /// parameters are bound.
    Ref<Krell_Environment> _environment;
    /// CALL: NIL until the operator's value arrives (a NIL operator waits for
    /// the next value), then that value; for a macro expansion, the macro run
    /// as a closure.
    Ref<Krell_Atom> _op;
    /// Keeps alive the cells _tail and _body walk through (the form).
    Ref<Krell_Atom> _hold;
    /// DEFINE: the name; macro expansion: the unevaluated argument expressions.
    Ref<Krell_Atom> _datum;
    /// Expressions not yet evaluated: remaining arguments, IF branches, the
    /// body of WHEN and UNLESS.
    Krell_Atom* _tail = nullptr;
    /// Remaining body forms of a running closure or PROGN; Null before binding.
    Krell_Atom* _body = nullptr;
    /// Index in the value stack of the first evaluated argument.
    uint32_t _argBase = 0;
    Kind _kind = CALL;
};

} // namespace vt
