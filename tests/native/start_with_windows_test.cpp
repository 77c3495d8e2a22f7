/*
 * Checks how the program starts with Windows through a command in the registry's Run list, and how
 * its menu item reflects that. RunCommandFor writes the command and RunCommandProgram reads one
 * back to the program it would start. WithoutLongPathPrefix brings paths to a comparable form.
 * StartupApprovedDisabled and RunListDisabledByPolicy each turn raw registry values into a yes or
 * no, and StartItemFor turns four such answers into the item's tick, state, caption and action.
 * Files are simulated by a predicate and registry values are built in memory, so nothing on the
 * machine is read or changed.
 */
#include "core/start_with_windows.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace dorvane::core {
namespace {

TEST(RunCommand, TheProgramWindowsWouldStartForEachFormOfCommand) {
  // The files that exist, as the program would find them.
  const std::set<std::string> files = {
      "C:\\Tools\\Dorvane.exe",
      "C:\\Program Files\\Dorvane\\Dorvane.exe",
      "C:\\Program.exe",  // what an unquoted path with blanks starts first, when it is there
      "C:\\Other Tools\\Dorvane.exe",
      "C:\\PROGRA~1\\Dorvane\\Dorvane.exe",  // the short name of the second one
  };
  // The lookup compares exact text, case included, so a path in a row must be spelt as in the set
  // to count as existing.
  const auto exists = [&](const std::string& path) { return files.count(path) > 0; };
  using O = std::optional<std::string>;
  struct Case {
    const char* what;
    std::string command;
    O program;
  };
  // A quoted command yields what stands between the quotes without a look at the files: the UNC
  // path is not in the set and is still returned. An unquoted one is cut at each blank in turn,
  // with .exe supplied where it is missing. "C:\Program Files\..." is thus first tried as
  // C:\Program.exe, which exists here and wins, while C:\Other.exe does not, so the search goes on
  // to the full path.
  const Case cases[] = {
      {"quoted, with the argument", "\"C:\\Tools\\Dorvane.exe\" /tray", "C:\\Tools\\Dorvane.exe"},
      {"quoted, no argument", "\"C:\\Program Files\\Dorvane\\Dorvane.exe\"", "C:\\Program Files\\Dorvane\\Dorvane.exe"},
      {"quoted, other arguments", "\"C:\\Tools\\Dorvane.exe\" -x --y", "C:\\Tools\\Dorvane.exe"},
      {"leading blanks", "   \"C:\\Tools\\Dorvane.exe\"", "C:\\Tools\\Dorvane.exe"},
      {"unquoted, no blank", "C:\\Tools\\Dorvane.exe /tray", "C:\\Tools\\Dorvane.exe"},
      {"unquoted, no blank, no extension", "C:\\Tools\\Dorvane /tray", "C:\\Tools\\Dorvane.exe"},
      {"unquoted with blanks: the first prefix that is a program wins",
       "C:\\Program Files\\Dorvane\\Dorvane.exe /tray", "C:\\Program.exe"},
      {"unquoted with blanks, the prefixes absent", "C:\\Other Tools\\Dorvane.exe /tray",
       "C:\\Other Tools\\Dorvane.exe"},
      {"unquoted, nothing there: the whole command", "D:\\gone\\Dorvane.exe", "D:\\gone\\Dorvane.exe"},
      {"a UNC path", "\"\\\\server\\share\\Dorvane.exe\" /tray", "\\\\server\\share\\Dorvane.exe"},
      {"a long-path form", "\"\\\\?\\C:\\Tools\\Dorvane.exe\" /tray", "\\\\?\\C:\\Tools\\Dorvane.exe"},
      // A short name is taken as written; Windows makes it long before the comparison.
      {"a short name, unquoted", "C:\\PROGRA~1\\Dorvane\\Dorvane.exe /tray", "C:\\PROGRA~1\\Dorvane\\Dorvane.exe"},
      {"an unclosed quote", "\"C:\\Tools\\Dorvane.exe /tray", std::nullopt},
      {"empty quotes", "\"\" /tray", std::nullopt},
      {"empty", "", std::nullopt},
      {"blanks only", "   ", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunCommandProgram(c.command, exists), c.program);
  }
}

TEST(RunCommand, LongPathPrefixesAreTakenOff) {
  EXPECT_EQ(WithoutLongPathPrefix("\\\\?\\C:\\Tools\\Dorvane.exe"), "C:\\Tools\\Dorvane.exe");
  // The UNC form needs its two leading backslashes put back, since cutting the prefix alone would
  // leave "server\share". The word UNC is matched in any case, and paths without the prefix come
  // back unchanged.
  EXPECT_EQ(WithoutLongPathPrefix("\\\\?\\UNC\\server\\share\\Dorvane.exe"), "\\\\server\\share\\Dorvane.exe");
  EXPECT_EQ(WithoutLongPathPrefix("\\\\?\\unc\\server\\share\\Dorvane.exe"), "\\\\server\\share\\Dorvane.exe");
  EXPECT_EQ(WithoutLongPathPrefix("\\\\server\\share\\Dorvane.exe"), "\\\\server\\share\\Dorvane.exe");
  EXPECT_EQ(WithoutLongPathPrefix("C:\\Tools\\Dorvane.exe"), "C:\\Tools\\Dorvane.exe");
}

TEST(RunCommand, TheProgramWritesItsPathQuotedAndNothingLongerThanTheRunListTakes) {
  EXPECT_EQ(RunCommandFor("C:\\Program Files\\Dorvane\\Dorvane.exe"),
            "\"C:\\Program Files\\Dorvane\\Dorvane.exe\" /tray");
  // 260 with the quotes, the blank and the argument (8 characters): a path of 252 fits, 253 does not.
  const std::string folder = "C:\\" + std::string(237, 'a') + "\\";
  // The folder is 3 + 237 + 1 = 241 characters and the file name 11, which makes the 252 checked
  // below.
  const std::string fits = folder + "Dorvane.exe";
  ASSERT_EQ(fits.size(), 252u);
  // Must stop the test on failure, because the next line reads the value.
  ASSERT_TRUE(RunCommandFor(fits).has_value());
  EXPECT_EQ(RunCommandFor(fits)->size(), kRunCommandLimit);
  EXPECT_FALSE(RunCommandFor("C:\\" + std::string(238, 'a') + "\\Dorvane.exe").has_value());
  // Counted as Windows counts, in UTF-16 units: "é" is two bytes here, one there.
  std::string accented = "C:\\";
  for (int i = 0; i < 237; ++i) accented += "\xC3\xA9";
  // 3 + 237 + 12 = 252 UTF-16 units fit, although the same path takes 489 bytes in UTF-8. A limit
  // counted in bytes would refuse it.
  EXPECT_TRUE(RunCommandFor(accented + "\\Dorvane.exe").has_value());
  // The command the program writes starts the program it names.
  const auto written = RunCommandFor("C:\\Program Files\\Dorvane\\Dorvane.exe");
  // The predicate denies every file, which shows that the quotes alone settle where the path with
  // its blank ends.
  EXPECT_EQ(RunCommandProgram(*written, [](const std::string&) { return false; }),
            "C:\\Program Files\\Dorvane\\Dorvane.exe");
}

RegistryValue Binary(std::vector<std::uint8_t> bytes) { return {kRegBinary, std::move(bytes)}; }
RegistryValue Dword(std::uint32_t n) {
  // Bytes go lowest first, as Windows stores a REG_DWORD: 1 becomes 1, 0, 0, 0.
  return {kRegDword, {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                      static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)}};
}

TEST(StartupApproved, AnOddFirstByteIsTurnedOffAndAnythingElseOn) {
  using V = std::optional<RegistryValue>;
  const std::vector<std::uint8_t> twelve(12, 0);
  struct Case {
    const char* what;
    V value;
    bool disabled;
  };
  const auto withFirst = [&](std::uint8_t first) {
    std::vector<std::uint8_t> bytes = twelve;
    bytes[0] = first;
    return Binary(bytes);
  };
  // Only the lowest bit of the first byte counts, and only in a binary value: 07 is off and 06 is
  // on. The DWORD row also begins with an odd byte, 3, yet counts as on because of its type. A
  // missing or empty value means on.
  const Case cases[] = {
      {"03, turned off in Task Manager", withFirst(0x03), true},
      {"07, seen turned off", withFirst(0x07), true},
      {"02, on", withFirst(0x02), false},
      {"06, on", withFirst(0x06), false},
      {"00, on", withFirst(0x00), false},
      {"a single odd byte", Binary({0x03}), true},
      {"empty", Binary({}), false},
      {"another type", RegistryValue{kRegDword, {3, 0, 0, 0}}, false},
      {"a string", RegistryValue{kRegSz, {'3', 0}}, false},
      {"missing", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(StartupApprovedDisabled(c.value), c.disabled);
  }
}

TEST(RunPolicy, DisableCurrentUserRunOfOneInEitherHive) {
  using V = std::optional<RegistryValue>;
  struct Case {
    const char* what;
    V user, machine;
    bool disabled;
  };
  // Only a complete DWORD equal to exactly 1 disables the list, and one hive is enough. Another
  // non-zero number such as 2, a string "1" or a DWORD with a single byte does not.
  const Case cases[] = {
      {"none", std::nullopt, std::nullopt, false},
      {"user", Dword(1), std::nullopt, true},
      {"machine", std::nullopt, Dword(1), true},
      {"zero", Dword(0), Dword(0), false},
      {"two", Dword(2), std::nullopt, false},
      {"a string 1", RegistryValue{kRegSz, {'1', 0}}, std::nullopt, false},
      {"too short", RegistryValue{kRegDword, {1}}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunListDisabledByPolicy(c.user, c.machine), c.disabled);
  }
}

TEST(StartItem, CheckedGreyedAndCaptionedForEachRegistryState) {
  // These literals need no split after \xA9, because the next characters (m, s, g, a blank) are
  // not hex digits. A caption with a letter from a to f there would need one.
  const std::string plain = "D\xC3\xA9marrer avec Windows";
  const std::string offInWindows = plain + " (d\xC3\xA9sactiv\xC3\xA9 dans Windows)";
  const std::string byPolicy = plain + " (d\xC3\xA9sactiv\xC3\xA9 par une strat\xC3\xA9gie)";
  using A = StartItemAction;
  struct Case {
    const char* what;
    StartRegistryState state;
    bool checked, enabled;
    std::string caption;
    A action;
  };
  // The state's flags are, in order: a value exists, it is ours, it is turned off in Windows, a
  // policy forbids the list. The policy is decided first and hides even our own value. Being
  // turned off counts only while a value exists; a leftover mark without one still allows a write.
  // Both cases grey the item and give it no action, so choosing it cannot alter the registry.
  const Case cases[] = {
      {"no value", {false, false, false, false}, false, true, plain, A::Write},
      {"our value", {true, true, false, false}, true, true, plain, A::Delete},
      {"a value of another path", {true, false, false, false}, false, true, plain, A::Write},
      {"our value, turned off in Windows", {true, true, true, false}, false, false, offInWindows, A::None},
      {"another value, turned off in Windows", {true, false, true, false}, false, false, offInWindows, A::None},
      {"turned off in Windows, but no value", {false, false, true, false}, false, true, plain, A::Write},
      {"a policy", {false, false, false, true}, false, false, byPolicy, A::None},
      {"a policy over our value", {true, true, false, true}, false, false, byPolicy, A::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StartItem item = StartItemFor(c.state);
    EXPECT_EQ(item.checked, c.checked);
    EXPECT_EQ(item.enabled, c.enabled);
    EXPECT_EQ(item.caption, c.caption);
    EXPECT_EQ(item.onChoose, c.action);
  }
}

}  // namespace
}  // namespace dorvane::core
