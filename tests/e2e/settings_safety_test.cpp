// The settings file of the real program survives whatever happens to a run: a
// kill at any moment of its close and save, a file it cannot read, a folder in
// the file's place. One 1920x1080 monitor, as for the other settings tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "driver.h"

#include <shellapi.h>  // after <windows.h>, which driver.h brings

namespace dorvane::e2e {
namespace {


double Milliseconds() {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER counter{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Waits `milliseconds` to a fraction of a millisecond, which Sleep cannot.
void Spin(double milliseconds) {
  const double end = Milliseconds() + milliseconds;
  while (Milliseconds() < end) {
  }
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

// The names in a folder that match a pattern, "." and ".." left out.
std::vector<std::wstring> Listing(const std::wstring& folder, const wchar_t* pattern = L"*") {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

// The program's temporary files in a folder.
std::vector<std::wstring> TemporaryFiles(const std::wstring& folder) { return Listing(folder, L"dvn*.tmp"); }

// A settings file as a save of the program writes it: the section, the eleven keys
// in their order, an empty line, CR LF throughout.
const std::regex kCompleteFile(
    "\\[FrmMain\\]\r\n"
    "FormVersion=0\r\n"
    "Flags=-?[0-9]+\r\n"
    "PixelsPerInch=96\r\n"
    "MinMaxPos\\(1920x1080\\)=(-?[0-9]+,){3}-?[0-9]+\r\n"
    "MinMaxPos=(-?[0-9]+,){3}-?[0-9]+\r\n"
    "NormPos\\(1920x1080\\)=(-?[0-9]+,){3}-?[0-9]+\r\n"
    "NormPos=(-?[0-9]+,){3}-?[0-9]+\r\n"
    "ToggleSwitchMakeSoundOnScreenChange_Checked=(TRUE|FALSE)\r\n"
    "ToggleSwitchLogMouseAction_Checked=(TRUE|FALSE)\r\n"
    "ToggleSwitchKeepApplicationOnTop_Checked=(TRUE|FALSE)\r\n"
    "MenuItemShowScreenReached_Checked=(TRUE|FALSE)\r\n"
    "\r\n");

std::optional<bool> KeepOnTopIn(const std::string& file) {
  if (!std::regex_match(file, kCompleteFile)) return std::nullopt;
  return file.find(std::string(kOnTop) + "=TRUE\r\n") != std::string::npos;
}

// Clicks the keep-on-top switch and waits for the window to change band; the
// pointer is moved only when it is not on the switch already (each run's window
// stands where the last one stood), as a move costs a pause for Wine's X pointer.
bool ToggleKeepOnTop(const Program& program) {
  HWND main = program.MainWindow();
  const bool before = TopMost(main);
  RECT r{};
  GetWindowRect(program.KeepOnTopSwitch(), &r);
  const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  POINT cursor{};
  GetCursorPos(&cursor);
  if (cursor.x != centre.x || cursor.y != centre.y) MoveTo(centre.x, centre.y);
  Click(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  return WaitFor(3000, [&] { return TopMost(main) != before; });
}

// Closes the program normally and records when the settings folder changed,
// in milliseconds after the close request, and when the process ended.
std::vector<double> CloseWatchingTheFolder(Program& program, const std::wstring& folder, double& ended) {
  HANDLE change = FindFirstChangeNotificationW(folder.c_str(), FALSE,
                                               FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE);
  std::vector<double> changes;
  const double start = Milliseconds();
  program.PostClose();
  while (program.Running() && Milliseconds() - start < 15000) {
    if (change != INVALID_HANDLE_VALUE && WaitForSingleObject(change, 2) == WAIT_OBJECT_0) {
      changes.push_back(Milliseconds() - start);
      FindNextChangeNotification(change);
    }
  }
  if (change != INVALID_HANDLE_VALUE) FindCloseChangeNotification(change);
  ended = Milliseconds() - start;
  return changes;
}

// An icon of the test's own in the notification area, as any desktop has some.
// Under Wine, emptying its tray window costs about two seconds, paid by the
// program's close when it removes the last icon and, after a kill, by the next
// start; with another icon there, neither is paid.
class OtherTrayIcon {
 public:
  OtherTrayIcon()
      : window_(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uFlags = NIF_ICON;
    data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    shown_ = window_ != nullptr && Shell_NotifyIconW(NIM_ADD, &data);
  }
  // The icon goes with its window, as when a program ends without removing it.
  ~OtherTrayIcon() { DestroyWindow(window_); }
  OtherTrayIcon(const OtherTrayIcon&) = delete;
  OtherTrayIcon& operator=(const OtherTrayIcon&) = delete;
  bool Shown() const { return shown_; }

 private:
  HWND window_;
  bool shown_ = false;
};

// The program is killed at 64 moments after it was asked to close, each run with
// the keep-on-top option changed: the file is then the old one or the complete
// new one, and the temporary file a kill may leave is gone after the next start.
// Most moments are spread over the first tens of milliseconds, where the close
// saves; a few fall on the rest of the exit, until the process ends.
TEST(SettingsSafety, AKillAtAnyMomentOfTheCloseLeavesTheOldFileOrTheCompleteNewOne) {
  ASSERT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1920) << "one 1920x1080 monitor";
  const OtherTrayIcon otherIcon;
  ASSERT_TRUE(otherIcon.Shown());
  const std::wstring file = SettingsFilePath();
  const std::wstring folder = FolderOf(file);

  // A first, normal run gives the file and the moments of the two writes.
  std::vector<double> changes;
  double ended = 0;
  {
    Program program(Settings::Fresh);
    ASSERT_TRUE(ToggleKeepOnTop(program));
    changes = CloseWatchingTheFolder(program, folder, ended);
    ASSERT_FALSE(program.Running());
  }
  ASSERT_GE(changes.size(), 1u) << "the close wrote nothing";
  const double firstWrite = changes.front();
  ASSERT_TRUE(KeepOnTopIn(ReadFileBytes(file).value_or("")).value_or(false)) << "the first close saved no file";

  struct Kill {
    double delay;
    const char* outcome = "";
    bool leftTemporary = false;
  };
  // 60 moments over the save and 4 over the rest of the exit, in a scrambled order
  // so that a change of the machine's load does not favour one end.
  const double span = std::max(40.0, 3 * firstWrite);
  std::vector<Kill> kills;
  for (int i = 0; i < 60; ++i) kills.push_back({span * i / 60});
  for (int i = 0; i < 4; ++i) kills.push_back({span + (ended - span) * (i + 1) / 6});
  for (std::size_t i = 0; i < kills.size(); ++i) std::swap(kills[i], kills[(i * 37 + 11) % kills.size()]);

  for (Kill& kill : kills) {
    SCOPED_TRACE(testing::Message() << "killed " << kill.delay << " ms after the close request");
    const std::string old = ReadFileBytes(file).value_or("(missing)");
    const std::optional<bool> wasOnTop = KeepOnTopIn(old);
    ASSERT_TRUE(wasOnTop.has_value()) << testing::PrintToString(old);
    Program program(Settings::Keep);
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::wstring>{}) << "left by the last kill, after this start's write";
    ASSERT_EQ(TopMost(program.MainWindow()), *wasOnTop) << "the option was not restored";
    ASSERT_TRUE(ToggleKeepOnTop(program));
    program.PostClose();
    Spin(kill.delay);
    program.Kill();


    const std::optional<std::string> after = ReadFileBytes(file);
    ASSERT_TRUE(after.has_value()) << "no settings file";
    if (*after == old) {
      kill.outcome = "old";
    } else if (KeepOnTopIn(*after) == !*wasOnTop) {
      kill.outcome = "new";
    } else {
      ADD_FAILURE() << "neither the old file nor the complete new one: " << testing::PrintToString(*after);
      kill.outcome = "bad";
    }
    kill.leftTemporary = !TemporaryFiles(folder).empty();
  }

  // One more run, closed normally, with a temporary file as a kill in an earlier
  // session would have left it: it goes, as does anything the last kill left, and
  // the close saves as ever.
  ASSERT_TRUE(WriteFileBytes(folder + L"\\dvn0BADF00D.tmp", "[FrmMain]\r\nFormVers"));
  {
    const std::optional<bool> wasOnTop = KeepOnTopIn(ReadFileBytes(file).value_or(""));
    ASSERT_TRUE(wasOnTop.has_value());
    Program program(Settings::Keep);
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::wstring>{});
    ASSERT_TRUE(ToggleKeepOnTop(program));
    ASSERT_EQ(program.CloseAndWait(), 0u);
    EXPECT_EQ(KeepOnTopIn(ReadFileBytes(file).value_or("")), !*wasOnTop);
  }
  EXPECT_EQ(TemporaryFiles(folder), std::vector<std::wstring>{});

  std::sort(kills.begin(), kills.end(), [](const Kill& a, const Kill& b) { return a.delay < b.delay; });
  std::map<std::string, int> counts;
  int temporaries = 0;
  std::printf("writes of a normal close at");
  for (const double at : changes) std::printf(" %.1f", at);
  std::printf(" ms, the process ended at %.1f ms\nkills (ms after the close request: outcome):", ended);
  for (const Kill& kill : kills) {
    ++counts[kill.outcome];
    temporaries += kill.leftTemporary ? 1 : 0;
    std::printf(" %.1f:%s%s", kill.delay, kill.outcome, kill.leftTemporary ? "+tmp" : "");
  }
  std::printf("\nold %d, new %d, bad %d; %d kills left a temporary file\n", counts["old"], counts["new"],
              counts["bad"], temporaries);
  EXPECT_GE(counts["old"], 1) << "no kill came before the save: the test proves little";
  EXPECT_GE(counts["new"], 1) << "no kill came after the save: the test proves little";
}

// Between the close's save and the process's end (about a tenth of a second
// here, seconds where the tray icon's removal waits), another copy of the program
// or the user may write the file: it stays as they wrote it, byte for byte.
TEST(SettingsSafety, WhatAnotherProgramWritesWhileTheProgramExitsStays) {
  const std::wstring file = SettingsFilePath();
  int whileRunning = 0;
  for (const int delay : {0, 10, 25, 50, 80}) {
    SCOPED_TRACE(testing::Message() << "written " << delay << " ms after the close's save");
    Program program(Settings::Fresh);
    program.PostClose();
    std::string saved;
    ASSERT_TRUE(WaitFor(10000, [&] {
      saved = ReadFileBytes(file).value_or("");
      return std::regex_match(saved, kCompleteFile);
    })) << "the close saved no file";
    Sleep(delay);
    const std::string written = saved + "[Other]\r\nA=1\r\n";
    ASSERT_TRUE(WriteFileBytes(file, written));
    whileRunning += program.Running() ? 1 : 0;
    ASSERT_EQ(program.WaitForExit(15000), 0u);
    EXPECT_EQ(ReadFileBytes(file).value_or("(missing)"), written);
  }
  EXPECT_GE(whileRunning, 3) << "the program ended before the file was written: the test proves little";
}

// Another program holds the file from before an option is changed until after
// the close: a scanner with read sharing for 0.8 s, an editor or a log reader with
// reading and writing shared, or a holder sharing everything, each until the program
// has ended (at most 10 s, so that a loaded machine's slow exit still ends inside the
// hold; the close itself takes about 2 s). Windows
// refuses a rename over a file anyone holds, so the save on change cannot pass;
// the close's save retries the rename, then tries ReplaceFileW, then writes in
// place, and ends within its two seconds. The option changed in this run is kept.
TEST(SettingsSafety, AFileHeldByAnotherProgramAcrossTheCloseStillGetsTheChangedOption) {
  const std::wstring file = SettingsFilePath();
  struct Hold {
    const char* what;
    DWORD access, share, milliseconds;
    bool endsWhileHeld;
  };
  const Hold holds[] = {
      {"read sharing, 0.8 s", GENERIC_READ, FILE_SHARE_READ, 800, false},
      {"read and write sharing", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, 10000, true},
      {"every sharing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 10000, true},
  };
  for (const Hold& h : holds) {
    SCOPED_TRACE(h.what);
    Program program(Settings::Fresh);
    fw::UniqueFile held(CreateFileW(file.c_str(), h.access, h.share, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held) << "no file to hold";
    ASSERT_TRUE(ToggleKeepOnTop(program));
    const double start = Milliseconds();
    program.PostClose();
    DWORD exitCode = program.WaitForExit(static_cast<int>(h.milliseconds));
    const bool runningAtRelease = exitCode == STILL_ACTIVE;
    const double endedWhileHeld = Milliseconds() - start;
    held.reset();
    if (runningAtRelease) exitCode = program.WaitForExit(15000);
    const double ended = runningAtRelease ? Milliseconds() - start : endedWhileHeld;
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(KeepOnTopIn(ReadFileBytes(file).value_or("")), true) << "the changed option was lost";
    if (h.endsWhileHeld) {
      EXPECT_FALSE(runningAtRelease) << "the close waited for the hold to end";
    }
    EXPECT_EQ(TemporaryFiles(FolderOf(file)), std::vector<std::wstring>{});
    EXPECT_EQ(Listing(FolderOf(file), L"rf*.tmp"), std::vector<std::wstring>{});
    std::printf("%s: the process ended %.0f ms after the close request, %s the hold ended\n", h.what, ended,
                runningAtRelease ? "after" : "before");
  }
}

// A choice is in the file within two seconds of the click, with no close, and a
// kill (Task Manager, a crash, a forced shutdown) leaves it there.
TEST(SettingsSafety, AChoiceIsInTheFileWithinTwoSecondsAndOutlivesAKill) {
  const std::wstring file = SettingsFilePath();
  Program program(Settings::Fresh);
  const double start = Milliseconds();
  ASSERT_TRUE(ToggleKeepOnTop(program));
  const bool saved = WaitFor(2000, [&] { return KeepOnTopIn(ReadFileBytes(file).value_or("")) == true; });
  const double took = Milliseconds() - start;
  program.Kill();
  EXPECT_TRUE(saved) << "not in the file two seconds after the click";
  EXPECT_EQ(KeepOnTopIn(ReadFileBytes(file).value_or("")), true) << "lost at the kill";
  std::printf("in the file %.0f ms after the click began\n", took);
}

// Windows asks whether the session may end while another program holds the file
// with no sharing for 1.5 s, says it ends once the hold is over, and then ends the
// process, as it does right after WM_ENDSESSION. No message box stops the end,
// the two answers together take less than Windows' five seconds, and the option
// changed in this run is kept.
TEST(SettingsSafety, TheEndOfTheSessionWithTheFileHeldKeepsTheChangedOption) {
  const std::wstring file = SettingsFilePath();
  Program program(Settings::Fresh);
  ASSERT_TRUE(ToggleKeepOnTop(program));
  fw::UniqueFile held(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held) << "no file to hold";
  const double start = Milliseconds();
  DWORD_PTR answer = 0;
  const bool queried = SendMessageTimeoutW(program.MainWindow(), WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 5000,
                                           &answer) != 0;
  const double query = Milliseconds() - start;
  EXPECT_TRUE(queried) << "no answer within five seconds";
  EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE)) << "the end of the session was refused";
  if (HWND box = WaitForMessageBox(program.ProcessId(), 200)) {
    ADD_FAILURE() << "a message box while the session ends: " << MessageBoxText(box);
    DismissMessageBox(box);
  }
  const double left = 1500 - (Milliseconds() - start);
  if (left > 0) Sleep(static_cast<DWORD>(left));
  held.reset();
  const double endStart = Milliseconds();
  const bool ended = SendMessageTimeoutW(program.MainWindow(), WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 5000, &answer) != 0;
  const double end = Milliseconds() - endStart;
  program.Kill();
  EXPECT_TRUE(ended) << "no answer within five seconds";
  EXPECT_LT(query + end, 5000.0);
  EXPECT_EQ(KeepOnTopIn(ReadFileBytes(file).value_or("")), true) << "the changed option was lost";
  std::printf("answered the query in %.0f ms and the end in %.0f ms\n", query, end);
}

// Start-up ends with the error, and the file or folder the user has is as it was.
TEST(SettingsSafety, AFileThatCannotBeReadOrAFolderInItsPlaceEndsTheStartAndIsLeftAlone) {
  const std::wstring file = SettingsFilePath();
  const std::string original = "[FrmMain]\r\nToggleSwitchLogMouseAction_Checked=TRUE\r\n\r\n";
  struct Case {
    const char* name;
    bool folder;  // a folder in the file's place; else the file, held open by another program
  };
  for (const Case c : {Case{"held by another program", false}, Case{"a folder", true}}) {
    SCOPED_TRACE(c.name);
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(file.c_str());
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.folder) {
      ASSERT_TRUE(CreateDirectoryW(file.c_str(), nullptr));
      ASSERT_TRUE(WriteFileBytes(file + L"\\notes.txt", "mine"));
    } else {
      ASSERT_TRUE(WriteFileBytes(file, original));
      // As a program that writes the file lets others write and delete it, but not
      // read what it has half written.
      held = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    {
      Program program(Settings::Keep, ExecutableWindowsPath(), Await::Process);
      HWND box = WaitForMessageBox(program.ProcessId(), 30000);
      ASSERT_NE(box, nullptr) << "no message box";
      EXPECT_EQ(MessageBoxText(box), L"Cannot open file " + file);
      DismissMessageBox(box);
      EXPECT_EQ(program.WaitForExit(10000), 1u);
    }
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(Listing(FolderOf(file)), std::vector<std::wstring>{L"Dorvane.ini"}) << "something else was written";
    if (c.folder) {
      EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
      EXPECT_EQ(ReadFileBytes(file + L"\\notes.txt"), "mine");
      DeleteFileW((file + L"\\notes.txt").c_str());
      RemoveDirectoryW(file.c_str());
    } else {
      EXPECT_EQ(ReadFileBytes(file), original);
    }
  }
}

}  // namespace
}  // namespace dorvane::e2e
