/*
 * Checks docking, DPI scaling and rectangle arithmetic against exact coordinates, using extremes
 * of the 32-bit range beside everyday sizes. AlignItems takes a container and a list of items and
 * rewrites each visible docked item's bounds in place, so the tests read results from the same
 * indices they filled in. Docked items use up the container from its edges, and the Client item
 * gets what remains. Throughout, a sum or difference that leaves the range stops at its end
 * instead of wrapping.
 */
#include "core/layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace dorvane::core {
namespace {

// The main window's docking: a bottom options strip, two right-docked columns and a
// filled left area. The fixed sizes must survive any client size.
std::vector<AlignItem> MainWindowItems() {
  // Only the extent across the docked edge is kept: 249 for the log column, 2 for the separator,
  // 75 for the strip. The Client item stands first here, yet still receives the area left after
  // the others.
  return {
      {Align::Client, {0, 0, 366, 480}},    // left area
      {Align::Right, {366, 0, 368, 480}},   // separator
      {Align::Right, {368, 0, 617, 480}},   // log column, rightmost so outermost
      {Align::Bottom, {0, 480, 617, 555}},  // options strip
  };
}

TEST(AlignItems, MainWindowAtDesignSizeAndWidened) {
  struct Case {
    Rect client;
    Rect left, separator, log, bottom;
  };
  // In the widened case the strip takes 480 to 555 across the full width. The log column then
  // starts at 717 - 249 = 468 and the separator at 468 - 2 = 466, so the left area grows from 366
  // to 466.
  const Case cases[] = {
      {{0, 0, 617, 555},
       {0, 0, 366, 480},
       {366, 0, 368, 480},
       {368, 0, 617, 480},
       {0, 480, 617, 555}},
      {{0, 0, 717, 555},
       {0, 0, 466, 480},
       {466, 0, 468, 480},
       {468, 0, 717, 480},
       {0, 480, 717, 555}},
      {{0, 0, 617, 655},
       {0, 0, 366, 580},
       {366, 0, 368, 580},
       {368, 0, 617, 580},
       {0, 580, 617, 655}},
  };
  for (const Case& c : cases) {
    // Built anew for each case, because the bounds one call writes would be the input of the next.
    auto items = MainWindowItems();
    AlignItems(c.client, items);
    EXPECT_EQ(items[0].bounds, c.left);
    EXPECT_EQ(items[1].bounds, c.separator);
    EXPECT_EQ(items[2].bounds, c.log);
    EXPECT_EQ(items[3].bounds, c.bottom);
  }
}

TEST(AlignItems, ListOrderDoesNotDecideWhichRightItemIsOutermost) {
  auto items = MainWindowItems();
  // After the swap index 1 is the log column and index 2 the separator. Their starting right
  // edges, 617 and 368, still rank the log column as outermost.
  std::swap(items[1], items[2]);
  AlignItems({0, 0, 717, 555}, items);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(items[1].bounds, (Rect{468, 0, 717, 480}));  // log column stays outermost
  EXPECT_EQ(items[2].bounds, (Rect{466, 0, 468, 480}));
}

TEST(AlignItems, HiddenItemsTakeNoRoomAndUndockedItemsStay) {
  // The title strip leaves the area starting at 21; the hidden item's 29 would have pushed that to
  // 50. The bottom item is 101 - 60 = 41 high, so it starts at 200 - 41 = 159 and the Client item
  // fills 21 to 159.
  std::vector<AlignItem> items = {
      {Align::Top, {0, 0, 100, 21}},          // title strip
      {Align::Top, {0, 21, 100, 50}, false},  // hidden
      {Align::None, {9, 5, 40, 20}},         {Align::Bottom, {0, 60, 100, 101}},
      {Align::Client, {0, 0, 10, 10}},
  };
  AlignItems({0, 0, 300, 200}, items);
  EXPECT_EQ(items[0].bounds, (Rect{0, 0, 300, 21}));
  EXPECT_EQ(items[1].bounds, (Rect{0, 21, 100, 50}));
  EXPECT_EQ(items[2].bounds, (Rect{9, 5, 40, 20}));
  EXPECT_EQ(items[3].bounds, (Rect{0, 159, 300, 200}));
  EXPECT_EQ(items[4].bounds, (Rect{0, 21, 300, 159}));
}

TEST(AlignItems, TooSmallContainerNeverGivesNegativeSizes) {
  // The strip is 75 high in a container of 50, and the column 249 wide in one of 100. Each uses up
  // its whole direction, leaving the Client item empty both ways.
  std::vector<AlignItem> items = {
      {Align::Bottom, {0, 0, 10, 75}},
      {Align::Right, {0, 0, 249, 10}},
      {Align::Client, {0, 0, 10, 10}},
  };
  AlignItems({0, 0, 100, 50}, items);
  for (const AlignItem& item : items) {
    EXPECT_GE(item.bounds.Width(), 0);
    EXPECT_GE(item.bounds.Height(), 0);
  }
  EXPECT_EQ(items[2].bounds.Height(), 0);
  EXPECT_EQ(items[2].bounds.Width(), 0);
}

TEST(ScaleForDpi, RoundsHalfAwayFromZeroLikeMulDiv) {
  struct Case {
    std::int32_t value, newDpi, oldDpi, expected;
  };
  // 617 * 144 / 96 is 925.5 and gives 926, while -1 * 144 / 96 is -1.5 and gives -2. An old DPI of
  // zero returns the value unchanged. In the last case the product exceeds 32 bits although the
  // quotient fits, so only the final result may be limited.
  const Case cases[] = {
      {617, 144, 96, 926}, {555, 144, 96, 833}, {-12, 144, 96, -18},
      {75, 120, 96, 94},   {1, 144, 96, 2},     {-1, 144, 96, -2},
      {249, 96, 144, 166}, {5, 96, 96, 5},      {7, 96, 0, 7},
      // The definition limits at 500 %, and results beyond 32 bits, which stop at
      // the range's ends instead of wrapping.
      {32767, 480, 96, 163835}, {-32768, 480, 96, -163840},
      {INT32_MAX, 192, 96, INT32_MAX}, {INT32_MIN, 192, 96, INT32_MIN},
      {INT32_MAX, INT32_MAX, 1, INT32_MAX}, {INT32_MIN, INT32_MAX, 1, INT32_MIN},
      {INT32_MAX, INT32_MIN, 1, INT32_MIN}, {2000000000, 96, 144, 1333333333},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleForDpi(c.value, c.newDpi, c.oldDpi), c.expected)
        << c.value << " " << c.newDpi << "/" << c.oldDpi;
  }
}

TEST(RectFromBounds, SumsStopAtTheEndsOfTheRangeAndSizesAreNeverNegative) {
  struct Case {
    std::int32_t left, top, width, height;
    Rect expected;
  };
  // A negative width or height counts as zero, which puts the right or bottom edge on the left or
  // top one. 2000000000 + 2000000000 passes INT32_MAX and stops there, while INT32_MIN + INT32_MAX
  // is exactly -1 and needs no limit.
  const Case cases[] = {
      {10, 20, 30, 40, {10, 20, 40, 60}},
      {-5, -6, 5, 6, {-5, -6, 0, 0}},
      {10, 20, -30, -1, {10, 20, 10, 20}},
      {2000000000, 2000000000, 2000000000, 2000000000, {2000000000, 2000000000, INT32_MAX, INT32_MAX}},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, {INT32_MIN, INT32_MIN, -1, -1}},
      {INT32_MAX, 0, INT32_MAX, 1, {INT32_MAX, 0, INT32_MAX, 1}},
  };
  for (const Case& c : cases) {
    const Rect r = RectFromBounds(c.left, c.top, c.width, c.height);
    EXPECT_EQ(r, c.expected) << c.left << "," << c.top << " " << c.width << "x" << c.height;
    EXPECT_GE(r.Width(), 0);
    EXPECT_GE(r.Height(), 0);
  }
}

TEST(Rect, SizesOfRectanglesWiderThanTheRangeStopAtItsEnd) {
  EXPECT_EQ((Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}.Width()), INT32_MAX);
  // An inverted rectangle does report a negative size, limited at the lower end; Height itself
  // does not raise it to zero.
  EXPECT_EQ((Rect{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}.Height()), INT32_MIN);
  EXPECT_EQ((Rect{-3, -4, 5, 6}.Width()), 8);
}

// Items as large as the 32-bit range: each sum of a container's edge and an
// item's size leaves the range, and stops at its end.
TEST(AlignItems, ItemsLargerThanTheRoomToTheRangesEndDockWithoutWrapping) {
  // The top item's lower edge, 100 + INT32_MAX, stops at INT32_MAX, but the remaining area starts
  // no lower than the container's own 300. The left item therefore has no height, and the Client
  // item shrinks to the point 300, 300.
  std::vector<AlignItem> upperLeft = {
      {Align::Top, {0, 0, 10, INT32_MAX}},
      {Align::Left, {0, 0, INT32_MAX, 10}},
      {Align::Client, {0, 0, 10, 10}},
  };
  AlignItems({100, 100, 300, 300}, upperLeft);
  EXPECT_EQ(upperLeft[0].bounds, (Rect{100, 100, 300, INT32_MAX}));
  EXPECT_EQ(upperLeft[1].bounds, (Rect{100, 300, INT32_MAX, 300}));
  EXPECT_EQ(upperLeft[2].bounds, (Rect{300, 300, 300, 300}));

  // The mirrored case: -100 - INT32_MAX lies below INT32_MIN and stops there. The Client item
  // starts with bounds whose own size exceeds the range, and still ends as an empty rectangle at
  // -300, -300.
  std::vector<AlignItem> lowerRight = {
      {Align::Bottom, {0, INT32_MIN, 10, INT32_MAX}},
      {Align::Right, {INT32_MIN, 0, INT32_MAX, 10}},
      {Align::Client, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
  };
  AlignItems({-300, -300, -100, -100}, lowerRight);
  EXPECT_EQ(lowerRight[0].bounds, (Rect{-300, INT32_MIN, -100, -100}));
  EXPECT_EQ(lowerRight[1].bounds, (Rect{INT32_MIN, -300, -100, -300}));
  EXPECT_EQ(lowerRight[2].bounds, (Rect{-300, -300, -300, -300}));
}

}  // namespace
}  // namespace dorvane::core
