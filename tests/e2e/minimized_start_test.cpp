// The real program started as a shortcut whose "Run" is "Minimized" starts it, or
// as `start /min` does: only its tray icon appears, with the settings file in force,
// and its window comes up where the file put it once the icon asks for it. Watched
// from the moment its window exists, while a window of the test holds the
// foreground as the user's work would. (Under Wine 8 a WinEvent hook of the test
// hears no EVENT_OBJECT_SHOW of the program's window, so the window is looked at
// rather than listened to.)

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "driver.h"

namespace dorvane::e2e {
namespace {

// The settings file puts the window's corner on the right-hand monitor and turns
// the log on; the window is not there at a plain first start (it is centred on the
// primary monitor then) and the log is off without the file.
constexpr POINT kSavedCorner{2000, 100};
const std::string kSettings =
    "[FrmMain]\r\nFormVersion=0\r\nPixelsPerInch=96\r\nNormPos=2000,100,2633,694\r\n"
    "ToggleSwitchLogMouseAction_Checked=TRUE\r\n\r\n";

constexpr int kWatchMilliseconds = 5000;
// Looks of a watch: about one each 10 ms on a quiet machine. A loaded one (the test
// command runs other Wine sessions beside this one) gives fewer in the same time, so
// the watch goes on until it has made them, for at most three times its length.
constexpr int kLeastLooks = 500;

void PumpOwnMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// A window of the test that has the foreground when the program starts, as the
// user's work has at a log-on.
class UserWindow {
 public:
  UserWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"DorvaneTestUserWork";
    RegisterClassExW(&wc);
    window_ = CreateWindowExW(0, wc.lpszClassName, L"Work", WS_POPUP | WS_VISIBLE, 40, 40, 200, 100, nullptr, nullptr,
                              wc.hInstance, nullptr);
    SetForegroundWindow(window_);
    PumpOwnMessages();
  }
  ~UserWindow() { DestroyWindow(window_); }
  UserWindow(const UserWindow&) = delete;
  UserWindow& operator=(const UserWindow&) = delete;
  HWND Handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

struct Looks {
  int looks = 0;               // at the main window, from the moment it exists
  int visible = 0;             // it was visible
  int iconic = 0;              // it was minimised
  int programActive = 0;       // the foreground was the program's, or its thread had an active or focused window
  int userLostForeground = 0;  // the user's window did not have the foreground
  ULONGLONG windowAfter = 0;   // milliseconds from the start until the window existed
};

// Looks at the program's main window as often as it can for `milliseconds` from
// the moment the window exists (which it waits for, up to 30 s), and on until it
// has looked `leastLooks` times, for at most three times `milliseconds`.
Looks Watch(Program& program, HWND user, int milliseconds, int leastLooks = 0) {
  Looks seen;
  const ULONGLONG start = GetTickCount64();
  ULONGLONG created = 0;
  for (;;) {
    PumpOwnMessages();
    const ULONGLONG now = GetTickCount64();
    if (created == 0 && program.FindMainWindow()) {
      created = now;
      seen.windowAfter = now - start;
    }
    if (created == 0 && now - start > 30000) return seen;
    if (created != 0) {
      const ULONGLONG watched = now - created;
      if (watched > static_cast<ULONGLONG>(milliseconds) &&
          (seen.looks >= leastLooks || watched > 3 * static_cast<ULONGLONG>(milliseconds))) {
        return seen;
      }
      HWND main = program.MainWindow();
      ++seen.looks;
      seen.visible += IsWindowVisible(main) ? 1 : 0;
      seen.iconic += IsIconic(main) ? 1 : 0;
      HWND foreground = GetForegroundWindow();
      DWORD foregroundProcess = 0;
      GetWindowThreadProcessId(foreground, &foregroundProcess);
      GUITHREADINFO thread{};
      thread.cbSize = sizeof thread;
      const bool read = GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &thread) != FALSE;
      const bool ownsActive = read && (thread.hwndActive != nullptr || thread.hwndFocus != nullptr);
      seen.programActive += foregroundProcess == program.ProcessId() || ownsActive ? 1 : 0;
      seen.userLostForeground += foreground != user ? 1 : 0;
    }
    Sleep(2);
  }
}

std::string Describe(const Looks& seen) {
  return "window after " + std::to_string(seen.windowAfter) + " ms; " + std::to_string(seen.looks) +
         " looks: " + std::to_string(seen.visible) + " visible, " + std::to_string(seen.iconic) + " minimised, " +
         std::to_string(seen.programActive) + " with the program active, " + std::to_string(seen.userLostForeground) +
         " without the user's window in the foreground";
}

void DoubleClickIcon(HWND icon) {
  RECT r{};
  GetWindowRect(icon, &r);
  MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Click(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  Click(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

POINT Corner(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {r.left, r.top};
}

struct MinimizedCommand {
  const char* what;
  WORD command;
};

class MinimizedStart : public testing::TestWithParam<MinimizedCommand> {};

TEST_P(MinimizedStart, OnlyTheIconAppearsWithTheSettingsInForceAndADoubleClickShowsTheWindowAtItsPlace) {
  ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  ASSERT_TRUE(WriteFileBytes(SettingsFilePath(), kSettings));
  MoveTo(300, 600);
  const UserWindow user;
  ASSERT_EQ(GetForegroundWindow(), user.Handle()) << "the user's window could not take the foreground";
  Program program(Settings::Keep, ExecutableWindowsPath(), Await::Process, GetParam().command);
  const Looks seen = Watch(program, user.Handle(), kWatchMilliseconds, kLeastLooks);
  ASSERT_NE(program.MainWindow(), nullptr) << "no main window within 30 s";
  HWND main = program.MainWindow();
  std::printf("%s: %s\n", GetParam().what, Describe(seen).c_str());
  EXPECT_GE(seen.looks, kLeastLooks) << Describe(seen);
  EXPECT_EQ(seen.visible, 0) << Describe(seen);
  EXPECT_EQ(seen.programActive, 0) << Describe(seen);
  EXPECT_EQ(seen.userLostForeground, 0) << Describe(seen);

  // The icon shows the pointer's digit and follows it to the other monitor.
  ASSERT_TRUE(WaitFor(5000, [] { return TrayIcons().size() == 1; }));
  HWND icon = TrayIcons()[0];
  const std::vector<std::uint32_t> left = IconPixels(icon);
  EXPECT_TRUE(HasDiscGreen(left)) << "a digit on the green disc, not the application icon";
  MoveTo(2500, 600);
  EXPECT_TRUE(WaitFor(5000, [&] { return IconPixels(icon) != left; })) << "the digit did not change";

  // The file's log option holds while the window is hidden: a click is logged.
  HWND log = program.LogList();
  ASSERT_NE(log, nullptr);
  ClickAt(2500, 900);
  EXPECT_TRUE(WaitFor(3000, [&] { return ListItems(log).size() >= 2; })) << ListItems(log).size() << " lines";
  EXPECT_FALSE(IsWindowVisible(main));

  DoubleClickIcon(icon);
  EXPECT_TRUE(WaitFor(5000, [&] { return IsWindowVisible(main) && !IsIconic(main); }));
  const POINT corner = Corner(main);
  EXPECT_EQ(corner.x, kSavedCorner.x) << "not where the file put it";
  EXPECT_EQ(corner.y, kSavedCorner.y);
  EXPECT_TRUE(WaitFor(2000, [&] { return GetForegroundWindow() == main; })) << "restored and activated";
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Commands, MinimizedStart,
                         testing::Values(MinimizedCommand{"start /min", SW_SHOWMINIMIZED},
                                         MinimizedCommand{"a shortcut's Run: Minimized", SW_SHOWMINNOACTIVE}),
                         [](const testing::TestParamInfo<MinimizedCommand>& info) {
                           return info.param.command == SW_SHOWMINIMIZED ? std::string("ShowMinimized")
                                                                         : std::string("ShowMinNoActive");
                         });

// What the same watch sees of a plain start: the window shows where the file put
// it and takes the foreground, as before.
TEST(MinimizedStartPlain, APlainStartStillShowsTheWindow) {
  ASSERT_TRUE(WriteFileBytes(SettingsFilePath(), kSettings));
  MoveTo(300, 600);
  const UserWindow user;
  ASSERT_EQ(GetForegroundWindow(), user.Handle()) << "the user's window could not take the foreground";
  Program program(Settings::Keep, ExecutableWindowsPath(), Await::Process);
  const Looks seen = Watch(program, user.Handle(), 2000);
  ASSERT_NE(program.MainWindow(), nullptr);
  HWND main = program.MainWindow();
  EXPECT_GT(seen.visible, 0) << Describe(seen);
  EXPECT_EQ(seen.iconic, 0) << Describe(seen);
  EXPECT_GT(seen.programActive, 0) << Describe(seen);
  EXPECT_GT(seen.userLostForeground, 0) << Describe(seen);
  const POINT corner = Corner(main);
  EXPECT_EQ(corner.x, kSavedCorner.x);
  EXPECT_EQ(corner.y, kSavedCorner.y);
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

}  // namespace
}  // namespace dorvane::e2e
