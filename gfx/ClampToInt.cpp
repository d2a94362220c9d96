#include "gfx/ClampToInt.h"

#include <climits>
#include <cmath>

namespace vt {

int clampToInt(double v) noexcept
{
    if (std::isnan(v))
        return 0;
    // Every int is exact in a double, so both bounds compare exactly.
    if (v <= double(INT_MIN))
        return INT_MIN;
    if (v >= double(INT_MAX))
        return INT_MAX;
    return static_cast<int>(v);
}

} // namespace vt
