#pragma once
// Matching names against wildcard patterns ("*", "?", "\" escapes).

#include <string_view>

namespace vt {

/// "?" and "*" stop at "/".
constexpr int WILDCARD_PATHNAME = 1;
/// "?" does not match a "." directly after a "/".
constexpr int WILDCARD_PERIOD = 2;
/// "\" is an ordinary character.
constexpr int WILDCARD_NOESCAPE = 4;

/// True when the whole text matches the pattern; characters compare exactly.
/// Two empty texts match, exactly one empty does not, and a text used up
/// while pattern characters remain fails even if only stars remain.
bool wildcardMatch(std::string_view text, std::string_view pattern, int flags);

} // namespace vt
