// The tray icon of the real program, in the tray window that Wine shows when the
// desktop has no tray of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "driver.h"

namespace dorvane::e2e {
namespace {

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

  // An installer's Restart Manager closes the program: it asks, then says the
  // session (which goes on) ends for this program. The program saves and leaves as
  // a close does, with code 0, taking its icon with it.
  DWORD_PTR answer = 0;
  ASSERT_NE(SendMessageTimeoutW(program.MainWindow(), WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP, SMTO_NORMAL, 5000,
                                &answer),
            0);
  EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
  EXPECT_EQ(TrayIcons().size(), 1u) << "the icon went at the query";
  SendMessageTimeoutW(program.MainWindow(), WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, SMTO_NORMAL, 5000, &answer);
  EXPECT_EQ(program.WaitForExit(10000), 0u) << "the installer's close did not end the program";
  EXPECT_TRUE(WaitFor(5000, [] { return TrayIcons().empty(); })) << "the icon outlived the program";
  EXPECT_NE(ReadFileBytes(SettingsFilePath()).value_or("").find("NormPos="), std::string::npos) << "not saved";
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
  EXPECT_EQ(TopLevelWindows(program.ProcessId(), true), std::vector<HWND>{main})
      << "a helper window of the program shows after the restore";

  PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(WaitFor(5000, [&] { return !IsWindowVisible(main); }));
  ClickIcon(TrayIcons()[0], false);
  ASSERT_TRUE(WaitFor(5000, MenuOpen)) << "a single click opens the menu after the double-click time";
  PressKey(VK_UP);  // from the top, up wraps round to the last item: "Quitter"
  PressKey(VK_RETURN);
  EXPECT_TRUE(WaitFor(10000, [&] { return !program.Running(); }));
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

template <auto Free>
struct Freer {
  template <typename Handle>
  void operator()(Handle handle) const { Free(handle); }
};
template <typename Handle, auto Free>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, Freer<Free>>;
using UniqueModule = Owned<HMODULE, &FreeLibrary>;
using UniqueIcon = Owned<HICON, &DestroyIcon>;

struct ScreenDc {
  ScreenDc() = default;
  ~ScreenDc() { ReleaseDC(nullptr, dc); }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC dc = GetDC(nullptr);
};

// An icon of the program's resources at the size of its tray image list (32x32).
UniqueIcon ProgramIcon(HMODULE program, const wchar_t* name) {
  return UniqueIcon(static_cast<HICON>(LoadImageW(program, name, IMAGE_ICON, 32, 32, 0)));
}

// Whether the tray icon window shows `icon` where the icon covers it fully.
//
// Wine's tray draws a new icon over the old picture without erasing it first (its
// icon windows have no background brush), so where the new icon is transparent the
// previous icon stays visible; a shell that clears its background shows nothing
// there. The check therefore compares only the pixels the icon covers fully: drawn
// here at the small-icon size, as the tray draws it, once on black and once on
// white, those are the pixels that come out the same on both. The icon may sit
// anywhere inside the window.
bool ShowsIcon(HWND window, HICON icon) {
  const int cx = GetSystemMetrics(SM_CXSMICON);
  const int cy = GetSystemMetrics(SM_CYSMICON);
  const ScreenDc screen;
  const Owned<HBITMAP, &DeleteObject> bitmap(CreateCompatibleBitmap(screen.dc, cx, cy));
  const Owned<HDC, &DeleteDC> dc(CreateCompatibleDC(screen.dc));  // deleted first: it holds the bitmap
  SelectObject(dc.get(), bitmap.get());
  const RECT all{0, 0, cx, cy};
  std::vector<std::uint32_t> drawn[2];
  const int backgrounds[2] = {BLACK_BRUSH, WHITE_BRUSH};
  for (int i = 0; i < 2; ++i) {
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(backgrounds[i])));
    DrawIconEx(dc.get(), 0, 0, icon, cx, cy, 0, nullptr, DI_NORMAL);
    drawn[i] = input::DcPixels(dc.get(), all);
  }

  RECT r{};
  GetWindowRect(window, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  const std::vector<std::uint32_t> shown = input::ScreenPixels(r);
  int covered = 0;
  for (std::size_t i = 0; i < drawn[0].size(); ++i) covered += drawn[0][i] == drawn[1][i] ? 1 : 0;
  const auto area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (covered == 0 || shown.size() != area) return false;
  for (int dy = 0; dy + cy <= height; ++dy) {
    for (int dx = 0; dx + cx <= width; ++dx) {
      bool same = true;
      for (int y = 0; y < cy && same; ++y) {
        for (int x = 0; x < cx && same; ++x) {
          const auto i = static_cast<std::size_t>(y * cx + x);
          if (drawn[0][i] != drawn[1][i]) continue;
          same = shown[static_cast<std::size_t>((y + dy) * width + x + dx)] == drawn[0][i];
        }
      }
      if (same) return true;
    }
  }
  return false;
}

// The left edge of the monitor the program numbers `number`, from the monitor
// blocks of its Memo2 ("Monitor : n", then "Left : x").
std::optional<int> LeftOfProgramMonitor(HWND memo, int number) {
  bool inBlock = false;
  for (const std::wstring& line : Lines(WindowText(memo))) {
    if (line.rfind(L"Monitor : ", 0) == 0) inBlock = line == L"Monitor : " + std::to_wstring(number);
    if (inBlock && line.rfind(L"Left : ", 0) == 0) return std::stoi(line.substr(7));
  }
  return std::nullopt;
}

// For a failure: the monitor the program shows, where the pointer is, and how
// often the program installed its hook.
std::string WhatTheProgramSaw(const Program& program, HWND memo) {
  const std::vector<std::wstring> lines = Lines(WindowText(memo));
  POINT cursor{};
  GetCursorPos(&cursor);
  const auto installs = reinterpret_cast<std::uintptr_t>(GetPropW(program.MainWindow(), L"Dorvane.HookInstalls"));
  std::string shown = lines.empty() ? "nothing" : "";
  if (!lines.empty()) {
    for (const wchar_t c : lines[0]) shown += c < 128 ? static_cast<char>(c) : '?';
  }
  return "shown: " + shown + "; pointer at " +
         std::to_string(cursor.x) + "," + std::to_string(cursor.y) + "; hook installed " + std::to_string(installs) +
         " times";
}

bool MemoSaysMonitor(HWND memo, int number) {
  const std::vector<std::wstring> lines = Lines(WindowText(memo));
  return !lines.empty() && lines[0] == L"Current Monitor (mdNearest) : " + std::to_wstring(number);
}

// The image list holds the digits 1 to 9 for the program's monitors 0 to 8; its
// monitor 9 has no digit and shows the application icon.
TEST(TrayTenMonitors, MonitorEightShowsTheDigitNineAndMonitorNineTheApplicationIcon) {
  ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 10);
  const UniqueModule resources(LoadLibraryExW(ExecutableWindowsPath().c_str(), nullptr,
                                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_TRUE(resources);
  const UniqueIcon nine = ProgramIcon(resources.get(), L"DIGIT9");
  const UniqueIcon application = ProgramIcon(resources.get(), L"MAINICON");
  ASSERT_TRUE(nine && application);

  MoveTo(400, 300);
  Program program;
  HWND memo = program.Memo2();
  ASSERT_TRUE(WaitFor(5000, [&] { return LeftOfProgramMonitor(memo, 9).has_value(); })) << WindowText(memo);
  const int left8 = *LeftOfProgramMonitor(memo, 8);
  const int left9 = *LeftOfProgramMonitor(memo, 9);
  ASSERT_TRUE(WaitFor(5000, [] { return TrayIcons().size() == 1; }));
  HWND icon = TrayIcons()[0];

  MoveOnto(left8 + 400, 300);
  ASSERT_TRUE(WaitFor(5000, [&] { return MemoSaysMonitor(memo, 8); })) << WhatTheProgramSaw(program, memo);
  EXPECT_TRUE(WaitFor(5000, [&] { return ShowsIcon(icon, nine.get()); })) << "the digit 9 on monitor 8";

  MoveOnto(left9 + 400, 300);
  ASSERT_TRUE(WaitFor(5000, [&] { return MemoSaysMonitor(memo, 9); }));
  EXPECT_TRUE(WaitFor(5000, [&] { return ShowsIcon(icon, application.get()); })) << "the application icon on monitor 9";
  EXPECT_FALSE(ShowsIcon(icon, nine.get()));
  SaveScreenshot("tray-ten-monitors-9.png");

  MoveOnto(left8 + 400, 300);
  ASSERT_TRUE(WaitFor(5000, [&] { return MemoSaysMonitor(memo, 8); }));
  EXPECT_TRUE(WaitFor(5000, [&] { return ShowsIcon(icon, nine.get()); })) << "the digit 9 again on monitor 8";
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

}  // namespace
}  // namespace dorvane::e2e
