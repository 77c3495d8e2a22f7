#include "core/switch_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace dorvane::core {
namespace {

// A switch of 160 x 40 pixels with a 50 x 20 track and a 15-pixel thumb at 96 DPI,
// as the window holds it at each density: the frame, the inset and the gap grow in
// the same proportion as the track, instead of staying thin at high densities.
TEST(LayOutSwitch, EveryPartScalesWithTheDensity) {
  struct Case {
    std::int32_t pixelsPerInch;
    std::int32_t width, height, switchWidth, switchHeight, thumbWidth;
    Rect track, fill, thumb, caption;
  };
  const Case cases[] = {
      {96, 160, 40, 50, 20, 15, {0, 10, 50, 30}, {2, 12, 48, 28}, {3, 13, 18, 27}, {54, 0, 160, 40}},
      // 2.5, 3.75 and 5 pixels: halves round away from zero, as for the track.
      {120, 200, 50, 63, 25, 19, {0, 12, 63, 37}, {3, 15, 60, 34}, {4, 16, 23, 33}, {68, 0, 200, 50}},
      // At 150 % the thumb is 20 pixels of a 30-pixel track, not 24.
      {144, 240, 60, 75, 30, 23, {0, 15, 75, 45}, {3, 18, 72, 42}, {5, 20, 28, 40}, {81, 0, 240, 60}},
      {192, 320, 80, 100, 40, 30, {0, 20, 100, 60}, {4, 24, 96, 56}, {6, 26, 36, 54}, {108, 0, 320, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pixelsPerInch << " DPI");
    SwitchShape shape;
    shape.width = c.width;
    shape.height = c.height;
    shape.switchWidth = c.switchWidth;
    shape.switchHeight = c.switchHeight;
    shape.thumbWidth = c.thumbWidth;
    shape.pixelsPerInch = c.pixelsPerInch;
    const SwitchParts parts = LayOutSwitch(shape);
    EXPECT_EQ(parts.track, c.track);
    EXPECT_EQ(parts.fill, c.fill);
    EXPECT_EQ(parts.thumb, c.thumb);
    EXPECT_EQ(parts.caption, c.caption);
  }
}

TEST(LayOutSwitch, TheTrackAndTheThumbTakeTheirSidesAtHighDensity) {
  SwitchShape shape;
  shape.width = 240;
  shape.height = 60;
  shape.switchWidth = 75;
  shape.switchHeight = 30;
  shape.thumbWidth = 23;
  shape.pixelsPerInch = 144;
  shape.trackOnRight = true;
  shape.thumbAtRight = true;
  SwitchParts parts = LayOutSwitch(shape);
  EXPECT_EQ(parts.track, (Rect{165, 15, 240, 45}));
  EXPECT_EQ(parts.thumb, (Rect{212, 20, 235, 40}));
  EXPECT_EQ(parts.caption, (Rect{0, 0, 159, 60})) << "the gap lies between the caption and the track";

  // Without a caption the track is the whole client area, whatever its own size.
  shape.showCaption = false;
  parts = LayOutSwitch(shape);
  EXPECT_EQ(parts.track, (Rect{0, 0, 240, 60}));
  EXPECT_EQ(parts.fill, (Rect{3, 3, 237, 57}));
  EXPECT_EQ(parts.thumb, (Rect{212, 5, 235, 55}));
  EXPECT_EQ(parts.caption, Rect{});
}

// Sizes from a damaged definition: sums stop at the ends of the range, never wrap.
TEST(LayOutSwitch, ExtremeSizesStayInRange) {
  SwitchShape shape;
  shape.width = INT32_MAX;
  shape.height = INT32_MIN;
  shape.switchWidth = INT32_MIN;
  shape.switchHeight = INT32_MAX;
  shape.thumbWidth = INT32_MAX;
  shape.pixelsPerInch = INT32_MAX;
  shape.trackOnRight = true;
  const SwitchParts parts = LayOutSwitch(shape);
  EXPECT_EQ(parts.track.left, INT32_MAX);
  EXPECT_EQ(parts.thumb.right, INT32_MAX);
  EXPECT_GT(SwitchFrameWidth(INT32_MAX), 0);
}

}  // namespace
}  // namespace dorvane::core
