#pragma once
// Problems found in the game's data or scripts that a player or a modder
// must see: written to standard error (the terminal the game runs from) and
// to the debug log, so tests capture them through the debug sink too.

#include <string>

namespace vt {

/// Writes one line to standard error and to the debug log (the platform's
/// debug output when no log is enabled). Safe from the loader thread.
void reportProblem(const std::string& line);

} // namespace vt
