#pragma once
// ClosestName: the known name a misspelt one most likely meant, for the
// lines that say a template names something that does not exist. Letters
// compare without regard to case, and a swap of two neighbours counts as
// one edit, since those are the slips typing makes.

#include <string>
#include <vector>

namespace vt {

/// Edits (an insertion, a deletion, a change, or a swap of two neighbouring
/// letters) from one name to the other, letters folded to lower case.
[[nodiscard]] int nameDistance(const std::string& a, const std::string& b);

/// The first of `known` nearest to `name`, when it is close: at most two
/// edits, and fewer than half the name's letters (so a short name is not
/// matched to anything at all). "" when none is.
[[nodiscard]] std::string closestName(const std::string& name,
                                      const std::vector<std::string>& known);

} // namespace vt
