/*
 * Scores how far apart two spellings are with an edit-distance table kept as three rolling rows,
 * then scans the known names for the lowest score.
 */
#include "content/ClosestName.h"

#include "platform/text/Text.h"

#include <algorithm>

namespace vt {

int nameDistance(const std::string& a, const std::string& b)
{
    const std::string x = toLower(a), y = toLower(b);
    const size_t n = x.size(), m = y.size();
    // Three rows of the table: two back for a swap, the one before, this one.
    std::vector<int> before2(m + 1), before(m + 1), row(m + 1);
    for (size_t j = 0; j <= m; ++j)
        before[j] = int(j);
    for (size_t i = 1; i <= n; ++i) {
        row[0] = int(i);
        for (size_t j = 1; j <= m; ++j) {
            const int change = x[i - 1] == y[j - 1] ? 0 : 1;
            row[j] = std::min({before[j] + 1, row[j - 1] + 1, before[j - 1] + change});
            // From "ab" to "ba" the cell two back holds 0, so a swap costs 1, not 2.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                row[j] = std::min(row[j], before2[j - 2] + 1);
        }
        before2.swap(before);
        before.swap(row);
    }
    return before[m];
}

std::string closestName(const std::string& name, const std::vector<std::string>& known)
{
    std::string best;
    int bestDistance = 3;
    for (const std::string& candidate : known) {
        const int d = nameDistance(name, candidate);
        // Five letters allow distance 2 (4 < 5), four letters only 1; the strict comparison keeps
        // the earlier of equals.
        if (d < bestDistance && 2 * d < int(name.size())) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace vt
