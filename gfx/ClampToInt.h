#pragma once
// The one conversion of a float position (or a cell, an offset, a viewport
// corner made from one) to an int. A plain cast of a float outside the int
// range is undefined behaviour, and data or a script can put an entity at
// 1e30; clamped first, such a position reads as the nearest int instead.

namespace vt {

/// `v` truncated toward zero as a cast does, but first clamped to the int
/// range; NaN gives 0. Never fails.
[[nodiscard]] int clampToInt(double v) noexcept;

} // namespace vt
