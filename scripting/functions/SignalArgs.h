#pragma once
// What the signal functions share: reading a signal's text and an
// argument's number, and the atoms they answer with.

#include "lisp/Atom.h"
#include "lisp/Krell.h"
#include "platform/text/Text.h"
#include "scripting/ScriptEngineFunction.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace vt::signal_args {

/// The signal's text in upper case (":STOP"), "" for a missing argument.
inline std::string signalOf(const Krell_Atom* atom)
{
    return toUpper(ScriptEngineFunction::atomText(atom));
}

/// An INTEGER argument's value as a 32-bit number, clamped to that range
/// (so a huge id or cell stays one that is not there, instead of wrapping
/// onto one that is); 0 otherwise.
inline int32_t numberOf(const Krell_Atom* atom)
{
    if (!atom || atom->atom_type != Krell_Atom::ATOM_TYPE_INTEGER)
        return 0;
    return int32_t(std::clamp<int64_t>(atom->value_number, INT32_MIN, INT32_MAX));
}

/// Missing or NIL.
inline bool absent(const Krell_Atom* atom)
{
    return !atom || atom->nilp();
}

inline Ref<Krell_Atom> truth(Krell& interpreter, bool flag)
{
    return interpreter.makeBool(flag ? 1 : 0);
}

} // namespace vt::signal_args
