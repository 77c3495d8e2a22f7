#pragma once
// Where an on/off switch draws its parts: the track with its frame, the thumb and
// the caption beside them. Free of any window system, so every density can be
// checked without a display.

#include <cstdint>

#include "core/layout.h"

namespace dorvane::core {

// What the parts' places depend on. Sizes are in pixels at the switch's density;
// the frame, the thumb's inset and the caption's gap are fixed at 96 DPI and follow
// `pixelsPerInch`.
struct SwitchShape {
  std::int32_t width = 0;  // the client area
  std::int32_t height = 0;
  std::int32_t switchWidth = 0;  // the track
  std::int32_t switchHeight = 0;
  std::int32_t thumbWidth = 0;
  std::int32_t pixelsPerInch = 96;
  bool showCaption = true;  // without it the track fills the client area
  bool trackOnRight = false;
  bool thumbAtRight = false;
};

struct SwitchParts {
  Rect track;  // the frame's outer edge
  Rect fill;   // inside the frame
  Rect thumb;
  Rect caption;  // empty without a caption
};

// The frame's width, the thumb's inset from the track's edge and the gap between
// the track and the caption at a density, rounded as every other scaled size.
std::int32_t SwitchFrameWidth(std::int32_t pixelsPerInch);
std::int32_t SwitchThumbInset(std::int32_t pixelsPerInch);
std::int32_t SwitchCaptionGap(std::int32_t pixelsPerInch);

SwitchParts LayOutSwitch(const SwitchShape& shape);

}  // namespace dorvane::core
