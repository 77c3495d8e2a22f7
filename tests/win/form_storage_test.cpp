// The window-state store of the real main window, with the real settings file of
// this test executable, on the test session's desktop: 1920x1080 primary at the
// origin and 1280x1024 to its right, at 96 dots per inch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/settings_save.h"
#include "framework/form_storage.h"
#include "framework/ini_storage.h"
#include "framework/messages.h"
#include "support.h"

namespace dorvane::test {
namespace {

constexpr char kSizeSuffix[] = "(3200x1080)";

void WriteSettings(const std::string& bytes) { ASSERT_TRUE(fw::ReplaceFileContents(SettingsFilePath(), bytes)); }

std::optional<std::string> ReadSettings() { return ReadFileBytes(SettingsFilePath()); }

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

RECT WindowRect(app::TFrmMain& form) {
  RECT r{};
  GetWindowRect(form.Handle(), &r);
  return r;
}

// The window's outer size depends on the frame the system draws (Wine's is
// thinner than Windows'), so expectations take it from the window.
SIZE OuterSize(app::TFrmMain& form) {
  const RECT r = WindowRect(form);
  return {r.right - r.left, r.bottom - r.top};
}

// Where the window stands when no stored location is applied: centred on the primary.
POINT Centred(app::TFrmMain& form) {
  const SIZE size = OuterSize(form);
  return {(1920 - size.cx) / 2, (1080 - size.cy) / 2};
}

WINDOWPLACEMENT Placement(app::TFrmMain& form) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(form.Handle(), &placement);
  return placement;
}

std::string Numbers(int a, int b, int c, int d) {
  return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d);
}

class FormStorageTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200) << "the test session's two-monitor desktop";
    ASSERT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
  }
  void TearDown() override {
    SetFileAttributesW(SettingsFilePath().c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(SettingsFilePath().c_str());
  }
};

TEST_F(FormStorageTest, FirstRunWritesAnEmptyFileAtTheFirstShowAndTheElevenKeysInOrderAtClose) {
  std::optional<std::string> afterClose;
  {
    ProgramFixture program;
    app::TFrmMain& form = program.Form();
    EXPECT_EQ(ReadSettings(), std::nullopt) << "nothing is written before the first show";
    form.Show();
    EXPECT_EQ(ReadSettings(), std::string()) << "an empty store is a file of 0 bytes";
    EXPECT_EQ(WindowRect(form).left, Centred(form).x);
    EXPECT_EQ(WindowRect(form).top, Centred(form).y);

    form.ToggleSwitchLogMouseAction->SetChecked(true);
    SetWindowPos(form.Handle(), nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const WINDOWPLACEMENT placement = Placement(form);
    const SIZE size = OuterSize(form);
    form.Close();

    const std::string normal = Numbers(100, 50, 100 + size.cx, 50 + size.cy);
    const std::string minMax = Numbers(placement.ptMinPosition.x, placement.ptMinPosition.y,
                                       placement.ptMaxPosition.x, placement.ptMaxPosition.y);
    EXPECT_EQ(ReadSettings(), CrLfLines({"[FrmMain]",
                                         "FormVersion=0",
                                         "Flags=" + std::to_string(placement.flags),
                                         "PixelsPerInch=96",
                                         std::string("MinMaxPos") + kSizeSuffix + "=" + minMax,
                                         "MinMaxPos=" + minMax,
                                         std::string("NormPos") + kSizeSuffix + "=" + normal,
                                         "NormPos=" + normal,
                                         "ToggleSwitchMakeSoundOnScreenChange_Checked=TRUE",
                                         "ToggleSwitchLogMouseAction_Checked=TRUE",
                                         "ToggleSwitchKeepApplicationOnTop_Checked=FALSE",
                                         "MenuItemShowScreenReached_Checked=FALSE",
                                         ""}));
    afterClose = ReadSettings();
  }
  EXPECT_EQ(ReadSettings(), afterClose) << "destruction after a save saves nothing new";
}

TEST_F(FormStorageTest, TheNextStartPutsTheWindowBackTurnsLoggingOnAndLeavesTheFileAsItWas) {
  const std::string file = CrLfLines({"[FrmMain]", "FormVersion=0", "Flags=0", "PixelsPerInch=96",
                                      "MinMaxPos(3200x1080)=-1,-1,-8,-8", "MinMaxPos=-1,-1,-8,-8",
                                      "NormPos(3200x1080)=100,50,733,644", "NormPos=100,50,733,644",
                                      "ToggleSwitchMakeSoundOnScreenChange_Checked=TRUE",
                                      "ToggleSwitchLogMouseAction_Checked=TRUE",
                                      "ToggleSwitchKeepApplicationOnTop_Checked=FALSE",
                                      "MenuItemShowScreenReached_Checked=TRUE", ""});
  WriteSettings(file);
  ProgramFixture program(Settings::Keep);
  app::TFrmMain& form = program.Form();
  EXPECT_FALSE(form.ToggleSwitchLogMouseAction->Checked()) << "the switches are restored at the first show";
  const SIZE designed = OuterSize(form);
  form.Show();
  const RECT r = WindowRect(form);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right - r.left, designed.cx) << "the stored right and bottom are not used";
  EXPECT_EQ(r.bottom - r.top, designed.cy);
  EXPECT_TRUE(form.ToggleSwitchLogMouseAction->Checked());
  EXPECT_TRUE(form.ToggleSwitchMakeSoundOnScreenChange->Checked());
  EXPECT_TRUE(form.MenuItemShowScreenReached->Checked());
  EXPECT_EQ(ReadSettings(), file);
  EXPECT_TRUE(program.Reports().empty());
}

// Wine gives back neither the placement's flags nor a maximised position that was
// set while the window was not maximised, so only the minimised position is seen.
TEST_F(FormStorageTest, TheStoredMinimisedPositionIsGivenBack) {
  WriteSettings(CrLfLines({"[FrmMain]", "Flags=1", "MinMaxPos=10,20,30,40", "NormPos=100,50"}));
  ProgramFixture program(Settings::Keep);
  program.Form().Show();
  const WINDOWPLACEMENT placement = Placement(program.Form());
  EXPECT_EQ(placement.ptMinPosition.x, 10);
  EXPECT_EQ(placement.ptMinPosition.y, 20);
}

TEST_F(FormStorageTest, SwitchValuesReadAsOnOrOffAndAnUnreadableOneLeavesTheSwitch) {
  struct Case {
    const char* line;  // the key's line, after "<key>"
    bool fromOff;      // what the logging switch (off by design) becomes
    bool fromOn;       // what the sound switch (on by design) becomes
  };
  const Case cases[] = {
      {"=Y", true, true},   {"=yes", true, true}, {"=  True  ", true, true}, {"=2", true, true},
      {"=n", false, false}, {"=0", false, false}, {"=", false, false},      {"", false, false},
      {"=maybe", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteSettings(CrLfLines({"[FrmMain]", std::string("ToggleSwitchLogMouseAction_Checked") + c.line,
                             std::string("ToggleSwitchMakeSoundOnScreenChange_Checked") + c.line}));
    ProgramFixture program(Settings::Keep);
    program.Form().Show();
    EXPECT_EQ(program.Form().ToggleSwitchLogMouseAction->Checked(), c.fromOff);
    EXPECT_EQ(program.Form().ToggleSwitchMakeSoundOnScreenChange->Checked(), c.fromOn);
    EXPECT_TRUE(program.Reports().empty()) << "an unreadable switch value says nothing";
  }
}

TEST_F(FormStorageTest, AStoredKeepOnTopActsAsAClickAtTheFirstShowAndAStoredOffClicksNothing) {
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored);
    WriteSettings(CrLfLines({"[FrmMain]", std::string("ToggleSwitchKeepApplicationOnTop_Checked=") +
                                              (stored ? "TRUE" : "FALSE")}));
    ProgramFixture program(Settings::Keep);
    app::TFrmMain& form = program.Form();
    int clicks = 0;
    form.ToggleSwitchKeepApplicationOnTop->OnClick = [&, handler = form.ToggleSwitchKeepApplicationOnTop->OnClick](
                                                         fw::TComponent* sender) {
      ++clicks;
      handler(sender);
    };
    EXPECT_FALSE(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) << "not while being created";
    form.Show();
    EXPECT_EQ(clicks, stored ? 1 : 0);
    EXPECT_EQ((GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, stored);
  }
}

TEST_F(FormStorageTest, TheStoredCornerIsUsedOnlyOnAMonitorAndAtTheSameDensity) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::optional<POINT> expected;  // none: centred
  };
  const Case cases[] = {
      {"corner on no monitor", {"NormPos=5000,50,5633,644"}, std::nullopt},
      {"bottom-right pixel on no monitor", {"NormPos=2600,50"}, std::nullopt},
      {"another density", {"PixelsPerInch=144", "NormPos=100,50,733,644"}, std::nullopt},
      {"the corner alone is enough", {"NormPos=100,50"}, POINT{100, 50}},
      {"blanks separate as commas do", {"NormPos= 100 , 50"}, POINT{100, 50}},
      {"this desktop size first", {"NormPos=300,150", "NormPos(3200x1080)=200,100"}, POINT{200, 100}},
      {"another desktop size is not used", {"NormPos=300,150", "NormPos(1920x1080)=200,100"}, POINT{300, 150}},
      {"an unreadable left is the designed one", {"NormPos=abc,50"}, POINT{0, 50}},
      {"a negative corner on the primary's left", {"NormPos=-10,50"}, std::nullopt},
      {"a corner at the end of the number range", {"NormPos=2147483000,2147483000"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines{"[FrmMain]", "ToggleSwitchLogMouseAction_Checked=TRUE"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    WriteSettings(CrLfLines(lines));
    ProgramFixture program(Settings::Keep);
    program.Form().Show();
    const POINT expected = c.expected.value_or(Centred(program.Form()));
    EXPECT_EQ(WindowRect(program.Form()).left, expected.x);
    EXPECT_EQ(WindowRect(program.Form()).top, expected.y);
    EXPECT_TRUE(program.Form().ToggleSwitchLogMouseAction->Checked()) << "the switches are restored either way";
    EXPECT_TRUE(program.Reports().empty());
  }
}

TEST_F(FormStorageTest, ANegativeVersionRestoresNothingAndTheNextSaveWritesEverything) {
  WriteSettings(CrLfLines({"[FrmMain]", "FormVersion=-1", "NormPos=100,50", "ToggleSwitchLogMouseAction_Checked=TRUE"}));
  ProgramFixture program(Settings::Keep);
  app::TFrmMain& form = program.Form();
  form.Show();
  const POINT centred = Centred(form);
  EXPECT_EQ(WindowRect(form).left, centred.x);
  EXPECT_FALSE(form.ToggleSwitchLogMouseAction->Checked());
  form.Close();
  const WINDOWPLACEMENT placement = Placement(form);
  const std::string minMax = Numbers(placement.ptMinPosition.x, placement.ptMinPosition.y,
                                     placement.ptMaxPosition.x, placement.ptMaxPosition.y);
  const SIZE size = OuterSize(form);
  const std::string normal = Numbers(centred.x, centred.y, centred.x + size.cx, centred.y + size.cy);
  EXPECT_EQ(ReadSettings(), CrLfLines({"[FrmMain]",
                                       "FormVersion=0",
                                       "NormPos=" + normal,
                                       "ToggleSwitchLogMouseAction_Checked=FALSE",
                                       "Flags=" + std::to_string(placement.flags),
                                       "PixelsPerInch=96",
                                       std::string("MinMaxPos") + kSizeSuffix + "=" + minMax,
                                       "MinMaxPos=" + minMax,
                                       std::string("NormPos") + kSizeSuffix + "=" + normal,
                                       "ToggleSwitchMakeSoundOnScreenChange_Checked=TRUE",
                                       "ToggleSwitchKeepApplicationOnTop_Checked=FALSE",
                                       "MenuItemShowScreenReached_Checked=FALSE",
                                       ""}));
}

TEST_F(FormStorageTest, AnUnreadableNumberIsReportedAndOnlyTheVersionIsSavedAfterIt) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"flags", {"Flags=abc", "NormPos=100,50"}},
      {"density", {"PixelsPerInch=abc", "NormPos=100,50"}},
      {"density without a location", {"PixelsPerInch=abc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines{"[FrmMain]"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.push_back("ToggleSwitchLogMouseAction_Checked=TRUE");
    WriteSettings("; a comment goes at the first write\r\n" + CrLfLines(lines));
    ProgramFixture program(Settings::Keep);
    app::TFrmMain& form = program.Form();
    form.Show();
    EXPECT_EQ(program.Reports(), std::vector<std::wstring>{L"'abc' is not a valid integer value"});
    EXPECT_EQ(WindowRect(form).left, Centred(form).x) << "the window is still shown, centred";
    EXPECT_FALSE(form.ToggleSwitchLogMouseAction->Checked()) << "the rest of the restore is skipped";
    lines.push_back("");
    EXPECT_EQ(ReadSettings(), CrLfLines(lines)) << "the group was closed after the error";
    form.ToggleSwitchLogMouseAction->SetChecked(true);
    form.Close();
    lines.insert(lines.end() - 1, "FormVersion=0");
    EXPECT_EQ(ReadSettings(), CrLfLines(lines)) << "only the version is saved, at the end of its section";
  }
}

TEST_F(FormStorageTest, NamesInAnotherCaseAreFoundAndKeptAndCommentsGoAtTheFirstShow) {
  WriteSettings("; written by hand\r\n[frmmain]\r\nformversion=0\r\nnormpos=100,50\r\n");
  ProgramFixture program(Settings::Keep);
  app::TFrmMain& form = program.Form();
  form.Show();
  EXPECT_EQ(WindowRect(form).left, 100);
  EXPECT_EQ(ReadSettings(), "[frmmain]\r\nformversion=0\r\nnormpos=100,50\r\n\r\n");
  form.Close();
  const std::string saved = ReadSettings().value_or("");
  EXPECT_EQ(saved.rfind("[frmmain]\r\nformversion=0\r\nnormpos=100,50,", 0), 0u) << saved;
  EXPECT_NE(saved.find("\r\nFlags="), std::string::npos) << saved;
  EXPECT_EQ(saved.find("[FrmMain]"), std::string::npos);
}

TEST_F(FormStorageTest, AReadOnlyFileIsAppliedAndNeverWritten) {
  const std::string file = CrLfLines({"[FrmMain]", "NormPos=100,50", "ToggleSwitchLogMouseAction_Checked=TRUE"});
  WriteSettings(file);
  SetFileAttributesW(SettingsFilePath().c_str(), FILE_ATTRIBUTE_READONLY);
  // Wine refuses to replace a read-only file by itself, so the file's bytes alone
  // would not show a write being tried: count the tries too.
  const FileStepCount writes(fw::FileStep::CreateTemporary);
  {
    ProgramFixture program(Settings::Keep);
    program.Form().Show();
    EXPECT_EQ(WindowRect(program.Form()).left, 100);
    EXPECT_TRUE(program.Form().ToggleSwitchLogMouseAction->Checked());
    program.Form().ToggleSwitchMakeSoundOnScreenChange->SetChecked(false);
    program.Form().Close();
  }
  EXPECT_EQ(writes.Count(), 0);
  EXPECT_EQ(ReadSettings(), file);
}

TEST_F(FormStorageTest, ARefusedCloseSavesNothingAndDestructionWithoutACloseSaves) {
  bool destroyed = false;
  {
    ProgramFixture program;
    app::TFrmMain& form = program.Form();
    form.Show();
    form.OnCloseQuery = [storeStep = form.OnCloseQuery](fw::TComponent* sender, bool& canClose) {
      canClose = false;
      storeStep(sender, canClose);
    };
    form.Close();
    EXPECT_EQ(SendMessageW(form.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), FALSE)
        << "a refused close also refuses the end of the session";
    EXPECT_EQ(ReadSettings(), std::string()) << "the refused close saved nothing";
    EXPECT_FALSE(form.JvFormStorageMain->Saved());
    form.ToggleSwitchLogMouseAction->SetChecked(true);
    form.OnDestroy = [&destroyed, storeStep = form.OnDestroy](fw::TComponent* sender) {
      EXPECT_NE(app::HookHandle.get(), nullptr);
      storeStep(sender);
      destroyed = true;
      EXPECT_NE(ReadSettings().value_or("").find("ToggleSwitchLogMouseAction_Checked=TRUE"), std::string::npos)
          << "saved at destruction";
      EXPECT_EQ(app::HookHandle.get(), nullptr) << "and FormDestroy ran after the save";
    };
  }
  EXPECT_TRUE(destroyed);
}

TEST_F(FormStorageTest, TheEndOfTheSessionAsksTheCloseQueryWhichSaves) {
  ProgramFixture program;
  program.Form().Show();
  EXPECT_EQ(SendMessageW(program.Form().Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  EXPECT_NE(ReadSettings().value_or("").find("NormPos="), std::string::npos);
}

// Windows asks whether the session may end while another program holds the file
// with no sharing at all: the save cannot read it, and shows nothing, since a box
// would keep the session from ending or go with the process. Once the hold is
// over, the end of the session saves the changed option; a session that goes on
// after all reports the error, once, and writes nothing then.
TEST_F(FormStorageTest, AFileHeldWhenTheSessionEndsShowsNothingAndIsSavedWhenItEnds) {
  for (const bool ending : {true, false}) {
    SCOPED_TRACE(ending ? "the session ends" : "the session goes on");
    ProgramFixture program;
    app::TFrmMain& form = program.Form();
    form.Show();
    const std::optional<std::string> shown = ReadSettings();
    form.ToggleSwitchLogMouseAction->SetChecked(true);
    {
      const FileHold hold(SettingsFilePath(), GENERIC_READ, 0);
      ASSERT_TRUE(hold.Held());
      EXPECT_EQ(SendMessageW(form.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
      PumpMessages(100);
      EXPECT_TRUE(program.Reports().empty()) << "shown while the session ends";
    }
    EXPECT_EQ(ReadSettings(), shown);
    SendMessageW(form.Handle(), WM_ENDSESSION, ending ? TRUE : FALSE, ENDSESSION_LOGOFF);
    PumpMessages(100);
    if (ending) {
      EXPECT_NE(ReadSettings().value_or("").find("ToggleSwitchLogMouseAction_Checked=TRUE"), std::string::npos)
          << "not saved when the session ended";
      EXPECT_TRUE(program.Reports().empty());
    } else {
      EXPECT_EQ(ReadSettings(), shown) << "written when the session went on";
      EXPECT_EQ(program.Reports(),
                std::vector<std::wstring>{L"Cannot open file " + app::DmMain->JvAppIniFileStorageMain->FileName()});
      SendMessageW(form.Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
      PumpMessages(100);
      EXPECT_EQ(program.Reports().size(), 1u) << "reported again";
    }
  }
}

// The save at the query and the one more try at the end both meet a file that
// another program holds for good with read sharing: each gives up, and together
// they stay within Windows' five seconds, even after a slow first save, whose
// excess the last try gives up. The clock's pauses cost no time.
TEST_F(FormStorageTest, TheQueryAndTheEndOfTheSessionTogetherStayWithinFiveSeconds) {
  for (const std::uint32_t slowFlush : {0u, 1500u}) {
    SCOPED_TRACE(testing::Message() << "the first flush takes " << slowFlush << " ms more");
    ProgramFixture program;
    app::TFrmMain& form = program.Form();
    form.Show();
    const std::optional<std::string> shown = ReadSettings();
    form.ToggleSwitchLogMouseAction->SetChecked(true);
    FastRetryClock clock;
    int flushes = 0;
    int tries = 0;
    const FileStepFailures slow([&](fw::FileStep step) -> DWORD {
      if (step == fw::FileStep::Flush && ++flushes == 1) clock.Skip(slowFlush);
      if (step == fw::FileStep::Replace) ++tries;
      return ERROR_SUCCESS;
    });
    const FileHold hold(SettingsFilePath(), GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(hold.Held());
    const std::uint64_t start = clock.Now();
    EXPECT_EQ(SendMessageW(form.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    const std::uint64_t query = clock.Now() - start;
    const int triesAtQuery = tries;
    SendMessageW(form.Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    const std::uint64_t end = clock.Now() - start - query;
    EXPECT_GE(query, 2000u - core::kLastResortReserveMilliseconds + slowFlush)
        << "the save at the query gave up early";
    EXPECT_GT(tries, triesAtQuery) << "no try when the session ended";
    // What the end of the session had left; on a loaded machine the query alone may
    // have used nearly all of the 4.5 s.
    const std::int64_t left = std::min<std::int64_t>(2000, 4500 - static_cast<std::int64_t>(query)) -
                              static_cast<std::int64_t>(core::kLastResortReserveMilliseconds);
    EXPECT_GE(static_cast<std::int64_t>(end), std::max<std::int64_t>(left, 0)) << "the last try gave up early";
    EXPECT_LT(query + end, 5000u) << "past Windows' patience";
    EXPECT_EQ(ReadSettings(), shown);
    PumpMessages(50);
    EXPECT_TRUE(program.Reports().empty());
    std::cout << "query " << query << " ms, end " << end << " ms, " << tries << " tries\n";
  }
}

// Whether the file has the logging option as `on`.
bool FileHasLogging(bool on) {
  const std::string line = std::string("ToggleSwitchLogMouseAction_Checked=") + (on ? "TRUE" : "FALSE");
  return ReadSettings().value_or("").find(line) != std::string::npos;
}

// Whether the save on change's one-shot timer is still set: a timer that is not
// there cannot be killed.
bool ChangeSaveTimerSet() { return KillTimer(fw::Application->Handle(), fw::kChangeSaveTimer) != FALSE; }

// The save on change's pauses, shortened in the ratio of the program's (500 ms to
// gather, 1 s then doubling after a hold) so that a test waits tenths, not seconds.
struct ShortChangePauses : ScopedOverride<decltype(fw::ChangeSavePause)> {
  explicit ShortChangePauses(int shortenedBy = 10)
      : ScopedOverride(fw::ChangeSavePause,
                       [shortenedBy](int refusals) { return core::ChangeSavePause(refusals) / shortenedBy; }) {}
};

// The user's change of an option, by the mouse, the keyboard or an accessibility
// client, is in the file about half a second later, without a close; changes made
// meanwhile join the same save; and once it went through no timer is left.
TEST_F(FormStorageTest, AUsersChangeIsInTheFileAtOnceAndChangesMadeMeanwhileMakeOneSave) {
  struct Case {
    const char* how;
    void (*change)(fw::TCustomToggleSwitch& toggle);
  };
  const Case cases[] = {
      {"a click",
       [](fw::TCustomToggleSwitch& toggle) {
         SendMessageW(toggle.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
         SendMessageW(toggle.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
       }},
      {"Space",
       [](fw::TCustomToggleSwitch& toggle) {
         SendMessageW(toggle.Handle(), WM_KEYDOWN, VK_SPACE, 0);
         SendMessageW(toggle.Handle(), WM_KEYUP, VK_SPACE, 0);
       }},
      {"an accessibility client", [](fw::TCustomToggleSwitch& toggle) { toggle.DoAccessibleDefaultAction(); }},
  };
  // A fifth of the program's pauses: 100 ms to gather the changes.
  const ShortChangePauses pauses(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ProgramFixture program;
    app::TFrmMain& form = program.Form();
    form.Show();
    PumpMessages(50);
    const FileStepCount flushes(fw::FileStep::Flush);
    const ULONGLONG changed = GetTickCount64();
    c.change(*form.ToggleSwitchLogMouseAction);
    ASSERT_TRUE(form.ToggleSwitchLogMouseAction->IsOn());
    PumpMessages(30);
    c.change(*form.ToggleSwitchLogMouseAction);  // off again, within the delay
    c.change(*form.ToggleSwitchLogMouseAction);  // and on
    EXPECT_FALSE(FileHasLogging(true)) << "saved before the delay";
    PumpMessages(1000, [] { return FileHasLogging(true); });
    const ULONGLONG took = GetTickCount64() - changed;
    EXPECT_TRUE(FileHasLogging(true));
    EXPECT_GE(took, 90u);
    EXPECT_LT(took, 600u);
    PumpMessages(250);
    EXPECT_EQ(flushes.Count(), 1) << "the three changes made more than one save";
    EXPECT_FALSE(form.JvFormStorageMain->ChangeSavePending());
    EXPECT_FALSE(ChangeSaveTimerSet()) << "a timer is left to wake the program";
    std::cout << c.how << ": in the file after " << took << " ms (the delay shortened to 100 ms)\n";
  }
}

// What code changes, and a move made by another program, is no choice of the
// user's and makes no save; the end of the user's move of the window does.
TEST_F(FormStorageTest, OnlyTheUsersChangesAndTheEndOfTheirMoveMakeASave) {
  const ShortChangePauses pauses;
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  form.Show();
  PumpMessages(50);
  const std::optional<std::string> shown = ReadSettings();
  form.ToggleSwitchLogMouseAction->SetChecked(true);
  form.ToggleSwitchKeepApplicationOnTop->SetChecked(true);
  form.ToggleSwitchKeepApplicationOnTop->SetChecked(false);
  SetWindowPos(form.Handle(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpMessages(300);
  EXPECT_EQ(ReadSettings(), shown) << "a change made by code was saved";
  EXPECT_FALSE(ChangeSaveTimerSet());

  // The modal loop of a move by the title bar ends with WM_EXITSIZEMOVE.
  SendMessageW(form.Handle(), WM_EXITSIZEMOVE, 0, 0);
  PumpMessages(1000, [] { return ReadSettings().value_or("").find("NormPos=40,30,") != std::string::npos; });
  EXPECT_NE(ReadSettings().value_or("").find("NormPos=40,30,"), std::string::npos);
  EXPECT_TRUE(FileHasLogging(true)) << "what the store holds goes with it";
}

// The plate's menu item is a choice the user makes as a switch is: chosen from the
// menu, it is in the file once the pause has passed, with no close; set by code (the
// restore at start) it is not.
TEST_F(FormStorageTest, ThePlatesMenuItemChosenIsInTheFileWithoutAClose) {
  const ShortChangePauses pauses;
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  form.Show();
  PumpMessages(50);
  const auto plateIn = [] {
    return ReadSettings().value_or("").find("MenuItemShowScreenReached_Checked=TRUE") != std::string::npos;
  };
  form.MenuItemShowScreenReached->SetChecked(true);
  PumpMessages(300);
  EXPECT_FALSE(plateIn()) << "a change made by code was saved";
  form.MenuItemShowScreenReached->SetChecked(false);
  form.MenuItemShowScreenReached->Click();
  ASSERT_TRUE(form.MenuItemShowScreenReached->Checked());
  PumpMessages(1000, plateIn);
  EXPECT_TRUE(plateIn()) << "the choice was not saved";
  PumpMessages(50);
  EXPECT_FALSE(ChangeSaveTimerSet()) << "a timer is left to wake the program";
}

// Another program holds the file (a scanner reading it; a sync client sharing
// nothing): the save on change is tried once, never waits for it, and is tried
// again from a timer, after growing pauses, until it goes through; then nothing is
// left waking. A read-only file is not tried again.
TEST_F(FormStorageTest, ASaveOnChangeNeverWaitsForAHeldFileAndIsTriedAgainUntilItGoesThrough) {
  const ShortChangePauses pauses;
  struct Case {
    const char* what;
    DWORD share;      // of the hold
    bool readOnly;    // the file marked read-only instead
  };
  const Case cases[] = {
      {"held with read sharing", FILE_SHARE_READ, false},
      {"held without sharing", 0, false},
      {"marked read-only", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFixture program;
    app::TFrmMain& form = program.Form();
    form.Show();
    PumpMessages(50);
    int waits = 0;
    const FileStepCount renames(fw::FileStep::Replace);
    const ScopedOverride<fw::RetryClock> clock(
        fw::ReplaceRetryClock, {[] { return static_cast<std::uint64_t>(GetTickCount64()); },
                                [&waits](std::uint32_t) { ++waits; }});
    if (c.readOnly) {
      ASSERT_TRUE(SetFileAttributesW(SettingsFilePath().c_str(), FILE_ATTRIBUTE_READONLY));
      form.ToggleSwitchLogMouseAction->ToggleByUser();
      PumpMessages(400);
      EXPECT_FALSE(FileHasLogging(true));
      EXPECT_EQ(renames.Count(), 0);
      EXPECT_FALSE(ChangeSaveTimerSet()) << "a read-only file is tried again";
      continue;
    }
    {
      const FileHold hold(SettingsFilePath(), GENERIC_READ, c.share);
      ASSERT_TRUE(hold.Held());
      form.ToggleSwitchLogMouseAction->ToggleByUser();
      PumpMessages(450);  // the first try, 50 ms in, and the retries at 150 and 350 ms
      EXPECT_FALSE(FileHasLogging(true));
      EXPECT_TRUE(form.JvFormStorageMain->ChangeSavePending()) << "given up while held";
    }
    PumpMessages(2000, [] { return FileHasLogging(true); });  // the next at 750 ms
    EXPECT_TRUE(FileHasLogging(true)) << "not tried again once the hold ended";
    EXPECT_EQ(waits, 0) << "the save on change waited for the file";
    if (c.share != 0) {
      EXPECT_GE(renames.Count(), 3) << "the renames refused while held";
    }
    PumpMessages(200);
    EXPECT_FALSE(ChangeSaveTimerSet()) << "a timer is left to wake the program";
    EXPECT_TRUE(program.Reports().empty());
  }
}

// A hold that a save on change cannot pass (an editor or a log reader sharing
// reading and writing: the rename and, under Wine, ReplaceFileW are refused) is
// passed by the close, which writes in place as its last resort; a save on change
// never does.
TEST_F(FormStorageTest, AChangeStillUnsavedAtTheCloseIsSavedThereInPlace) {
  const ShortChangePauses pauses;
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  form.Show();
  PumpMessages(50);
  const FileHold hold(SettingsFilePath(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(hold.Held());
  const FileStepCount inPlace(fw::FileStep::WriteInPlace);
  form.ToggleSwitchLogMouseAction->ToggleByUser();
  PumpMessages(400);
  EXPECT_FALSE(FileHasLogging(true));
  EXPECT_EQ(inPlace.Count(), 0) << "a save on change wrote in place";
  FastRetryClock clock;
  form.Close();
  EXPECT_TRUE(FileHasLogging(true)) << "the close lost the option";
  EXPECT_EQ(inPlace.Count(), 1);
  EXPECT_FALSE(ChangeSaveTimerSet());
  EXPECT_TRUE(program.Reports().empty());
}

// A forced shutdown sends WM_ENDSESSION without a query; an installer's Restart
// Manager sends both with ENDSESSION_CLOSEAPP and waits for the program to go; a
// WM_CLOSE reaching the hidden application window is a close of the program. Each
// saves an option that code set (no save on change before it); the installer's and
// the WM_CLOSE end the message loop as a close does, and the hidden window lives on
// until the program's end.
TEST_F(FormStorageTest, EveryWayOfEndingTheProgramSavesAndOnlyALogOffLeavesTheLoopRunning) {
  struct Message {
    bool toForm;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  struct Case {
    const char* what;
    std::vector<Message> messages;
    bool ends;
  };
  const Case cases[] = {
      {"a forced log-off, no query", {{true, WM_ENDSESSION, TRUE, LPARAM(ENDSESSION_LOGOFF)}}, false},
      {"a forced shutdown, no query", {{true, WM_ENDSESSION, TRUE, 0}}, false},
      {"an installer, with its query",
       {{true, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP}, {true, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP}},
       true},
      {"an installer, without a query", {{true, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP}}, true},
      {"WM_CLOSE at the hidden window", {{false, WM_CLOSE, 0, 0}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFixture program;
    app::TFrmMain& form = program.Form();
    form.Show();
    PumpMessages(50);
    form.ToggleSwitchLogMouseAction->SetChecked(true);
    for (const Message& m : c.messages) {
      SendMessageW(m.toForm ? form.Handle() : fw::Application->Handle(), m.message, m.wParam, m.lParam);
    }
    EXPECT_TRUE(FileHasLogging(true)) << "not saved";
    EXPECT_EQ(fw::Application->Terminated(), c.ends);
    EXPECT_TRUE(IsWindow(fw::Application->Handle())) << "the hidden window was destroyed under the form";
    EXPECT_TRUE(IsWindow(form.Handle()));
    PumpMessages(50);
    EXPECT_TRUE(program.Reports().empty());
  }
}

TEST_F(FormStorageTest, LaterShowingsDoNotRestoreAgain) {
  WriteSettings(CrLfLines({"[FrmMain]", "NormPos=100,50"}));
  ProgramFixture program(Settings::Keep);
  app::TFrmMain& form = program.Form();
  form.Show();
  form.Hide();
  WriteSettings(CrLfLines({"[FrmMain]", "NormPos=300,150", "ToggleSwitchLogMouseAction_Checked=TRUE"}));
  form.Show();
  EXPECT_EQ(WindowRect(form).left, 100);
  EXPECT_FALSE(form.ToggleSwitchLogMouseAction->Checked());
}

TEST_F(FormStorageTest, ASaveCutShortAtAnyStepLeavesThePreviousFileWhole) {
  const std::string file = CrLfLines({"[FrmMain]", "FormVersion=0", "NormPos=100,50,733,644", ""});
  for (const fw::FileStep step :
       {fw::FileStep::CreateTemporary, fw::FileStep::Write, fw::FileStep::Flush, fw::FileStep::Replace}) {
    SCOPED_TRACE(static_cast<int>(step));
    WriteSettings(file);
    ProgramFixture program(Settings::Keep);
    program.Form().Show();
    // A full disk, which also stops the rewriting in place that a refused creation
    // of the temporary file would lead to.
    const FileStepFailures failing(
        [step](fw::FileStep at) -> DWORD { return at == step ? ERROR_DISK_FULL : ERROR_SUCCESS; });
    program.Form().ToggleSwitchLogMouseAction->SetChecked(true);
    program.Form().Close();
    EXPECT_EQ(ReadSettings(), file);
    EXPECT_TRUE(program.Reports().empty()) << "a failed write says nothing";
    const std::wstring folder = SettingsFilePath().substr(0, SettingsFilePath().rfind(L'\\'));
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\dvn*").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "no temporary file is left behind";
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
  }
}

}  // namespace
}  // namespace dorvane::test
