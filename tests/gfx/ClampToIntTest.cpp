// clampToInt: the one float-to-int conversion of positions.

#include "gfx/ClampToInt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace vt {
namespace {

// Runs a table of doubles through clampToInt and compares each result with the int beside it:
// fractions are cut toward zero, values beyond the int range stop at INT_MAX or INT_MIN, and NaN
// gives 0.
TEST(ClampToInt, TruncatesInsideTheRangeAndSaturatesOutside)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double in;
        int out;
    } cases[] = {{0.0, 0},
                 {2.9, 2},
                 {-2.9, -2}, // toward zero, as a cast
                 {416.0, 416},
                 {2147483647.0, INT_MAX},
                 {2147483647.9, INT_MAX},
                 {2147483648.0, INT_MAX},
                 {-2147483648.0, INT_MIN},
                 {-2147483649.5, INT_MIN},
                 {double(1e30f), INT_MAX},
                 {-1e30, INT_MIN},
                 {99999999999.0, INT_MAX},
                 {inf, INT_MAX},
                 {-inf, INT_MIN},
                 {std::nan(""), 0}};
    // In C++ a plain cast is undefined for the out-of-range, infinite and NaN rows.
    for (const auto& c : cases)
        EXPECT_EQ(clampToInt(c.in), c.out) << c.in;
}

} // namespace
} // namespace vt
