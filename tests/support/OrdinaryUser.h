#pragma once
// Running as a player does. CI runs the tests as root, for whom a file of
// mode 000 still reads; a child process that has become an ordinary user
// is refused such a file, as a player's game would be.

#include <string>

namespace kxtest {

/// When this process runs as root: hands the tree under `ownTree` to the
/// user "nobody" (its files keep their modes), then becomes that user for
/// good. As an ordinary user already it does nothing. False when a step
/// failed. For a child process (a death test's): there is no way back.
bool becomeOrdinaryUser(const std::string& ownTree);

} // namespace kxtest
