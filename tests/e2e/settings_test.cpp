// The per-user settings file of the real program on one 1920x1080 monitor at
// 96 DPI: what a close writes, byte for byte, and what a start takes from it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "driver.h"

namespace dorvane::e2e {
namespace {


// The window's designed client size at 96 DPI; its outer size is the system's
// frame around it, so it is measured rather than assumed.
constexpr int kClientWidth = 617;
constexpr int kClientHeight = 555;
// What a file written on Windows 10 holds as the outer size. A start reads only
// the corner back, so files written here for reading may carry it whatever the
// frame of the system under test.
constexpr SIZE kWindows10Size{633, 594};

testing::AssertionResult OnOneFullHdMonitor() {
  const int monitors = GetSystemMetrics(SM_CMONITORS);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (monitors == 1 && width == 1920 && height == 1080) return testing::AssertionSuccess();
  return testing::AssertionFailure() << monitors << " monitor(s), desktop " << width << "x" << height
                                     << ": these tests need one 1920x1080 monitor";
}

// A settings file as the program writes one: the section line, the keys, an
// empty line, CR LF throughout.
std::string SettingsFile(const std::vector<std::string>& lines) {
  std::string text = "[FrmMain]\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text + "\r\n";
}

std::string Switch(const char* key, bool on) { return std::string(key) + (on ? "=TRUE" : "=FALSE"); }

std::string Rectangle(int left, int top, SIZE size) {
  return std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(left + size.cx) + "," +
         std::to_string(top + size.cy);
}

// The location lines of a window of `size` whose corner is at left, top on this
// desktop.
std::vector<std::string> LocationAt(int left, int top, SIZE size = kWindows10Size, int pixelsPerInch = 96) {
  return {"FormVersion=0",
          "Flags=0",
          "PixelsPerInch=" + std::to_string(pixelsPerInch),
          "MinMaxPos(1920x1080)=-1,-1,-8,-8",
          "MinMaxPos=-1,-1,-8,-8",
          "NormPos(1920x1080)=" + Rectangle(left, top, size),
          "NormPos=" + Rectangle(left, top, size)};
}

std::vector<std::string> Joined(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// The keys and values of a settings file's one section.
std::map<std::string, std::string> Values(const std::string& bytes) {
  std::map<std::string, std::string> values;
  std::size_t start = 0;
  for (std::size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
    const std::string line = bytes.substr(start, end - start);
    if (const std::size_t equals = line.find('='); equals != std::string::npos) {
      values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    start = end + 2;
  }
  return values;
}

RECT WindowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

SIZE OuterSize(HWND window) {
  const RECT r = WindowRect(window);
  return {r.right - r.left, r.bottom - r.top};
}

std::string RectangleOf(HWND window) {
  const RECT r = WindowRect(window);
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The corner taken and the designed size kept.
testing::AssertionResult CornerAt(HWND window, int left, int top) {
  const RECT r = WindowRect(window);
  RECT client{};
  GetClientRect(window, &client);
  if (r.left == left && r.top == top && client.right == kClientWidth && client.bottom == kClientHeight) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "window at " << r.left << "," << r.top << " client " << client.right << "x"
                                     << client.bottom << ", wanted " << left << "," << top;
}

testing::AssertionResult CentredOnThePrimaryMonitor(HWND window) {
  const RECT r = WindowRect(window);
  const int x = (r.left + r.right) / 2;
  const int y = (r.top + r.bottom) / 2;
  if (std::abs(x - 960) <= 1 && std::abs(y - 540) <= 1) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "window at " << r.left << "," << r.top << ", its centre " << x << "," << y;
}

void MoveWindowTo(HWND window, int left, int top) {
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  WaitFor(3000, [&] { return WindowRect(window).left == left && WindowRect(window).top == top; });
}


// Nothing was restored: the window is centred on the primary monitor, not top-most,
// and logs no click until its log switch is clicked (which shows that clicks land).
void ExpectNothingRestored(const Program& program) {
  HWND main = program.MainWindow();
  EXPECT_TRUE(CentredOnThePrimaryMonitor(main));
  EXPECT_FALSE(TopMost(main));
  EXPECT_FALSE(LogsAClick(program));
  ClickWindow(program.LogSwitch());
  EXPECT_TRUE(LogsAClick(program)) << "the clicks land: logging was off before";
}

// Keeps a file read-only for the life of the object.
class ReadOnly {
 public:
  explicit ReadOnly(std::wstring path) : path_(std::move(path)) {
    SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY);
  }
  ~ReadOnly() { SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL); }
  ReadOnly(const ReadOnly&) = delete;
  ReadOnly& operator=(const ReadOnly&) = delete;

 private:
  std::wstring path_;
};

TEST(Settings, TheFirstCloseWritesEveryKeyInOrderAndTheNextStartTakesThemBack) {
  ASSERT_TRUE(OnOneFullHdMonitor());
  const std::wstring file = SettingsFilePath();
  std::string written;
  SIZE size{};
  {
    Program program(Settings::Fresh);
    HWND main = program.MainWindow();
    size = OuterSize(main);
    ClickWindow(program.LogSwitch());
    ASSERT_TRUE(LogsAClick(program)) << "the click on the switch did not turn logging on";
    MoveWindowTo(main, 100, 50);
    ASSERT_TRUE(CornerAt(main, 100, 50));
    ASSERT_TRUE(ChooseLastTrayMenuItem()) << "no tray menu";
    ASSERT_EQ(program.WaitForExit(15000), 0u) << "\"Quitter\" did not end the program";
    written = ReadFileBytes(file).value_or("(no file)");
  }
  // Flags and the minimised and maximised corners are the system's; all else is
  // fixed, and both location keys of a pair carry the same value.
  const std::string normal = Rectangle(100, 50, size);
  const std::regex expected(
      "\\[FrmMain\\]\r\n"
      "FormVersion=0\r\n"
      "Flags=-?[0-9]+\r\n"
      "PixelsPerInch=96\r\n"
      "MinMaxPos\\(1920x1080\\)=(-?[0-9]+,-?[0-9]+,-?[0-9]+,-?[0-9]+)\r\n"
      "MinMaxPos=\\1\r\n"
      "NormPos\\(1920x1080\\)=" + normal + "\r\n"
      "NormPos=" + normal + "\r\n"
      "ToggleSwitchMakeSoundOnScreenChange_Checked=TRUE\r\n"
      "ToggleSwitchLogMouseAction_Checked=TRUE\r\n"
      "ToggleSwitchKeepApplicationOnTop_Checked=FALSE\r\n"
      "MenuItemShowScreenReached_Checked=FALSE\r\n"
      "\r\n");
  EXPECT_TRUE(std::regex_match(written, expected)) << testing::PrintToString(written);

  Program program(Settings::Keep);
  EXPECT_TRUE(CornerAt(program.MainWindow(), 100, 50));
  EXPECT_EQ(ReadFileBytes(file), written) << "rewritten at the first show with other bytes";
  EXPECT_TRUE(LogsAClick(program)) << "logging was not turned back on";
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

// Sound off and logging on in every case: the switches come back whether the
// location is taken or not. The edges are those of the window's outer size as
// this system frames it.
TEST(Settings, TheLocationIsTakenOnlyWhenItLiesOnAMonitorAtTheRunningDensity) {
  ASSERT_TRUE(OnOneFullHdMonitor());
  SIZE size{};
  {
    Program program(Settings::Fresh);
    EXPECT_TRUE(CentredOnThePrimaryMonitor(program.MainWindow())) << "without a file";
    size = OuterSize(program.MainWindow());
    ASSERT_EQ(program.CloseAndWait(), 0u);
  }
  const int flushLeft = 1920 - size.cx;
  const int flushTop = 1080 - size.cy;
  struct Case {
    const char* what;
    std::vector<std::string> location;
    std::optional<POINT> corner;  // none: centred on the primary monitor
  };
  const Case cases[] = {
      {"on this desktop", LocationAt(100, 50, size), POINT{100, 50}},
      {"flush with the bottom-right corner", LocationAt(flushLeft, flushTop, size), POINT{flushLeft, flushTop}},
      {"flush with the top-left corner", LocationAt(0, 0, size), POINT{0, 0}},
      {"on a monitor that is gone", LocationAt(5000, 50, size), std::nullopt},
      {"one pixel beyond the right edge", LocationAt(flushLeft + 1, 50, size), std::nullopt},
      {"one pixel beyond the bottom edge", LocationAt(100, flushTop + 1, size), std::nullopt},
      {"one pixel above the top edge", LocationAt(100, -1, size), std::nullopt},
      {"at another density", LocationAt(100, 50, size, 144), std::nullopt},
      {"this desktop's key before the plain one",
       {"PixelsPerInch=96", "NormPos(1920x1080)=" + Rectangle(100, 50, size), "NormPos=" + Rectangle(5000, 50, size)},
       POINT{100, 50}},
      {"another desktop's key ignored",
       {"PixelsPerInch=96", "NormPos(3200x1080)=" + Rectangle(5000, 50, size), "NormPos=" + Rectangle(200, 60, size)},
       POINT{200, 60}},
  };
  const std::wstring file = SettingsFilePath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileBytes(file, SettingsFile(Joined(c.location, {Switch(kSound, false), Switch(kLog, true),
                                                                      Switch(kOnTop, false)}))));
    Program program(Settings::Keep);
    HWND main = program.MainWindow();
    if (c.corner) {
      EXPECT_TRUE(CornerAt(main, c.corner->x, c.corner->y));
    } else {
      EXPECT_TRUE(CentredOnThePrimaryMonitor(main));
    }
    EXPECT_TRUE(LogsAClick(program));
    ASSERT_EQ(program.CloseAndWait(), 0u);
    EXPECT_EQ(Values(ReadFileBytes(file).value_or(""))[kSound], "FALSE");
  }
}

TEST(Settings, VersionMinusOneRestoresNothingAndTheCloseWritesEveryCurrentValue) {
  ASSERT_TRUE(OnOneFullHdMonitor());
  const std::wstring file = SettingsFilePath();
  std::vector<std::string> lines = LocationAt(100, 50);
  lines[0] = "FormVersion=-1";
  ASSERT_TRUE(WriteFileBytes(
      file, SettingsFile(Joined(lines, {Switch(kSound, false), Switch(kLog, true), Switch(kOnTop, true)}))));

  Program program(Settings::Keep);
  ExpectNothingRestored(program);
  const std::string where = RectangleOf(program.MainWindow());
  ASSERT_EQ(program.CloseAndWait(), 0u);

  std::map<std::string, std::string> values = Values(ReadFileBytes(file).value_or(""));
  EXPECT_EQ(values["FormVersion"], "0");
  EXPECT_EQ(values["PixelsPerInch"], "96");
  EXPECT_TRUE(std::regex_match(values["Flags"], std::regex("-?[0-9]+"))) << values["Flags"];
  EXPECT_TRUE(std::regex_match(values["MinMaxPos(1920x1080)"], std::regex("(-?[0-9]+,){3}-?[0-9]+")))
      << values["MinMaxPos(1920x1080)"];
  EXPECT_EQ(values["MinMaxPos"], values["MinMaxPos(1920x1080)"]);
  EXPECT_EQ(values["NormPos(1920x1080)"], where);
  EXPECT_EQ(values["NormPos"], where);
  EXPECT_EQ(values[kSound], "TRUE");
  EXPECT_EQ(values[kLog], "TRUE");
  EXPECT_EQ(values[kOnTop], "FALSE");
}

// The bad value stops the restoring at the location, before the switches; the
// close then writes the version alone, and the file keeps everything else.
TEST(Settings, FlagsThatAreNoNumberAreReportedAndTheirLineOutlivesTheClose) {
  ASSERT_TRUE(OnOneFullHdMonitor());
  const std::wstring file = SettingsFilePath();
  const std::string original =
      SettingsFile({"Flags=abc", "PixelsPerInch=96", "NormPos(1920x1080)=" + Rectangle(100, 50, kWindows10Size),
                    "NormPos=" + Rectangle(100, 50, kWindows10Size), Switch(kSound, false), Switch(kLog, true),
                    Switch(kOnTop, true)});
  ASSERT_TRUE(WriteFileBytes(file, original));

  Program program(Settings::Keep, ExecutableWindowsPath(), Await::Process);
  HWND box = WaitForMessageBox(program.ProcessId(), 30000);
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(MessageBoxText(box), L"'abc' is not a valid integer value");
  EXPECT_EQ(WindowText(box), L"Dorvane");
  DismissMessageBox(box);
  ASSERT_TRUE(program.AwaitMainWindow(30000));
  ExpectNothingRestored(program);
  ASSERT_EQ(program.CloseAndWait(), 0u);

  std::string after = ReadFileBytes(file).value_or("");
  const std::size_t version = after.find("FormVersion=0\r\n");
  ASSERT_NE(version, std::string::npos) << testing::PrintToString(after);
  after.erase(version, std::string("FormVersion=0\r\n").size());
  EXPECT_EQ(after, original);
}

TEST(Settings, AStoredKeepOnTopPutsTheWindowInTheTopMostBandAtItsFirstShow) {
  ASSERT_TRUE(OnOneFullHdMonitor());
  ASSERT_TRUE(WriteFileBytes(SettingsFilePath(), SettingsFile(Joined(LocationAt(100, 50),
                                                                     {Switch(kSound, true), Switch(kLog, false),
                                                                      Switch(kOnTop, true)}))));
  Program program(Settings::Keep);
  EXPECT_TRUE(TopMost(program.MainWindow()));
  EXPECT_TRUE(CornerAt(program.MainWindow(), 100, 50));
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

TEST(Settings, AReadOnlyFileIsAppliedAndKeepsItsBytes) {
  ASSERT_TRUE(OnOneFullHdMonitor());
  const std::wstring file = SettingsFilePath();
  const std::string original =
      SettingsFile(Joined(LocationAt(100, 50), {Switch(kSound, true), Switch(kLog, true), Switch(kOnTop, false)}));
  ASSERT_TRUE(WriteFileBytes(file, original));
  const ReadOnly readOnly(file);
  // Wine will not replace a read-only file by itself, so unchanged bytes alone would
  // not show that no write was tried; every try makes a temporary file beside it.
  const std::wstring folder = file.substr(0, file.rfind(L'\\'));
  const std::unique_ptr<void, decltype(&FindCloseChangeNotification)> changes(
      FindFirstChangeNotificationW(folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME), &FindCloseChangeNotification);
  ASSERT_NE(changes.get(), INVALID_HANDLE_VALUE);

  Program program(Settings::Keep);
  HWND main = program.MainWindow();
  EXPECT_TRUE(CornerAt(main, 100, 50));
  EXPECT_EQ(ReadFileBytes(file), original) << "written at the first show";
  EXPECT_TRUE(LogsAClick(program));
  // Changes the close would otherwise save.
  MoveWindowTo(main, 300, 200);
  ClickWindow(program.LogSwitch());
  EXPECT_FALSE(LogsAClick(program));
  ASSERT_EQ(program.CloseAndWait(), 0u);
  EXPECT_EQ(ReadFileBytes(file), original) << "written at the close";
  EXPECT_EQ(WaitForSingleObject(changes.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "a write was tried";
  const DWORD attributes = GetFileAttributesW(file.c_str());
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY));
}

// A copy of the program under another name, in a folder of its own.
class RenamedCopy {
 public:
  explicit RenamedCopy(const std::wstring& name) {
    wchar_t temporary[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temporary);
    folder_ = std::wstring(temporary) + L"DorvaneRenamed";
    CreateDirectoryW(folder_.c_str(), nullptr);
    path_ = folder_ + L"\\" + name;
    copied_ = CopyFileW(ExecutableWindowsPath().c_str(), path_.c_str(), FALSE) != FALSE;
  }
  ~RenamedCopy() {
    DeleteFileW(path_.c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  RenamedCopy(const RenamedCopy&) = delete;
  RenamedCopy& operator=(const RenamedCopy&) = delete;
  bool Copied() const { return copied_; }
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring folder_;
  std::wstring path_;
  bool copied_ = false;
};

TEST(Settings, ARenamedExecutableKeepsItsSettingsInAFileOfItsOwnName) {
  ASSERT_TRUE(OnOneFullHdMonitor());
  const RenamedCopy other(L"Other.exe");
  ASSERT_TRUE(other.Copied());
  const std::wstring otherFile = SettingsFilePath(L"Other.exe");
  const std::wstring dorvaneFile = SettingsFilePath();
  ASSERT_NE(otherFile, dorvaneFile);
  const std::string dorvane =
      SettingsFile(Joined(LocationAt(300, 200), {Switch(kSound, true), Switch(kLog, true), Switch(kOnTop, false)}));
  ASSERT_TRUE(WriteFileBytes(dorvaneFile, dorvane));
  std::string moved;
  {
    Program program(Settings::Fresh, other.Path());
    HWND main = program.MainWindow();
    EXPECT_EQ(ReadFileBytes(otherFile), std::string()) << "an empty file of its own at the first show";
    EXPECT_TRUE(CentredOnThePrimaryMonitor(main)) << "the location came from Dorvane.ini";
    EXPECT_FALSE(LogsAClick(program)) << "logging came from Dorvane.ini";
    ClickWindow(program.LogSwitch());
    EXPECT_TRUE(LogsAClick(program)) << "the clicks land: logging was off before";
    MoveWindowTo(main, 100, 50);
    ASSERT_TRUE(CornerAt(main, 100, 50));
    moved = RectangleOf(main);
    ASSERT_EQ(program.CloseAndWait(), 0u);
  }
  EXPECT_EQ(Values(ReadFileBytes(otherFile).value_or(""))["NormPos"], moved);
  EXPECT_EQ(ReadFileBytes(dorvaneFile), dorvane);
  {
    Program program(Settings::Keep, other.Path());
    EXPECT_TRUE(CornerAt(program.MainWindow(), 100, 50));
    ASSERT_EQ(program.CloseAndWait(), 0u);
  }
  EXPECT_EQ(ReadFileBytes(dorvaneFile), dorvane);
  DeleteFileW(otherFile.c_str());
}

// Points the user's roaming application-data folder elsewhere for the life of
// the object, then puts back the value found (or its absence). Wine takes the
// folder from "User Shell Folders" and rewrites "Shell Folders" from it at each
// lookup, so the former is the one to change.
class AppDataFolderAt {
 public:
  explicit AppDataFolderAt(const std::wstring& folder) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, L"AppData", RRF_RT_ANY | RRF_NOEXPAND, &type_, nullptr, &size) ==
        ERROR_SUCCESS) {
      saved_.emplace(size, BYTE{0});
      RegGetValueW(HKEY_CURRENT_USER, kKey, L"AppData", RRF_RT_ANY | RRF_NOEXPAND, &type_, saved_->data(), &size);
      saved_->resize(size);
    }
    set_ = RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"AppData", REG_EXPAND_SZ, folder.c_str(),
                           static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  ~AppDataFolderAt() {
    if (saved_) {
      RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"AppData", type_, saved_->data(), static_cast<DWORD>(saved_->size()));
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"AppData");
    }
  }
  AppDataFolderAt(const AppDataFolderAt&) = delete;
  AppDataFolderAt& operator=(const AppDataFolderAt&) = delete;
  bool Set() const { return set_; }

 private:
  static constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  DWORD type_ = REG_NONE;
  std::optional<std::vector<BYTE>> saved_;
  bool set_ = false;
};

// Paths near the length limit need the prefix that lifts it.
std::wstring Long(const std::wstring& path) { return L"\\\\?\\" + path; }

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(Long(folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(folder + L"\\" + name);
      } else {
        DeleteFileW(Long(folder + L"\\" + name).c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(Long(folder).c_str());
}

// A folder tree under the temporary folder whose deepest folder's path has
// exactly `length` characters; removed with all it holds.
class FolderOfLength {
 public:
  explicit FolderOfLength(std::size_t length) {
    wchar_t temporary[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temporary);
    root_ = std::wstring(temporary) + L"DorvaneLong";
    path_ = root_;
    CreateDirectoryW(Long(path_).c_str(), nullptr);
    while (path_.size() < length) {
      const std::size_t left = length - path_.size();
      path_ += L'\\' + std::wstring(left > 60 ? 50 : left - 1, L'x');
      CreateDirectoryW(Long(path_).c_str(), nullptr);
    }
  }
  ~FolderOfLength() { RemoveTree(root_); }
  FolderOfLength(const FolderOfLength&) = delete;
  FolderOfLength& operator=(const FolderOfLength&) = delete;
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring root_;
  std::wstring path_;
};

DWORD ReportedWindowsMajorVersion() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  const auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  return rtlGetVersion != nullptr && rtlGetVersion(&info) == 0 ? info.dwMajorVersion : 0;
}

// The settings folder is the application-data folder plus
// "\Ostrel Informatique\Kestrine\" (30 characters). Before Windows 10 a folder
// path of 248 characters or more cannot be created, and the start stops there.
// (A folder on a missing drive would stop it too, but Wine's shell answers no
// folder at all for a path that does not exist, so that start cannot be made
// here.)
TEST(Settings, AStartUpErrorIsShownAndEndsTheProgramWithCodeOne) {
  if (ReportedWindowsMajorVersion() >= 10) GTEST_SKIP() << "the system allows long paths";
  constexpr std::size_t kOwnFolders = 30;
  {
    SCOPED_TRACE("one character short of the limit");
    const FolderOfLength folder(247 - kOwnFolders);
    const AppDataFolderAt appData(folder.Path());
    ASSERT_TRUE(appData.Set());
    Program program(Settings::Keep);
    EXPECT_NE(GetFileAttributesW(Long(folder.Path() + L"\\Ostrel Informatique\\Kestrine\\Dorvane.ini").c_str()),
              INVALID_FILE_ATTRIBUTES)
        << "the settings file is not in the folder named";
    EXPECT_EQ(program.CloseAndWait(), 0u);
  }
  {
    SCOPED_TRACE("at the limit");
    const FolderOfLength folder(248 - kOwnFolders);
    const AppDataFolderAt appData(folder.Path());
    ASSERT_TRUE(appData.Set());
    Program program(Settings::Keep, ExecutableWindowsPath(), Await::Process);
    HWND box = WaitForMessageBox(program.ProcessId(), 30000);
    ASSERT_NE(box, nullptr) << "no message box; main window shown: " << program.AwaitMainWindow(0);
    EXPECT_EQ(MessageBoxText(box), L"The specified path is too long");
    EXPECT_EQ(WindowText(box), L"Dorvane");
    EXPECT_TRUE(program.Running()) << "ended before the message was dismissed";
    EXPECT_FALSE(program.AwaitMainWindow(0));
    DismissMessageBox(box);
    EXPECT_EQ(program.WaitForExit(10000), 1u);
  }
}

}  // namespace
}  // namespace dorvane::e2e
