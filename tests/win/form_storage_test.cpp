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

#include "framework/ini_storage.h"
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
  int writes = 0;
  const FileStepFailures counted([&writes](fw::FileStep step) -> DWORD {
    if (step == fw::FileStep::CreateTemporary) ++writes;
    return ERROR_SUCCESS;
  });
  {
    ProgramFixture program(Settings::Keep);
    program.Form().Show();
    EXPECT_EQ(WindowRect(program.Form()).left, 100);
    EXPECT_TRUE(program.Form().ToggleSwitchLogMouseAction->Checked());
    program.Form().ToggleSwitchMakeSoundOnScreenChange->SetChecked(false);
    program.Form().Close();
  }
  EXPECT_EQ(writes, 0);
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
    EXPECT_GE(query, 2000u + slowFlush) << "the save at the query gave up early";
    EXPECT_GT(tries, triesAtQuery) << "no try when the session ended";
    EXPECT_GE(end, std::min<std::uint64_t>(2000, 4500 - query)) << "the last try gave up early";
    EXPECT_LT(query + end, 5000u) << "past Windows' patience";
    EXPECT_EQ(ReadSettings(), shown);
    PumpMessages(50);
    EXPECT_TRUE(program.Reports().empty());
    std::cout << "query " << query << " ms, end " << end << " ms, " << tries << " tries\n";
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
