#pragma once
// Docking arithmetic for a container's children, free of any window system.

#include <cstdint>
#include <span>

namespace dorvane::core {

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  constexpr std::int32_t Width() const { return right - left; }
  constexpr std::int32_t Height() const { return bottom - top; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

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
// as the platform's MulDiv does.
std::int32_t ScaleForDpi(std::int32_t value, std::int32_t newDpi, std::int32_t oldDpi);

}  // namespace dorvane::core
