// The screen plate in-process: the system's answers it depends on (the notification
// state, high contrast, animations, the monitor's density) and its times are set by
// the tests; the windows, the clicks and the z-order are real.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/screen_plate.h"
#include "core/screen_plate.h"
#include "core/text_format.h"
#include "framework/menus.h"
#include "support.h"

namespace dorvane::test {
namespace {

// Times short enough for a test, long enough to look at the plate meanwhile.
constexpr core::PlateTimes kShortTimes{300, 150, 25};

RECT Rect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

HMONITOR MonitorAtPoint(int x, int y) { return MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST); }

// Where the plate of that monitor must stand, from its rectangles as the system
// gives them.
RECT ExpectedBounds(HMONITOR monitor, std::uint32_t dpi) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  const auto rect = [](const RECT& r) { return core::Rect{r.left, r.top, r.right, r.bottom}; };
  const core::Rect b = core::PlateBounds(dpi, rect(info.rcMonitor), rect(info.rcWork));
  return RECT{b.left, b.top, b.right, b.bottom};
}

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// The plate's window has a timer of its own waiting: KillTimer finds one (and, the
// test being over with the plate, removing it changes nothing it checks).
bool TimerLeft(HWND window) { return KillTimer(window, 1) != FALSE; }

// A colour as the screen's pixels hold it (0x00RRGGBB).
std::uint32_t Pixel(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
         GetBValue(c);
}

class ScreenPlateTest : public TwoMonitorTest {
 protected:
  void SetUp() override {
    TwoMonitorTest::SetUp();
    SetCursorPos(100, 100);
  }
  // The main window shown, as the user sees it when choosing the menu item.
  static void ChooseTheMenuItem(app::TFrmMain& form) {
    const ScopedOverride<decltype(fw::TrackMenu)> choose(fw::TrackMenu, [](const fw::TPopupMenu& menu, HWND, int, int) {
      for (std::size_t i = 0; i < menu.Items().size(); ++i) {
        if (menu.Items()[i]->Caption() == L"Afficher l'\u00e9cran atteint") return static_cast<int>(i);
      }
      return -1;
    });
    SendMessageW(form.JvTrayIcon->Handle(), fw::kTrayIconCallbackMessage, 1, MAKELPARAM(WM_CONTEXTMENU, 1));
  }
  // Waits until the plate has gone; how long it took, in milliseconds.
  static ULONGLONG WaitUntilGone(app::ScreenPlate& plate, int milliseconds) {
    const ULONGLONG start = GetTickCount64();
    PumpMessages(milliseconds, [&] { return !plate.Showing(); });
    return GetTickCount64() - start;
  }

  std::optional<core::NotificationState> state_ = core::NotificationState::AcceptsNotifications;
  bool highContrast_ = false;
  bool animations_ = true;
  std::uint32_t density_ = 96;
  ScopedOverride<decltype(app::ReadNotificationState)> state{app::ReadNotificationState, [this] { return state_; }};
  ScopedOverride<decltype(app::ReadHighContrast)> contrast{app::ReadHighContrast, [this] { return highContrast_; }};
  ScopedOverride<decltype(app::ReadAnimations)> animations{app::ReadAnimations, [this] { return animations_; }};
  ScopedOverride<decltype(app::ReadMonitorDensity)> density{app::ReadMonitorDensity,
                                                            [this](HMONITOR) { return density_; }};
  ScopedOverride<core::PlateTimes> times{app::ScreenPlateTimes, kShortTimes};
};

TEST_F(ScreenPlateTest, TheMenuItemTurnsItOnAndACrossingShowsItCentredOnTheMonitorEnteredWithoutActivation) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  form.Show();
  PumpMessages(50);
  app::ScreenPlate& plate = form.Plate();
  EXPECT_EQ(plate.Handle(), nullptr) << "the first detection shows no plate";

  form.MouseEvent(core::mouse_message::kMove, HookEventAt(2500, 500));
  PumpMessages(0);
  ASSERT_EQ(form.OldMonitorNum(), right_);
  EXPECT_FALSE(plate.Showing()) << "off by default";

  ChooseTheMenuItem(form);
  ASSERT_TRUE(form.MenuItemShowScreenReached->Checked());
  HWND foreground = GetForegroundWindow();
  form.MouseEvent(core::mouse_message::kMove, HookEventAt(500, 500));
  PumpMessages(0);
  ASSERT_EQ(form.OldMonitorNum(), left_);
  ASSERT_TRUE(plate.Showing());
  HWND window = plate.Handle();
  EXPECT_EQ(plate.Text(), std::to_wstring(left_ + 1));
  EXPECT_TRUE(SameRect(Rect(window), ExpectedBounds(MonitorAtPoint(500, 500), 96)));
  EXPECT_EQ(GetForegroundWindow(), foreground) << "the plate took the foreground";
  EXPECT_NE(GetActiveWindow(), window);
  EXPECT_EQ(GetWindow(window, GW_OWNER), fw::Application->Handle());
  const auto exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
  for (const DWORD bit : std::initializer_list<DWORD>{WS_EX_LAYERED, WS_EX_TRANSPARENT, WS_EX_TOOLWINDOW, WS_EX_NOACTIVATE, WS_EX_TOPMOST}) {
    EXPECT_EQ(exStyle & bit, bit) << std::hex << bit;
  }
  EXPECT_EQ(exStyle & WS_EX_APPWINDOW, 0u) << "it would get a taskbar button";

  // Minimising the main window leaves the plate to its time.
  SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(plate.Showing());

  // The sound option does not matter; the sound is still its own.
  form.ToggleSwitchMakeSoundOnScreenChange->SetChecked(false);
  form.MouseEvent(core::mouse_message::kMove, HookEventAt(2500, 500));
  PumpMessages(0);
  EXPECT_TRUE(plate.Showing());
  EXPECT_EQ(plate.Text(), std::to_wstring(right_ + 1));
  EXPECT_EQ(program.Sounds(), 2) << "the crossings before, with the sound on; not this one";

  ChooseTheMenuItem(form);
  EXPECT_FALSE(form.MenuItemShowScreenReached->Checked());
  WaitUntilGone(plate, 2000);
  form.MouseEvent(core::mouse_message::kMove, HookEventAt(500, 500));
  PumpMessages(0);
  EXPECT_FALSE(plate.Showing()) << "turned off again";
}

TEST_F(ScreenPlateTest, ASecondChangeReplacesItAndItGoesAfterItsTimeWithNoTimerLeft) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  form.MenuItemShowScreenReached->SetChecked(true);
  PumpMessages(0);
  form.MouseEvent(core::mouse_message::kMove, HookEventAt(2500, 500));
  PumpMessages(0);
  app::ScreenPlate& plate = form.Plate();
  ASSERT_TRUE(plate.Showing());
  HWND window = plate.Handle();
  const HWND above = GetWindow(window, GW_HWNDPREV);

  PumpMessages(100);
  form.MouseEvent(core::mouse_message::kMove, HookEventAt(500, 500));
  PumpMessages(0);
  EXPECT_EQ(plate.Handle(), window) << "one plate at a time";
  EXPECT_TRUE(SameRect(Rect(window), ExpectedBounds(MonitorAtPoint(500, 500), 96)));
  EXPECT_EQ(plate.Text(), std::to_wstring(left_ + 1));
  EXPECT_EQ(GetWindow(window, GW_HWNDPREV), above) << "raised again while it showed";

  // Its time counts from the replacement.
  const ULONGLONG took = WaitUntilGone(plate, 3000);
  EXPECT_FALSE(plate.Showing());
  EXPECT_GE(took + 20, kShortTimes.showMs + kShortTimes.fadeMs);
  EXPECT_LT(took, 1500u);
  EXPECT_FALSE(TimerLeft(window)) << "a timer outlived the plate";
  MSG message{};
  PumpMessages(100);
  EXPECT_FALSE(PeekMessageW(&message, window, 0, 0, PM_NOREMOVE)) << "something still wakes the plate";
}

TEST_F(ScreenPlateTest, AClickOnThePlateReachesTheWindowBeneath) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  const HMONITOR monitor = MonitorAtPoint(2500, 500);
  const RECT bounds = ExpectedBounds(monitor, 96);

  // A plain window of the test under the plate's place.
  static int clicks = 0;
  clicks = 0;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_LBUTTONDOWN) ++clicks;
    return DefWindowProcW(w, m, wp, lp);
  };
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"Dorvane.Tests.BeneathThePlate";
  RegisterClassW(&windowClass);
  const fw::UniqueWindow beneath(CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP | WS_VISIBLE,
                                                 bounds.left - 50, bounds.top - 50, 300, 300, nullptr, nullptr,
                                                 GetModuleHandleW(nullptr), nullptr));
  ASSERT_TRUE(beneath);
  SetForegroundWindow(beneath.get());
  PumpMessages(50);

  const ScopedOverride<core::PlateTimes> longer(app::ScreenPlateTimes, core::PlateTimes{5000, 100, 25});
  ASSERT_TRUE(form.Plate().Show(monitor, right_));
  HWND window = form.Plate().Handle();
  EXPECT_EQ(GetForegroundWindow(), beneath.get());
  const POINT centre{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
  EXPECT_EQ(WindowFromPoint(centre), beneath.get()) << "the plate is not transparent to the pointer";
  input::MoveTo(centre.x, centre.y);
  input::Click(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  PumpMessages(1000, [] { return clicks > 0; });
  EXPECT_EQ(clicks, 1) << "the click did not reach the window beneath";
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_NE(GetForegroundWindow(), window);
  EXPECT_TRUE(TimerLeft(window)) << "the probe of the other tests finds no timer even where one runs";
  form.Plate().Hide();
  EXPECT_FALSE(TimerLeft(window));
}

TEST_F(ScreenPlateTest, QuietForTheNotificationStatesAndAFullScreenWindowWithoutCaption) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  app::ScreenPlate& plate = form.Plate();
  const HMONITOR right = MonitorAtPoint(2500, 500);
  const RECT rightArea = input::MonitorRects()[static_cast<std::size_t>(right_)];
  using S = core::NotificationState;
  const auto shows = [&](std::optional<S> state) {
    plate.Hide();
    state_ = state;
    return plate.Show(right, right_) && plate.Showing();
  };
  EXPECT_TRUE(shows(S::AcceptsNotifications));
  EXPECT_TRUE(shows(std::nullopt)) << "a failed query allows it";
  EXPECT_FALSE(shows(S::NotPresent));
  EXPECT_FALSE(shows(S::RunningD3dFullScreen));
  EXPECT_FALSE(shows(S::PresentationMode));
  EXPECT_TRUE(shows(S::Busy)) << "busy, with the program's own window in front";
  EXPECT_TRUE(shows(S::QuietTime));

  {
    // A borderless window of another program over the whole monitor: a game, a
    // video, a slide show.
    OtherWindow game(rightArea, OtherWindow::Place::Front, 20);
    ASSERT_NE(game.Window(), nullptr);
    PumpMessages(2000, [&] { return GetForegroundWindow() == game.Window(); });
    ASSERT_EQ(GetForegroundWindow(), game.Window());
    EXPECT_FALSE(shows(S::AcceptsNotifications));
    EXPECT_FALSE(shows(std::nullopt));
    EXPECT_FALSE(shows(S::Busy));
    EXPECT_TRUE(plate.Show(MonitorAtPoint(500, 500), left_)) << "the other monitor is free";
  }
  {
    // A smaller window of another program in front: only "busy" and full screen matter.
    OtherWindow small(RECT{rightArea.left + 10, rightArea.top + 10, rightArea.left + 400, rightArea.top + 300},
                      OtherWindow::Place::Front, 20);
    ASSERT_NE(small.Window(), nullptr);
    PumpMessages(2000, [&] { return GetForegroundWindow() == small.Window(); });
    EXPECT_TRUE(shows(S::Busy));
    EXPECT_TRUE(shows(S::AcceptsNotifications));
  }
  plate.Hide();
}

TEST_F(ScreenPlateTest, SizedForTheDensityOfItsMonitorOpaqueInHighContrastAndUnfadedWithoutAnimations) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  app::ScreenPlate& plate = form.Plate();
  const HMONITOR right = MonitorAtPoint(2500, 500);
  const ScopedOverride<core::PlateTimes> slowFade(app::ScreenPlateTimes, core::PlateTimes{200, 2000, 25});

  for (const std::uint32_t dpi : {96u, 144u, 0u}) {
    density_ = dpi;
    ASSERT_TRUE(plate.Show(right, right_));
    EXPECT_TRUE(SameRect(Rect(plate.Handle()), ExpectedBounds(right, dpi))) << dpi;
  }
  density_ = 96;
  // WM_DPICHANGED's suggested rectangle is not taken.
  const RECT before = Rect(plate.Handle());
  RECT suggested{0, 0, 50, 50};
  SendMessageW(plate.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_TRUE(SameRect(Rect(plate.Handle()), before));

  struct Case {
    bool highContrast;
    COLORREF face;
    BYTE alpha;
  };
  const Case cases[] = {{false, RGB(86, 180, 140), 235}, {true, GetSysColor(COLOR_WINDOW), 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.highContrast ? "high contrast" : "normal");
    highContrast_ = c.highContrast;
    ASSERT_TRUE(plate.Show(right, right_));
    PumpMessages(50);
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(plate.Handle(), &key, &alpha, &flags));
    EXPECT_EQ(alpha, c.alpha);
    // Wine draws a layered window opaque, so the screen shows its face: read it
    // between the border and the digit.
    const RECT r = Rect(plate.Handle());
    const int inset = (r.right - r.left) / 8;
    const RECT spot{r.left + inset, r.top + (r.bottom - r.top) / 2 - 1, r.left + inset + 2,
                    r.top + (r.bottom - r.top) / 2 + 1};
    const std::vector<std::uint32_t> pixels = input::ScreenPixels(spot);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[0], Pixel(c.face));
  }
  highContrast_ = false;

  // With animations, 300 ms after the plate's time it is still there, fading.
  ASSERT_TRUE(plate.Show(right, right_));
  PumpMessages(500);
  ASSERT_TRUE(plate.Showing());
  BYTE alpha = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(plate.Handle(), nullptr, &alpha, nullptr));
  EXPECT_LT(alpha, 235) << "not fading";
  EXPECT_GT(alpha, 0);
  // Without, it goes at the end of its time.
  animations_ = false;
  ASSERT_TRUE(plate.Show(right, right_));
  const ULONGLONG took = WaitUntilGone(plate, 3000);
  EXPECT_FALSE(plate.Showing());
  EXPECT_LT(took, 800u) << "faded";
  EXPECT_FALSE(TimerLeft(plate.Handle()));
}

TEST_F(ScreenPlateTest, AThousandPlatesLeaveTheGdiAndUserCountsWhereTheFirstLeftThem) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  app::ScreenPlate& plate = form.Plate();
  const ScopedOverride<core::PlateTimes> quick(app::ScreenPlateTimes, core::PlateTimes{0, 0, 1});
  const HMONITOR monitors[2] = {MonitorAtPoint(500, 500), MonitorAtPoint(2500, 500)};
  HANDLE process = GetCurrentProcess();
  // Every tenth plate on the other monitor at another density, so its font is made
  // anew; one in fifty is left to go by its timer, the others are replaced while
  // they show, as a hand crossing back and forth replaces them. (Moving and resizing
  // the window costs Wine a few milliseconds each time, hence not at every plate.)
  const auto plates = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const int side = (i / 10) % 2;
      density_ = side == 0 ? 96 : 144;
      plate.Show(monitors[side], i % 16);
      UpdateWindow(plate.Handle());  // drawn, with what its drawing makes and frees
      if (i % 50 == 49) WaitUntilGone(plate, 1000);
    }
    WaitUntilGone(plate, 1000);
    PumpMessages(0);
  };
  plates(1);
  ASSERT_FALSE(plate.Showing());
  const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
  const DWORD user = GetGuiResources(process, GR_USEROBJECTS);
  const long fonts = fw::HandleCounts::Live(fw::HandleKind::GdiObject);
  const long windows = fw::HandleCounts::Live(fw::HandleKind::Window);
  plates(1000);
  EXPECT_FALSE(plate.Showing());
  EXPECT_FALSE(TimerLeft(plate.Handle()));
  EXPECT_LE(GetGuiResources(process, GR_GDIOBJECTS), gdi + 1) << "the font of the last density may differ";
  EXPECT_EQ(GetGuiResources(process, GR_USEROBJECTS), user);
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::GdiObject), fonts);
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::Window), windows);
  RecordProperty("GdiObjects", static_cast<int>(GetGuiResources(process, GR_GDIOBJECTS)));
  RecordProperty("UserObjects", static_cast<int>(GetGuiResources(process, GR_USEROBJECTS)));
}

// The tray in-process, its requests to the shell recorded.
class TrayTooltipTest : public TwoMonitorTest {
 protected:
  std::vector<std::wstring> tips_;  // the tooltip of every add or change, in order
  std::vector<HICON> icons_;
  ScopedOverride<decltype(fw::ShellNotifyIcon)> shell_{fw::ShellNotifyIcon, [this](DWORD message,
                                                                                  NOTIFYICONDATAW& data) -> BOOL {
    if ((message == NIM_ADD || message == NIM_MODIFY) && (data.uFlags & NIF_TIP) != 0) {
      tips_.push_back(data.szTip);
      icons_.push_back(data.hIcon);
    }
    return TRUE;
  }};
};

std::wstring Tip(int number) { return L"Dorvane - \u00e9cran " + std::to_wstring(number); }

TEST_F(TrayTooltipTest, TheIconNamesTheMonitorFromTheStartAndAtEveryChangePastNineToo) {
  SetCursorPos(2500, 500);
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  PumpMessages(0);
  ASSERT_FALSE(tips_.empty());
  EXPECT_EQ(tips_.back(), Tip(right_ + 1)) << "named with the first detection";
  EXPECT_EQ(form.JvTrayIcon->ShownHint(), Tip(right_ + 1));

  form.MouseEvent(core::mouse_message::kMove, HookEventAt(500, 500));
  PumpMessages(0);
  EXPECT_EQ(tips_.back(), Tip(left_ + 1));

  // Monitors ten and eleven share the application's picture: the change still
  // reaches the shell, for the tooltip.
  form.JvTrayIcon->Change(9, fw::Widen(core::TrayTooltip(9)));
  PumpMessages(0);
  EXPECT_EQ(tips_.back(), Tip(10));
  const std::size_t before = tips_.size();
  const HICON applicationIcon = icons_.back();
  form.JvTrayIcon->Change(10, fw::Widen(core::TrayTooltip(10)));
  PumpMessages(0);
  ASSERT_EQ(tips_.size(), before + 1);
  EXPECT_EQ(tips_.back(), Tip(11));
  EXPECT_EQ(icons_.back(), applicationIcon);
  form.JvTrayIcon->Change(10, fw::Widen(core::TrayTooltip(10)));
  PumpMessages(0);
  EXPECT_EQ(tips_.size(), before + 1) << "nothing changed, nothing sent";
}

}  // namespace
}  // namespace dorvane::test
