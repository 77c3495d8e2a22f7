// How the real program watches its low-level hook, on a desktop of two monitors:
// 1920x1080 primary at the origin and 1280x1024 to its right. The program tells
// the tests its hook's handle and how many hooks it installed through two
// properties of its main window; any process may remove another's hook under
// Wine, as Windows does to a hook that answered too late.

#include <gtest/gtest.h>

#include <cstdint>

#include "driver.h"

namespace dorvane::e2e {
namespace {

using input::MonitorNumberAt;

HHOOK HookOf(const Program& program) {
  return reinterpret_cast<HHOOK>(GetPropW(program.MainWindow(), L"Dorvane.Hook"));
}

int InstallsOf(const Program& program) {
  return static_cast<int>(reinterpret_cast<std::uintptr_t>(GetPropW(program.MainWindow(), L"Dorvane.HookInstalls")));
}

std::wstring Shown(int monitor) { return L"Current Monitor (mdNearest) : " + std::to_wstring(monitor); }

// A point of the left monitor that no window of the program covers.
POINT LeftPointOffTheWindow(const Program& program) {
  RECT window{};
  GetWindowRect(program.MainWindow(), &window);
  for (const POINT p : {POINT{1850, 1000}, POINT{60, 1000}, POINT{1850, 60}}) {
    if (!PtInRect(&window, p)) return p;
  }
  return POINT{1900, 1070};
}

TEST(HookWatch, AHookRemovedThreeSecondsAfterTheLastMoveIsInstalledAgainOnceAtTheNextMove) {
  Program program;
  const int left = MonitorNumberAt(0, 0);
  const int right = MonitorNumberAt(1920, 0);
  const POINT start = LeftPointOffTheWindow(program);
  MoveTo(start.x, start.y);
  ASSERT_TRUE(WaitFor(5000, [&] { return CurrentMonitorLine(program) == Shown(left); }));
  const int installs = InstallsOf(program);
  ASSERT_GE(installs, 1);
  Sleep(3000);
  const HHOOK hook = HookOf(program);
  ASSERT_NE(hook, nullptr);
  ASSERT_TRUE(UnhookWindowsHookEx(hook));

  const ULONGLONG moved = GetTickCount64();
  MoveTo(2500, 600);
  EXPECT_TRUE(WaitFor(3000, [&] { return CurrentMonitorLine(program) == Shown(right); }));
  const ULONGLONG shownAfter = GetTickCount64() - moved;
  EXPECT_LE(shownAfter, 1200u) << "the crossing was shown late";
  EXPECT_EQ(InstallsOf(program), installs + 1);
  EXPECT_NE(HookOf(program), hook);

  // The new hook follows the moves, and nothing is installed again.
  MoveTo(start.x, start.y);
  EXPECT_TRUE(WaitFor(3000, [&] { return CurrentMonitorLine(program) == Shown(left); }));
  MoveTo(2600, 700);
  EXPECT_TRUE(WaitFor(3000, [&] { return CurrentMonitorLine(program) == Shown(right); }));
  Sleep(500);
  EXPECT_EQ(InstallsOf(program), installs + 1);
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

TEST(HookWatch, AHookRemovedWhileThePointerKeepsMovingComesBackDuringTheMotion) {
  Program program;
  const int installs = InstallsOf(program);
  // Moves along a row of the right monitor, where no window lies, every 20 ms.
  int step = 0;
  const auto moveFor = [&](int milliseconds, const std::function<bool()>& done) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    while (GetTickCount64() < end) {
      INPUT input = input::AbsoluteMove(POINT{2000 + (step++ * 7) % 1100, 800});
      SendInput(1, &input, sizeof input);
      if (done && done()) return true;
      Sleep(20);
    }
    return false;
  };
  moveFor(1000, nullptr);
  ASSERT_EQ(InstallsOf(program), installs);
  ASSERT_TRUE(UnhookWindowsHookEx(HookOf(program)));
  const ULONGLONG removed = GetTickCount64();
  // Two seconds of silence, then the next moves the hook misses.
  EXPECT_TRUE(moveFor(6000, [&] { return InstallsOf(program) != installs; })) << "not back during the motion";
  EXPECT_LE(GetTickCount64() - removed, 3500u);
  moveFor(500, nullptr);
  EXPECT_EQ(InstallsOf(program), installs + 1);

  const POINT left = LeftPointOffTheWindow(program);
  MoveTo(left.x, left.y);
  EXPECT_TRUE(WaitFor(3000, [&] { return CurrentMonitorLine(program) == Shown(MonitorNumberAt(0, 0)); }));
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

// SetCursorPos reaches neither the hook nor raw input, on Windows as under Wine: a
// program that moves the pointer (mouse sharing, remote control) is no lost hook.
TEST(HookWatch, TwentyMovesBySetCursorPosAcrossTheMonitorsInstallNothing) {
  Program program;
  const POINT left = LeftPointOffTheWindow(program);
  MoveTo(left.x, left.y);
  ASSERT_TRUE(WaitFor(5000, [&] { return CurrentMonitorLine(program) == Shown(MonitorNumberAt(0, 0)); }));
  const int installs = InstallsOf(program);
  // Over three seconds: the program starts listening to raw input in between.
  for (int i = 0; i < 20; ++i) {
    if (i % 2 == 0) {
      SetCursorPos(2500 + i * 10, 900);
    } else {
      SetCursorPos(left.x, left.y - i);
    }
    Sleep(150);
  }
  Sleep(1000);
  EXPECT_EQ(InstallsOf(program), installs);
  // The next real input shows its monitor, as always.
  MoveTo(2700, 600);
  EXPECT_TRUE(WaitFor(3000, [&] { return CurrentMonitorLine(program) == Shown(MonitorNumberAt(1920, 0)); }));
  Sleep(500);
  EXPECT_EQ(InstallsOf(program), installs);
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

}  // namespace
}  // namespace dorvane::e2e
