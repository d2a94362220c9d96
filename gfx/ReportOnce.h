#pragma once
// ReportOnce: a problem that would be met again and again (a sprite that
// draws nothing every frame, a level loaded on every visit) is written the
// first time only, so that the lines a player or modder reads are the ones
// that are new.

#include <string>

namespace vt {

/// reportProblem of the line unless this process has written the same line
/// through here before; true when it wrote. Safe from any thread.
bool reportProblemOnce(const std::string& line);

} // namespace vt
