#include "core/definition_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/layout.h"

namespace dorvane::core {
namespace {

TEST(DefinitionLimits, IntegersOutsideTheirRangeAreRefusedWithBothNamed) {
  struct Case {
    std::int64_t value;
    IntegerRange range;
    const char* error;  // null: accepted
  };
  const Case cases[] = {
      {0, kDefinitionIntegers, nullptr},
      {-32768, kDefinitionIntegers, nullptr},
      {32767, kDefinitionIntegers, nullptr},
      {32768, kDefinitionIntegers, "32768 is out of range (-32768 to 32767)"},
      {-32769, kDefinitionIntegers, "-32769 is out of range (-32768 to 32767)"},
      {2000000000, kDefinitionIntegers, "2000000000 is out of range (-32768 to 32767)"},
      {INT64_MIN, kDefinitionIntegers, "-9223372036854775808 is out of range (-32768 to 32767)"},
      {INT64_MAX, kDefinitionSizes, "9223372036854775807 is out of range (0 to 32767)"},
      {0, kDefinitionSizes, nullptr},
      {32767, kDefinitionSizes, nullptr},
      {-1, kDefinitionSizes, "-1 is out of range (0 to 32767)"},
      {256, IntegerRange{1, 255}, "256 is out of range (1 to 255)"},
  };
  for (const Case& c : cases) {
    if (c.error == nullptr) {
      EXPECT_EQ(IntegerInRange(c.value, c.range), c.value);
      continue;
    }
    try {
      IntegerInRange(c.value, c.range);
      ADD_FAILURE() << c.value << " accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

// What the limits promise the layout: a control at the far end of the range, as
// large as a size may be, scaled to the highest density they are sized for, still
// has its right and bottom edges inside 32 bits without any clamping.
TEST(DefinitionLimits, TheFarthestControlScaledToTheHighestDensityStaysInside32Bits) {
  for (const std::int32_t position : {kDefinitionIntegers.min, kDefinitionIntegers.max}) {
    const std::int32_t left = ScaleForDpi(position, kMaxScaledDpi, 96);
    const std::int32_t width = ScaleForDpi(kDefinitionSizes.max, kMaxScaledDpi, 96);
    EXPECT_EQ(left, std::int64_t{position} * 200);
    EXPECT_EQ(width, std::int64_t{kDefinitionSizes.max} * 200);
    const Rect r = RectFromBounds(left, left, width, width);
    EXPECT_EQ(r.right, std::int64_t{left} + width);
    EXPECT_EQ(r.Width(), width);
  }
}

}  // namespace
}  // namespace dorvane::core
