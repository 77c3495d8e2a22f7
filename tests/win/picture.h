/*
 * Paints a control once into an off-screen bitmap and keeps a copy of the pixels for searching and
 * counting. All drawing happens in the Picture constructor, so a later change to the control needs
 * a new Picture. The queries read that copy through At, take an area as a Box and treat its right
 * and bottom edges as exclusive.
 */
#pragma once
// A control's client area as PaintTo draws it, read back pixel by pixel, for the
// tests that check what controls paint.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "framework/controls.h"

namespace dorvane::test {

struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  bool Empty() const { return right <= left || bottom <= top; }
  // Compares edges only, so a box contains itself.
  bool Contains(const Box& inner) const {
    return inner.left >= left && inner.top >= top && inner.right <= right && inner.bottom <= bottom;
  }
  friend bool operator==(const Box&, const Box&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "{" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
  }
};

// Magenta never occurs in the tests' colours: a pixel left with it was never painted.
inline constexpr COLORREF kUnpainted = RGB(255, 0, 255);

class Picture {
 public:
  explicit Picture(fw::TWinControl& control) : width_(control.Width()), height_(control.Height()) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // rows from the top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    auto* raw = static_cast<std::uint32_t*>(bits);
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    // Must come before PaintTo, so that pixels the control skips read back as kUnpainted. Red and
    // blue are equal here, so the value is the same in both channel orders.
    std::fill(raw, raw + count, 0x00FF00FFu);
    control.PaintTo(dc);
    // GDI may batch drawing calls; without the flush the loop below could read pixels not yet
    // drawn.
    GdiFlush();
    pixels_.reserve(count);
    // A DIB pixel is 0x00RRGGBB; a COLORREF is 0x00BBGGRR.
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t p = raw[i];
      // Swaps red and blue and drops the top byte: 0x00112233 becomes 0x00332211.
      pixels_.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
    // The bitmap's memory goes with it, so this follows the copy; a bitmap must also be out of the
    // DC before it is deleted.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }

  Box All() const { return {0, 0, width_, height_}; }
  COLORREF At(int x, int y) const {
    // Rows lie end to end: at width 10, (3, 2) is index 23. The index is unchecked, so callers
    // stay inside All().
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
  }
  // The smallest box around the matching pixels of `area`; empty when none match.
  Box Around(const std::function<bool(COLORREF)>& match, const Box& area) const {
    // Starts inside out so that the first match sets all four edges: a lone match at (4, 7) gives
    // {4, 7, 5, 8}. With no match it stays inverted, which Empty() detects.
    Box found{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        if (!match(At(x, y))) continue;
        found = {std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1),
                 std::max(found.bottom, y + 1)};
      }
    }
    return found.Empty() ? Box{} : found;
  }
  Box Around(const std::function<bool(COLORREF)>& match) const { return Around(match, All()); }
  Box Around(COLORREF color) const {
    // Matches the exact colour only; blended shades need the predicate overload.
    return Around([color](COLORREF c) { return c == color; });
  }
  int Count(const std::function<bool(COLORREF)>& match, const Box& area) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) n += match(At(x, y)) ? 1 : 0;
    }
    return n;
  }
  int Count(const std::function<bool(COLORREF)>& match) const { return Count(match, All()); }
  int Count(COLORREF color) const { return Count(color, All()); }
  int Count(COLORREF color, const Box& area) const {
    return Count([color](COLORREF c) { return c == color; }, area);
  }

 private:
  int width_;
  int height_;
  std::vector<COLORREF> pixels_;
};

}  // namespace dorvane::test
