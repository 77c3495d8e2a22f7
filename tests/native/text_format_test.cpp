/*
 * Compares whole strings from the formatters of the pointer position, the mouse log, the detected
 * screen and the monitor list, so a changed space, sign or line break fails. The tests pass plain
 * values; no window or hook takes part. For the log, LogLine and the yes-or-no check
 * IsLoggedMessage run over the same table and must agree.
 */
#include "core/text_format.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

namespace dorvane::core {
namespace {

namespace mm = mouse_message;

TEST(PositionText, SignsWithoutPaddingOrGrouping) {
  EXPECT_EQ(PositionText(-1280, 200), "X: -1280  Y: 200");
  EXPECT_EQ(PositionText(0, 0), "X: 0  Y: 0");
  EXPECT_EQ(PositionText(1234567, -5), "X: 1234567  Y: -5");
  EXPECT_EQ(PositionText(INT32_MIN, INT32_MAX), "X: -2147483648  Y: 2147483647");
}

// Puts the signed delta into the high word and leaves the low word zero: -120 is 0xFF88 in 16 bits
// and gives 0xFF880000.
std::uint32_t WheelData(std::int16_t delta) {
  return static_cast<std::uint32_t>(static_cast<std::uint16_t>(delta)) << 16;
}

TEST(LogLine, LinesByMessage) {
  struct Case {
    unsigned message;
    std::uint32_t mouseData;
    const char* expected;  // nullptr: not logged
  };
  // Only a delta above zero reads as up: 1 is enough, while 0 counts as down. The wheel lines
  // carry no coordinates, unlike the button lines.
  const Case cases[] = {
      {mm::kLeftDown, 0, "pressed left button (-5, 7)"},
      {mm::kLeftUp, 0, "released left button (-5, 7)"},
      {mm::kRightDown, 0, "pressed right button (-5, 7)"},
      {mm::kRightUp, 0, "released right button (-5, 7)"},
      {mm::kMiddleDown, 0, "pressed middle button (-5, 7)"},
      {mm::kMiddleUp, 0, "released middle button (-5, 7)"},
      {mm::kWheel, WheelData(120), "scrolled wheel (up)"},
      {mm::kWheel, WheelData(1), "scrolled wheel (up)"},
      {mm::kWheel, WheelData(-120), "scrolled wheel (down)"},
      {mm::kWheel, WheelData(0), "scrolled wheel (down)"},
      // The low word is not the delta; a large low word must not flip the sign.
      {mm::kWheel, WheelData(-120) | 0xFFFFu, "scrolled wheel (down)"},
      {mm::kWheel, WheelData(32767), "scrolled wheel (up)"},
      {mm::kWheel, WheelData(-32768), "scrolled wheel (down)"},
      {mm::kMove, 0, nullptr},
      {mm::kLeftDouble, 0, nullptr},
      {mm::kRightDouble, 0, nullptr},
      {mm::kMiddleDouble, 0, nullptr},
      {mm::kExtraDown, 0x10000, nullptr},
      {mm::kExtraUp, 0x10000, nullptr},
      {mm::kHorizontalWheel, WheelData(120), nullptr},
      {0x0000, 0, nullptr},
      {0xFFFF, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << c.message);
    const auto line = LogLine(c.message, -5, 7, c.mouseData);
    // The hook's thread asks only this, without making the line.
    EXPECT_EQ(IsLoggedMessage(c.message), c.expected != nullptr);
    if (c.expected == nullptr) {
      EXPECT_FALSE(line.has_value()) << *line;
    } else {
      // ASSERT ends the test here, since reading an empty optional on the next line would be
      // undefined.
      ASSERT_TRUE(line.has_value());
      EXPECT_EQ(*line, c.expected);
    }
  }
}

TEST(DetectedScreenLine, PadsDensityToThreeAndKeepsBlankBeforeEmptyTag) {
  EXPECT_EQ(DetectedScreenLine(0, {0, 0, 1920, 1080, 96, true}),
            "Monitor 0 : 1920x1080  96 ppi (Primary)");
  EXPECT_EQ(DetectedScreenLine(1, {1920, 0, 1280, 1024, 144, false}),
            "Monitor 1 : 1280x1024 144 ppi ");
  // One blank comes before the density, which is then right-aligned in three places: 0 gets two
  // more blanks, 144 none, and 1200 is not cut.
  EXPECT_EQ(DetectedScreenLine(12, {0, 0, 800, 600, 0, false}), "Monitor 12 : 800x600   0 ppi ");
  EXPECT_EQ(DetectedScreenLine(2, {0, 0, 800, 600, 1200, true}),
            "Monitor 2 : 800x600 1200 ppi (Primary)");
}

TEST(MonitorInformationText, HeaderThenEightLinesPerMonitorTopBeforeLeft) {
  // The primary comes second, so the numbers must follow the place in the list. Left and top
  // differ in the first monitor, which would show a swap.
  const std::array<MonitorFacts, 2> monitors{{
      {1920, -10, 1280, 1024, 96, false},
      {0, 0, 1920, 1080, 96, true},
  }};
  EXPECT_EQ(MonitorInformationText(1, 1920, 1080, monitors),
            "Current Monitor (mdNearest) : 1\r\n"
            "\r\n"
            "Monitor : 0\r\n"
            "Screen Width : 1920\r\n"
            "Screen Height : 1080\r\n"
            "Top : -10\r\n"
            "Left : 1920\r\n"
            "Width : 1280\r\n"
            "Height : 1024\r\n"
            "\r\n"
            "Monitor : 1\r\n"
            "Screen Width : 1920\r\n"
            "Screen Height : 1080\r\n"
            "Top : 0\r\n"
            "Left : 0\r\n"
            "Width : 1920\r\n"
            "Height : 1080");
}

TEST(MonitorInformationText, LineCountIsOnePlusEightPerMonitor) {
  for (std::size_t count : {0u, 1u, 10u}) {
    const std::vector<MonitorFacts> monitors(count);
    const std::string text = MonitorInformationText(0, 800, 600, monitors);
    const auto breaks = std::count(text.begin(), text.end(), '\n');
    // The text ends without a line break, so the lines are the breaks plus one. Each monitor adds
    // a blank line and seven lines of facts: 10 monitors give 81 lines, and none leaves just the
    // header.
    EXPECT_EQ(static_cast<std::size_t>(breaks) + 1, 1 + 8 * count);
  }
}

}  // namespace
}  // namespace dorvane::core
