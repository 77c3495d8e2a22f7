#pragma once
// The numbers that window definitions may state.
//
// Positions and sizes in definitions are pixels at 96 DPI. Win32 carries client
// coordinates in the signed 16-bit halves of message parameters (WM_SIZE,
// WM_MOUSEMOVE, WM_LBUTTONDOWN), so a control placed or sized beyond that range
// could be neither shown whole nor clicked. Every integer of a definition therefore
// lies in the 16-bit range, and a width or height is not negative either. Inside
// these limits a position plus a size, scaled to any density up to 200 times the
// design density (19200 DPI; Windows offers at most 500 %), stays inside 32 bits,
// so no arithmetic of the layout can overflow.

#include <cstdint>

namespace dorvane::core {

struct IntegerRange {
  std::int32_t min;
  std::int32_t max;
  constexpr bool Contains(std::int64_t value) const { return value >= min && value <= max; }
};

// Every integer property unless its own range is narrower.
inline constexpr IntegerRange kDefinitionIntegers{-32768, 32767};
// Widths and heights.
inline constexpr IntegerRange kDefinitionSizes{0, 32767};

// The highest density that the limits above are sized for.
inline constexpr std::int32_t kMaxScaledDpi = 96 * 200;
// The span from the lowest position to the highest one plus a size, at the highest
// density: it bounds every edge and every distance between two edges.
inline constexpr std::int64_t kWidestScaledSpan =
    (std::int64_t{kDefinitionIntegers.max} - kDefinitionIntegers.min + kDefinitionSizes.max) * kMaxScaledDpi / 96;
static_assert(kWidestScaledSpan <= INT32_MAX, "edges and distances at the highest density fit");

// The value when `range` holds it; otherwise std::invalid_argument, whose text
// names the value and the range ("40000 is out of range (0 to 32767)").
std::int32_t IntegerInRange(std::int64_t value, IntegerRange range);

}  // namespace dorvane::core
