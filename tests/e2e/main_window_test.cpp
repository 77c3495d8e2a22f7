// The main window's frame, layout and options, measured from outside at 96 DPI.

#include <gtest/gtest.h>

#include "driver.h"

namespace dorvane::e2e {
namespace {

int WidthOf(const RECT& r) { return r.right - r.left; }
int HeightOf(const RECT& r) { return r.bottom - r.top; }

RECT RectIn(HWND main, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The bottom strip holding the three options.
HWND OptionsPanel(const Program& program) {
  for (const ChildWindow& child : program.Children()) {
    if (child.className == L"DorvaneControl" && HeightOf(child.rect) == 75) return child.window;
  }
  return nullptr;
}

TEST(MainWindow, FrameAndFirstPlaceOnThePrimaryMonitor) {
  Program program;
  HWND main = program.MainWindow();
  RECT client{};
  GetClientRect(main, &client);
  EXPECT_EQ(WidthOf(client), 617);
  EXPECT_EQ(HeightOf(client), 555);

  const auto style = static_cast<DWORD>(GetWindowLongPtrW(main, GWL_STYLE));
  EXPECT_TRUE(style & WS_THICKFRAME) << "resizable border";
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_TOPMOST);

  RECT window{};
  GetWindowRect(main, &window);
  EXPECT_NEAR((window.left + window.right) / 2, 1920 / 2, 1) << "centred on the primary monitor";
  EXPECT_NEAR((window.top + window.bottom) / 2, 1080 / 2, 1);
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

TEST(MainWindow, ColumnsAndStripKeepTheirSizesAsTheWindowWidens) {
  Program program;
  HWND main = program.MainWindow();
  const auto measure = [&](int clientWidth) {
    const RECT memo = RectIn(main, program.Memo2());
    const RECT detected = RectIn(main, program.MemoDetectedScreen());
    const RECT log = RectIn(main, program.LogList());
    const RECT options = RectIn(main, OptionsPanel(program));
    EXPECT_EQ(memo.left, 0);
    EXPECT_EQ(WidthOf(memo), clientWidth - 251) << "left column";
    EXPECT_EQ(WidthOf(detected), clientWidth - 251);
    EXPECT_EQ(HeightOf(detected), 67);
    EXPECT_EQ(log.left - memo.right, 2) << "separator";
    EXPECT_EQ(WidthOf(log), 249);
    EXPECT_EQ(log.right, clientWidth);
    EXPECT_EQ(options.left, 0);
    EXPECT_EQ(WidthOf(options), clientWidth);
    EXPECT_EQ(HeightOf(options), 75);
    EXPECT_EQ(options.top, 480);
  };
  measure(617);

  RECT window{};
  GetWindowRect(main, &window);
  SetWindowPos(main, nullptr, 0, 0, WidthOf(window) + 100, HeightOf(window), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(WaitFor(3000, [&] { return WidthOf(RectIn(main, program.Memo2())) == 466; }));
  measure(717);
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

// Posted clicks reach the switch without activating its window, which shows that
// the change of band itself neither activates nor moves it.
TEST(MainWindow, KeepOnTopSwitchMovesTheWindowIntoTheTopMostBandAndOut) {
  Program program;
  HWND main = program.MainWindow();
  HWND toggle = program.KeepOnTopSwitch();
  ASSERT_NE(toggle, nullptr);
  RECT before{};
  GetWindowRect(main, &before);
  const auto click = [&] {
    PostMessageW(toggle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(toggle, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  };
  const auto topMost = [&] { return (GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };

  click();
  EXPECT_TRUE(WaitFor(3000, topMost));
  RECT after{};
  GetWindowRect(main, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  click();
  EXPECT_TRUE(WaitFor(3000, [&] { return !topMost(); }));
  GetWindowRect(main, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

// A picture of the window for people to look at, in the build tree. (Taken before
// anything reads the screen: after a read of the screen by another process, Wine
// 8's picture of the window on X is no longer to be trusted.)
TEST(MainWindow, ScreenshotOfTheWindowIsSaved) {
  Program program;
  Sleep(500);
  EXPECT_EQ(SaveScreenshot("main-window.png"), 0u);
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

}  // namespace
}  // namespace dorvane::e2e
