// The real program on a desktop of two monitors: 1920x1080 primary at the
// origin and 1280x1024 to its right.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver.h"

namespace dorvane::e2e {
namespace {

using input::MonitorNumberAt;

TEST(TwoMonitors, StartsWithItsCaptionAndEndsWithCodeZeroWhenClosed) {
  Program program;
  EXPECT_TRUE(IsWindowVisible(program.MainWindow()));
  EXPECT_EQ(WindowText(program.MainWindow()), L"Ostrel Informatique");
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

TEST(TwoMonitors, DetectedScreensListEachMonitorOnceWithThePrimaryMarked) {
  Program program;
  const std::vector<std::wstring> lines = Lines(WindowText(program.MemoDetectedScreen()));
  ASSERT_EQ(lines.size(), 2u);
  const int primary = MonitorNumberAt(0, 0);
  const int second = MonitorNumberAt(1920, 0);
  EXPECT_EQ(lines[static_cast<std::size_t>(primary)],
            L"Monitor " + std::to_wstring(primary) + L" : 1920x1080  96 ppi (Primary)");
  EXPECT_EQ(lines[static_cast<std::size_t>(second)],
            L"Monitor " + std::to_wstring(second) + L" : 1280x1024  96 ppi ");
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

TEST(TwoMonitors, InformationFollowsThePointerAcrossTheEdgeBothWays) {
  Program program;
  const int left = MonitorNumberAt(0, 0);
  const int right = MonitorNumberAt(1920, 0);
  const auto expect = [&](int x, int monitor) {
    MoveTo(x, 600);
    const std::wstring wanted = L"Current Monitor (mdNearest) : " + std::to_wstring(monitor);
    EXPECT_TRUE(WaitFor(5000, [&] { return CurrentMonitorLine(program) == wanted; }))
        << "x " << x << ": " << testing::PrintToString(CurrentMonitorLine(program));
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, x) << "the pointer did not land where the test meant";
  };
  expect(100, left);
  expect(1917, left);
  expect(1918, right);  // three of the pointer's five columns lie on the right monitor
  expect(1917, left);
  expect(1919, right);
  expect(1917, left);
  expect(2500, right);  // a single jump
  expect(10, left);
  EXPECT_EQ(Lines(WindowText(program.Memo2())).size(), 1u + 8u * 2u);
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

// The position label has no window of its own: its text is read off the screen.
TEST(TwoMonitors, ThePositionTextFollowsEachEvent) {
  Program program;
  HWND panel = program.PositionPanel();
  ASSERT_NE(panel, nullptr);
  const POINT label{9, 5};
  for (const POINT p : {POINT{2500, 700}, POINT{1917, 3}, POINT{0, 1079}}) {
    MoveTo(p.x, p.y);
    const std::wstring text = L"X: " + std::to_wstring(p.x) + L"  Y: " + std::to_wstring(p.y);
    EXPECT_TRUE(WaitFor(5000, [&] { return ShowsText(panel, label, text); })) << testing::PrintToString(text);
  }
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

TEST(TwoMonitors, WithLoggingOnClicksAndWheelTurnsAreLoggedAndTheLastLineSelected) {
  Program program;
  HWND log = program.LogList();
  ASSERT_NE(log, nullptr);
  ClickWindow(program.LogSwitch());
  // The hook sees the release before the switch does, so the click that turns
  // logging on is not logged itself.
  Sleep(500);
  EXPECT_TRUE(ListItems(log).empty());

  ClickAt(2500, 700);
  Click(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  Wheel(120);
  Wheel(-120);
  Click(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
  const std::vector<std::wstring> expected = {
      L"pressed left button (2500, 700)",   L"released left button (2500, 700)",
      L"pressed right button (2500, 700)",  L"released right button (2500, 700)",
      L"scrolled wheel (up)",               L"scrolled wheel (down)",
      L"pressed middle button (2500, 700)", L"released middle button (2500, 700)",
  };
  EXPECT_TRUE(WaitFor(5000, [&] { return ListItems(log).size() == expected.size(); }));
  const std::vector<std::wstring> items = ListItems(log);
  EXPECT_EQ(items, expected);
  EXPECT_EQ(ListSelection(log), static_cast<int>(items.size()) - 1);
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

// The switch flipped by the mouse, then by the keyboard (it keeps the focus from
// the click, as clicks on the note beside it take no focus): the hook reads its
// state at every event.
TEST(TwoMonitors, TheLogSwitchFlipsByMouseAndKeyboardAndTheHookFollowsIt) {
  Program program;
  HWND log = program.LogList();
  RECT toggle{};
  GetWindowRect(program.LogSwitch(), &toggle);
  const POINT note{toggle.right + 40, (toggle.top + toggle.bottom) / 2};  // the hint right of the switch
  const std::wstring pressed = L"pressed left button (" + std::to_wstring(note.x) + L", " + std::to_wstring(note.y) + L")";

  const std::wstring released = L"released" + pressed.substr(7);
  const auto lastTwo = [&] {
    const std::vector<std::wstring> items = ListItems(log);
    return items.size() < 2 ? std::vector<std::wstring>{} : std::vector<std::wstring>(items.end() - 2, items.end());
  };

  ClickWindow(program.LogSwitch());  // on
  Sleep(500);
  const std::size_t base = ListItems(log).size();
  ClickAt(note.x, note.y);
  EXPECT_TRUE(WaitFor(3000, [&] { return ListItems(log).size() == base + 2; }));
  EXPECT_EQ(lastTwo(), (std::vector<std::wstring>{pressed, released}));

  PressKey(VK_SPACE);  // off
  Sleep(500);
  ClickAt(note.x, note.y);
  Sleep(500);
  EXPECT_EQ(ListItems(log).size(), base + 2) << "logging is off";

  PressKey(VK_SPACE);  // on again
  Sleep(500);
  ClickAt(note.x, note.y);
  EXPECT_TRUE(WaitFor(3000, [&] { return ListItems(log).size() == base + 4; }));
  EXPECT_EQ(lastTwo(), (std::vector<std::wstring>{pressed, released}));
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

// What Windows does after any change of the display, which Wine 8 does only for
// its own mode changes: WM_DISPLAYCHANGE to every top-level window of the program.
void SendDisplayChange(DWORD processId) {
  for (HWND window : TopLevelWindows(processId)) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_DISPLAYCHANGE, 32,
                        MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)), SMTO_NORMAL, 5000,
                        &answer);
  }
}

// Connected after start: found by a lookup when the pointer reaches it, and listed
// once Windows says the display changed. Then a new resolution of the second
// monitor with the pointer resting on the first: the list and the geometry follow
// within two seconds, with no crossing.
TEST(TwoMonitors, AMonitorConnectedAfterStartIsFoundWhenThePointerReachesIt) {
  Program program;
  MoveTo(100, 600);
  const int left = MonitorNumberAt(0, 0);
  ASSERT_TRUE(WaitFor(5000, [&] { return CurrentMonitorLine(program) == L"Current Monitor (mdNearest) : " + std::to_wstring(left); }));

  ASSERT_EQ(RunUnixShell("\"$DORVANE_VIRTUAL_DESKTOP\" add-monitor \"$DISPLAY\" 800x600+3200+0"), 0u);
  ASSERT_TRUE(WaitFor(10000, [] { return GetSystemMetrics(SM_CMONITORS) == 3; })) << "Wine did not see the new monitor";

  MoveTo(3500, 300);
  const int added = MonitorNumberAt(3500, 300);
  ASSERT_GE(added, 0);
  const std::wstring wanted = L"Current Monitor (mdNearest) : " + std::to_wstring(added);
  EXPECT_TRUE(WaitFor(5000, [&] { return CurrentMonitorLine(program) == wanted; }))
      << testing::PrintToString(CurrentMonitorLine(program));
  // The report written at that very change covers the monitors counted before
  // the lookup found the new one; the next change covers all three.
  EXPECT_EQ(Lines(WindowText(program.Memo2())).size(), 1u + 8u * 2u);
  MoveTo(100, 600);
  EXPECT_TRUE(WaitFor(5000, [&] { return Lines(WindowText(program.Memo2())).size() == 1u + 8u * 3u; }));
  // Wine says nothing of the change: the list stands as the start wrote it...
  EXPECT_EQ(Lines(WindowText(program.MemoDetectedScreen())).size(), 2u);
  // ...until WM_DISPLAYCHANGE comes, as it does on Windows.
  SendDisplayChange(program.ProcessId());
  EXPECT_TRUE(WaitFor(2000, [&] { return Lines(WindowText(program.MemoDetectedScreen())).size() == 3u; }));

  const int second = MonitorNumberAt(1920, 0);
  const std::wstring resting = CurrentMonitorLine(program);
  // 1280x1024 becomes 1024x768 (it ends short of the third monitor at 3200).
  ASSERT_EQ(RunUnixShell("/usr/bin/xrandr --newmode dorvane-1024x768 56.76 1024 1072 1104 1184 768 771 776 799 -hsync +vsync "
                         "2>/dev/null; /usr/bin/xrandr --addmode DUMMY1 dorvane-1024x768 && "
                         "/usr/bin/xrandr --output DUMMY1 --mode dorvane-1024x768 && /usr/bin/xrandr --query >/dev/null"),
            0u);
  ASSERT_TRUE(WaitFor(10000, [] {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    return GetMonitorInfoW(MonitorFromPoint(POINT{1920, 0}, MONITOR_DEFAULTTONULL), &info) &&
           info.rcMonitor.right - info.rcMonitor.left == 1024;
  })) << "Wine did not see the new resolution";
  const double sent = static_cast<double>(GetTickCount64());
  SendDisplayChange(program.ProcessId());
  const std::wstring listed =
      L"Monitor " + std::to_wstring(second) + L" : 1024x768  96 ppi ";
  const bool shown = WaitFor(2000, [&] {
    const std::vector<std::wstring> lines = Lines(WindowText(program.MemoDetectedScreen()));
    const std::wstring memo2 = WindowText(program.Memo2());
    return lines.size() == 3u && lines[static_cast<std::size_t>(second)] == listed &&
           memo2.find(L"Width : 1024\r\nHeight : 768") != std::wstring::npos;
  });
  const double took = static_cast<double>(GetTickCount64()) - sent;
  EXPECT_TRUE(shown) << testing::PrintToString(WindowText(program.MemoDetectedScreen()));
  EXPECT_EQ(CurrentMonitorLine(program), resting) << "the pointer did not cross";
  std::printf("a new resolution shown %.0f ms after WM_DISPLAYCHANGE\n", took);
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

}  // namespace
}  // namespace dorvane::e2e
