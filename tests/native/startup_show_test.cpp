/*
 * Checks whether the program starts in the tray instead of showing its window. Two signs lead
 * there: a minimised show command from whoever started it, judged by StartsMinimized, and a tray
 * argument on the command line. StartsInTray combines them, and either one is enough.
 */
#include "core/startup_show.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dorvane::core {
namespace {

TEST(StartsMinimized, OnlyTheThreeMinimisedCommandsAndOnlyWhenTheFlagGivesThem) {
  struct Case {
    unsigned command;
    const char* name;
    bool minimized;
  };
  // Of the commands listed only 2, 6 and 7 count as minimised; 11 does not, despite its name, nor
  // does a number outside the list.
  const Case cases[] = {
      {0, "SW_HIDE", false},
      {1, "SW_SHOWNORMAL", false},
      {2, "SW_SHOWMINIMIZED (start /min)", true},
      {3, "SW_SHOWMAXIMIZED", false},
      {4, "SW_SHOWNOACTIVATE", false},
      {5, "SW_SHOW", false},
      {6, "SW_MINIMIZE", true},
      {7, "SW_SHOWMINNOACTIVE (a shortcut's Run: Minimized)", true},
      {8, "SW_SHOWNA", false},
      {9, "SW_RESTORE", false},
      {10, "SW_SHOWDEFAULT", false},
      {11, "SW_FORCEMINIMIZE", false},
      {0xFFFF, "no command", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StartsMinimized(true, c.command), c.minimized);
    // Without STARTF_USESHOWWINDOW the field is whatever the starter left in it.
    EXPECT_FALSE(StartsMinimized(false, c.command));
  }
}

TEST(StartsInTray, TheTrayArgumentAndAMinimisedCommandFeedOneRule) {
  using Args = std::vector<std::string>;
  struct Case {
    const char* what;
    bool given;
    unsigned command;
    Args arguments;
    bool tray;
  };
  // An argument counts when it is one slash or one dash followed by exactly "tray" in any case, at
  // any position. A longer word, a doubled slash or a missing sign does not match.
  const Case cases[] = {
      {"a plain start", false, 0, {}, false},
      {"the Run value's argument", false, 0, {"/tray"}, true},
      {"with a dash", false, 0, {"-tray"}, true},
      {"in capitals", false, 0, {"/TRAY"}, true},
      {"mixed case, among others", false, 0, {"--verbose", "/Tray", "x"}, true},
      {"a shortcut's Run: Minimized", true, 7, {}, true},
      {"both", true, 2, {"/tray"}, true},
      {"a normal show command with the argument", true, 1, {"/tray"}, true},
      {"other arguments are ignored", false, 0, {"/trays", "tray", "//tray", "/tray=1", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(StartsInTray(c.given, c.command, c.arguments), c.tray);
  }
}

}  // namespace
}  // namespace dorvane::core
