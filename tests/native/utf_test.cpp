#include "core/utf.h"

#include <gtest/gtest.h>

namespace dorvane::core {
namespace {

TEST(Utf, FrenchAccentsAndAstralPlaneRoundTrip) {
  const std::string text =
      "Paramètrage \xC3\xA9"
      "cran \xF0\x9F\x96\xB1";  // ... é, U+1F5B1
  const std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, u"Paramètrage écran \U0001F5B1");
  EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(Utf, IllFormedInputBecomesReplacementCharacter) {
  struct Case {
    std::string input;
    std::u16string expected;
  };
  const Case cases[] = {
      {"a\x80"
       "b",
       u"a\uFFFDb"},                    // stray continuation byte
      {"\xC3", u"\uFFFD"},              // cut after the lead byte
      {"\xC0\xAF", u"\uFFFD"},          // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD"},      // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},  // past U+10FFFF
      {"\xFF", u"\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.input), c.expected);
  EXPECT_EQ(Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");  // lone surrogate
}

}  // namespace
}  // namespace dorvane::core
