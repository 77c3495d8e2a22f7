// The tray icon of the real program, in the tray window that Wine shows when the
// desktop has no tray of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "driver.h"

namespace dorvane::e2e {
namespace {

std::vector<HWND> TrayIcons() {
  std::vector<HWND> icons;
  HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
  if (tray == nullptr) return icons;
  EnumChildWindows(
      tray,
      [](HWND child, LPARAM data) -> BOOL {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (std::wstring(name) == L"__winex11_tray_icon" && IsWindowVisible(child)) {
          reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&icons));
  return icons;
}

// The icon's picture as the screen shows it.
std::vector<std::uint32_t> IconPixels(HWND icon) {
  RECT r{};
  GetWindowRect(icon, &r);
  return input::ScreenPixels(r);
}

bool HasDiscGreen(const std::vector<std::uint32_t>& pixels) {
  for (const std::uint32_t p : pixels) {
    if (p == 0x56B48Cu) return true;  // red 86, green 180, blue 140, as the DIB holds it
  }
  return false;
}

void ClickIcon(HWND icon, bool twice) {
  RECT r{};
  GetWindowRect(icon, &r);
  MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Click(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  if (twice) Click(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

bool MenuOpen() {
  HWND menu = FindWindowW(L"#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu);
}

TEST(Tray, TheDigitFollowsThePointerFromMonitorToMonitor) {
  MoveTo(300, 600);
  Program program;
  ASSERT_TRUE(WaitFor(5000, [] { return TrayIcons().size() == 1; }));
  HWND icon = TrayIcons()[0];
  const std::vector<std::uint32_t> first = IconPixels(icon);
  EXPECT_TRUE(HasDiscGreen(first)) << "a digit on the green disc, not the application icon";

  MoveTo(2500, 600);
  EXPECT_TRUE(WaitFor(5000, [&] { return IconPixels(icon) != first; })) << "the digit did not change";
  const std::vector<std::uint32_t> second = IconPixels(icon);
  EXPECT_TRUE(HasDiscGreen(second));
  MoveTo(300, 600);
  EXPECT_TRUE(WaitFor(5000, [&] { return IconPixels(icon) == first; })) << "back to the first digit";

  // A restarted shell's broadcast: the icon is added again, once, with its digit.
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0, SMTO_ABORTIFHUNG, 5000,
                      &ignored);
  Sleep(1000);
  ASSERT_EQ(TrayIcons().size(), 1u);
  EXPECT_TRUE(WaitFor(5000, [&] { return IconPixels(TrayIcons()[0]) == first; }));
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

TEST(Tray, MinimiseHidesADoubleClickRestoresAndQuitWorksFromHidden) {
  Program program;
  HWND main = program.MainWindow();
  ASSERT_TRUE(WaitFor(5000, [] { return TrayIcons().size() == 1; }));
  PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(WaitFor(5000, [&] { return !IsWindowVisible(main); })) << "only the icon is left";

  ClickIcon(TrayIcons()[0], true);
  EXPECT_TRUE(WaitFor(5000, [&] { return IsWindowVisible(main) && !IsIconic(main); }));
  Sleep(1000);
  EXPECT_FALSE(MenuOpen()) << "a double click opens no menu";
  EXPECT_EQ(GetForegroundWindow(), main) << "restored and activated";

  PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(WaitFor(5000, [&] { return !IsWindowVisible(main); }));
  ClickIcon(TrayIcons()[0], false);
  ASSERT_TRUE(WaitFor(5000, MenuOpen)) << "a single click opens the menu after the double-click time";
  PressKey(VK_UP);  // from the top, up wraps round to the last item: "Quitter"
  PressKey(VK_RETURN);
  EXPECT_TRUE(WaitFor(10000, [&] { return !program.Running(); }));
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

}  // namespace
}  // namespace dorvane::e2e
