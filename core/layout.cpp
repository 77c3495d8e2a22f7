#include "core/layout.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dorvane::core {
namespace {

// Where an item stands relative to its docking edge: smaller is nearer.
std::int64_t DistanceFromEdge(const AlignItem& item) {
  const Rect& b = item.bounds;
  switch (item.align) {
    case Align::Top: return b.top;
    case Align::Bottom: return -static_cast<std::int64_t>(b.bottom);
    case Align::Left: return b.left;
    case Align::Right: return -static_cast<std::int64_t>(b.right);
    default: return 0;
  }
}

}  // namespace

void AlignItems(const Rect& client, std::span<AlignItem> items) {
  Rect free = client;
  for (const Align side : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
    std::vector<AlignItem*> group;
    for (AlignItem& item : items) {
      if (item.align == side && item.visible) group.push_back(&item);
    }
    std::stable_sort(group.begin(), group.end(), [](const AlignItem* a, const AlignItem* b) {
      return DistanceFromEdge(*a) < DistanceFromEdge(*b);
    });
    for (AlignItem* item : group) {
      Rect& b = item->bounds;
      // In 64 bits: an item may be larger than the room between its edge and the
      // end of the 32-bit range.
      const std::int64_t width = std::max<std::int64_t>(0, b.Width());
      const std::int64_t height = std::max<std::int64_t>(0, b.Height());
      switch (side) {
        case Align::Top:
          b = {free.left, free.top, free.right, ClampToInt32(free.top + height)};
          free.top = std::min(free.bottom, b.bottom);
          break;
        case Align::Bottom:
          b = {free.left, ClampToInt32(free.bottom - height), free.right, free.bottom};
          free.bottom = std::max(free.top, b.top);
          break;
        case Align::Left:
          b = {free.left, free.top, ClampToInt32(free.left + width), free.bottom};
          free.left = std::min(free.right, b.right);
          break;
        case Align::Right:
          b = {ClampToInt32(free.right - width), free.top, free.right, free.bottom};
          free.right = std::max(free.left, b.left);
          break;
        default: b = free; break;
      }
      b.right = std::max(b.left, b.right);
      b.bottom = std::max(b.top, b.bottom);
    }
  }
}

std::int32_t ScaleForDpi(std::int32_t value, std::int32_t newDpi, std::int32_t oldDpi) {
  if (oldDpi <= 0 || newDpi == oldDpi) return value;
  // Neither the product of two 32-bit values nor the rounding can leave 64 bits.
  const std::int64_t product = static_cast<std::int64_t>(value) * newDpi;
  const std::int64_t half = oldDpi / 2;
  return ClampToInt32((product >= 0 ? product + half : product - half) / oldDpi);
}

}  // namespace dorvane::core
