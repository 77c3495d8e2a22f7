#include "core/layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace dorvane::core {
namespace {

// The main window's docking: a bottom options strip, two right-docked columns and a
// filled left area. The fixed sizes must survive any client size.
std::vector<AlignItem> MainWindowItems() {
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
  std::swap(items[1], items[2]);
  AlignItems({0, 0, 717, 555}, items);
  EXPECT_EQ(items[1].bounds, (Rect{468, 0, 717, 480}));  // log column stays outermost
  EXPECT_EQ(items[2].bounds, (Rect{466, 0, 468, 480}));
}

TEST(AlignItems, HiddenItemsTakeNoRoomAndUndockedItemsStay) {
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
  const Case cases[] = {
      {617, 144, 96, 926}, {555, 144, 96, 833}, {-12, 144, 96, -18},
      {75, 120, 96, 94},   {1, 144, 96, 2},     {-1, 144, 96, -2},
      {249, 96, 144, 166}, {5, 96, 96, 5},      {7, 96, 0, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleForDpi(c.value, c.newDpi, c.oldDpi), c.expected)
        << c.value << " " << c.newDpi << "/" << c.oldDpi;
  }
}

}  // namespace
}  // namespace dorvane::core
