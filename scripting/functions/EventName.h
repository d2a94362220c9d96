#pragma once
// Event names from script atoms: the text with every ":" dropped and every
// "-" made "_", so :player-died and player-died both name PLAYER_DIED.

#include "scripting/ScriptEngineFunction.h"

#include <string>

namespace vt {

inline std::string eventNameOf(const Krell_Atom* atom)
{
    std::string name;
    for (char c : ScriptEngineFunction::atomText(atom))
        if (c != ':')
            name += c == '-' ? '_' : c;
    return name;
}

} // namespace vt
