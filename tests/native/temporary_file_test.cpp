/*
 * Checks the names given to temporary files and how leftovers are told apart from files still in
 * use. TemporaryFileName builds a name from a number, IsTemporaryFileName recognises such names,
 * and IsLeftTemporaryFile also compares the time of writing with the start of this process.
 */
#include "core/temporary_file.h"

#include <gtest/gtest.h>

#include <string>

namespace dorvane::core {
namespace {

TEST(TemporaryFile, NamesCarryTheWholeNumberInEightDigitsAndAreRecognised) {
  EXPECT_EQ(TemporaryFileName(0), u"dvn00000000.tmp");
  EXPECT_EQ(TemporaryFileName(0x1A2B), u"dvn00001A2B.tmp");
  EXPECT_EQ(TemporaryFileName(0xFFFFFFFFu), u"dvnFFFFFFFF.tmp");
  EXPECT_NE(TemporaryFileName(0x10000), TemporaryFileName(0x1)) << "no digit is dropped";
  // Each name that is built must be recognised again, or its file could never be found as a
  // leftover. The values include both ends of the 32-bit range.
  for (const std::uint32_t unique : {0u, 0x1A2Bu, 0x80000000u, 0xFFFFFFFFu}) {
    EXPECT_TRUE(IsTemporaryFileName(TemporaryFileName(unique))) << unique;
  }
}

TEST(TemporaryFile, OnlyThePrefixHexDigitsAndExtensionMakeATemporaryName) {
  struct Case {
    std::u16string name;
    bool temporary;
  };
  // Recognition is wider than building: one to eight hex digits in either case pass, while new
  // names have eight in capitals.
  const Case cases[] = {
      {u"dvnCB4C.tmp", true},        // an earlier version's name from the system
      {u"DVN1.TMP", true},           // names are found in any case
      {u"dvnabcdef01.tmp", true},    //
      {u"dvn.tmp", false},           // no digit
      {u"dvn123456789.tmp", false},  // nine digits
      {u"dvnXYZ.tmp", false},        // not hexadecimal
      {u"dvn12 34.tmp", false},      //
      {u"dvn1234.tmp.ini", false},   //
      {u"dvn1234.ini", false},       // the settings file of a program called so
      {u"Dorvane.ini", false},       //
      {u"rf1234.tmp", false},        // another program's temporary file
      {u"xdvn1234.tmp", false},      //
      {u"dvn1234.tm", false},        //
      {u"", false},                  //
  };
  for (const Case& c : cases) {
    // Copying each character to a narrow one is enough for the message, since the names here are
    // plain ASCII.
    EXPECT_EQ(IsTemporaryFileName(c.name), c.temporary)
        << std::string(c.name.begin(), c.name.end());
  }
}

TEST(TemporaryFile, OnlyOursWrittenBeforeThisProcessStartedWereLeftBehind) {
  constexpr std::uint64_t kStarted = 134418115116597880u;
  // The comparison is strict: one unit before the start is a leftover, the same instant is not. An
  // old time alone is not enough either, because the name must match too.
  EXPECT_TRUE(IsLeftTemporaryFile(u"dvn00001A2B.tmp", kStarted - 1, kStarted));
  EXPECT_TRUE(IsLeftTemporaryFile(u"dvnCB4C.tmp", 0, kStarted));
  EXPECT_FALSE(IsLeftTemporaryFile(u"dvn00001A2B.tmp", kStarted, kStarted))
      << "written as this process started: maybe another copy saving now";
  EXPECT_FALSE(IsLeftTemporaryFile(u"dvn00001A2B.tmp", kStarted + 1, kStarted));
  EXPECT_FALSE(IsLeftTemporaryFile(u"Dorvane.ini", 0, kStarted)) << "never the settings file";
  EXPECT_FALSE(IsLeftTemporaryFile(u"rf1234.tmp", 0, kStarted));
}

}  // namespace
}  // namespace dorvane::core
