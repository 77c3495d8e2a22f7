#pragma once
// Docking arithmetic for a container's children, free of any window system. Every
// function here is defined for every input: sums that would leave the 32-bit range
// stop at its ends instead of wrapping.

#include <cstdint>
#include <span>

namespace dorvane::core {

// The value, or the nearer end of the 32-bit range when it lies outside.
constexpr std::int32_t ClampToInt32(std::int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  constexpr std::int32_t Width() const { return ClampToInt32(std::int64_t{right} - left); }
  constexpr std::int32_t Height() const { return ClampToInt32(std::int64_t{bottom} - top); }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The rectangle of a control placed at (left, top) with that width and height. A
// negative size counts as 0, as a window's does.
constexpr Rect RectFromBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  return {left, top, ClampToInt32(std::int64_t{left} + (width > 0 ? width : 0)),
          ClampToInt32(std::int64_t{top} + (height > 0 ? height : 0))};
}

enum class Align { None, Top, Bottom, Left, Right, Client };

struct AlignItem {
  Align align = Align::None;
  Rect bounds;  // in the container's client coordinates
  bool visible = true;
};

// Docks the items into `client`: the top strips first, then the bottom strips, then
// left, right, and last the fill items that share what remains. Within one side the
// item that stands nearest that edge now is outermost; equal positions keep list
// order. A hidden item takes no room and keeps its bounds; an item with no docking
// keeps its bounds. Sizes never go negative when the container is too small.
void AlignItems(const Rect& client, std::span<AlignItem> items);

// Rescales a length from one pixel density to another, rounding half away from zero,
// as the platform's MulDiv does; a result beyond the 32-bit range stops at its end.
std::int32_t ScaleForDpi(std::int32_t value, std::int32_t newDpi, std::int32_t oldDpi);

}  // namespace dorvane::core
