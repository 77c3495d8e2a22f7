// The screen plate of the real program: turned on from the tray menu, shown on the
// monitor the pointer enters, kept in the settings file for the next start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver.h"

namespace dorvane::e2e {
namespace {

// The program's visible plate windows.
std::vector<HWND> Plates(DWORD processId) {
  struct Search {
    DWORD processId;
    std::vector<HWND> found;
  } search{processId, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (owner == s.processId && IsWindowVisible(window) && std::wstring(name) == L"Dorvane.ScreenPlate") {
          s.found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// "Afficher l'écran atteint", counted from the bottom of the tray menu: above
// "Démarrer avec Windows" and "Quitter".
constexpr int kPlateItem = 3;

bool CentredOn(HWND plate, const RECT& monitor) {
  RECT r{};
  GetWindowRect(plate, &r);
  const int dx = (r.left + r.right) - (monitor.left + monitor.right);
  const int dy = (r.top + r.bottom) - (monitor.top + monitor.bottom);
  // The work area may be a taskbar's height shorter than the monitor.
  return r.right - r.left == 160 && r.bottom - r.top == 160 && dx >= -2 && dx <= 2 && dy <= 2 && dy >= -120;
}

TEST(ScreenPlate, TheMenuItemTurnsItOnACrossingShowsItAndTheNextStartKeepsItUntilTurnedOff) {
  const RECT left{0, 0, 1920, 1080};
  const RECT right{1920, 0, 3200, 1024};
  const std::wstring file = SettingsFilePath();
  MoveOnto(300, 600);
  {
    Program program(Settings::Fresh);
    ASSERT_TRUE(ChooseTrayMenuItemFromBottom(kPlateItem)) << "no tray menu";
    HWND foreground = GetForegroundWindow();
    MoveOnto(2500, 600);
    ASSERT_TRUE(WaitFor(3000, [&] { return Plates(program.ProcessId()).size() == 1; })) << "no plate";
    HWND plate = Plates(program.ProcessId())[0];
    EXPECT_TRUE(CentredOn(plate, right));
    EXPECT_NE(GetForegroundWindow(), plate);
    EXPECT_EQ(GetForegroundWindow(), foreground);
    SaveScreenshot("screen_plate.png");
    EXPECT_TRUE(WaitFor(3000, [&] { return Plates(program.ProcessId()).empty(); })) << "the plate stayed";
    EXPECT_EQ(program.CloseAndWait(), 0u);
  }
  EXPECT_NE(ReadFileBytes(file).value_or("").find("MenuItemShowScreenReached_Checked=TRUE\r\n"), std::string::npos);

  Program program(Settings::Keep);
  MoveOnto(300, 600);
  EXPECT_TRUE(WaitFor(3000, [&] { return Plates(program.ProcessId()).size() == 1; })) << "not in force after a start";
  if (const std::vector<HWND> plates = Plates(program.ProcessId()); !plates.empty()) {
    EXPECT_TRUE(CentredOn(plates[0], left));
  }
  ASSERT_TRUE(WaitFor(3000, [&] { return Plates(program.ProcessId()).empty(); }));
  ASSERT_TRUE(ChooseTrayMenuItemFromBottom(kPlateItem));
  MoveOnto(2500, 600);
  Sleep(500);
  EXPECT_TRUE(Plates(program.ProcessId()).empty()) << "turned off, still shown";
  EXPECT_EQ(program.CloseAndWait(), 0u);
  EXPECT_NE(ReadFileBytes(file).value_or("").find("MenuItemShowScreenReached_Checked=FALSE\r\n"), std::string::npos);
}

}  // namespace
}  // namespace dorvane::e2e
