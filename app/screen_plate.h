#pragma once
// The screen plate: the number of the monitor the pointer entered, shown for about
// a second in the middle of that monitor, where the user looks. A window of its
// own that never takes the focus or the foreground, lets every click through to
// the window beneath, stays out of the taskbar and Alt+Tab, and leaves nothing
// awake once it has gone. One at a time: a new plate replaces the one showing.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/screen_plate.h"
#include "framework/handles.h"

namespace dorvane::app {

// What the plate asks of the system, each replaceable by the tests.
// SHQueryUserNotificationState's answer; none when the call failed.
extern std::function<std::optional<core::NotificationState>()> ReadNotificationState;
// SPI_GETHIGHCONTRAST's high-contrast flag.
extern std::function<bool()> ReadHighContrast;
// SPI_GETCLIENTAREAANIMATION: whether the system animates (fades) its windows.
extern std::function<bool()> ReadAnimations;
// The monitor's effective density (GetDpiForMonitor); 0 when it could not be read.
extern std::function<std::uint32_t(HMONITOR)> ReadMonitorDensity;
// How long a plate stays and fades.
extern core::PlateTimes ScreenPlateTimes;

// The foreground window as the quiet rules see it, against the monitor entered.
core::ForegroundFacts ForegroundOver(HMONITOR monitor);

class ScreenPlate {
 public:
  ScreenPlate() = default;
  ~ScreenPlate();
  ScreenPlate(const ScreenPlate&) = delete;
  ScreenPlate& operator=(const ScreenPlate&) = delete;

  // Shows the plate of `monitorNumber` on `monitor`, unless the quiet rules keep it
  // away (then one still showing stays to its end). Whether it shows.
  bool Show(HMONITOR monitor, std::int32_t monitorNumber);
  // Takes a plate away at once.
  void Hide();

  bool Showing() const;
  // The plate's window; null until the first plate. It is kept, hidden, between plates.
  HWND Handle() const { return window_.get(); }
  const std::wstring& Text() const { return text_; }
  bool HighContrast() const { return highContrast_; }
  bool Animated() const { return animations_; }

 private:
  bool EnsureWindow();
  void Step();
  void Paint();
  void ChooseFont(int side);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

  fw::UniqueWindow window_;
  fw::UniqueFont font_;
  int fontSide_ = 0;
  std::wstring text_;
  ULONGLONG shownAt_ = 0;
  core::PlateTimes times_;
  bool highContrast_ = false;
  bool animations_ = true;
  bool timer_ = false;
};

}  // namespace dorvane::app
