#pragma once
// The plate that shows, on the monitor the pointer entered, the number the tray
// icon shows: when it may show, where, how large, how it fades, and the texts of
// the plate and of the icon's tooltip. Nothing here needs a window.

#include <cstdint>
#include <optional>
#include <string>

#include "core/layout.h"

namespace dorvane::core {

// The number the user reads: the monitor number counts from 0, the user from 1.
// Drawn as text, so 10 to 16 read right where the icon has no digit image.
std::string PlateText(std::int32_t monitorNumber);

// The tray icon's tooltip (UTF-8): the program's name and the monitor, so that a
// pointer resting on the icon, or a screen reader reaching it, learns which one.
std::string TrayTooltip(std::int32_t monitorNumber);

// The plate's side at 96 DPI.
inline constexpr std::int32_t kPlateSideAt96 = 160;

// The side of the square plate for a monitor of that density (0: the density could
// not be read, taken as 96) and that size. Never more than a sixteenth of the
// monitor's area, so the system never takes it for a full-screen window.
std::int32_t PlateSide(std::uint32_t dpi, const Rect& monitor);

// Where the plate goes: centred on the monitor's work area, sized for the monitor.
Rect PlateBounds(std::uint32_t dpi, const Rect& monitor, const Rect& workArea);

// SHQueryUserNotificationState's answers (QUERY_USER_NOTIFICATION_STATE).
enum class NotificationState : int {
  NotPresent = 1,            // QUNS_NOT_PRESENT: a full-screen program or a locked machine
  Busy = 2,                  // QUNS_BUSY: a full-screen application
  RunningD3dFullScreen = 3,  // QUNS_RUNNING_D3D_FULL_SCREEN
  PresentationMode = 4,      // QUNS_PRESENTATION_MODE
  AcceptsNotifications = 5,  // QUNS_ACCEPTS_NOTIFICATIONS
  QuietTime = 6,             // QUNS_QUIET_TIME
  App = 7,                   // QUNS_APP
};

// The foreground window as far as the quiet rules care.
struct ForegroundFacts {
  bool exists = false;
  // The shell's desktop windows and the program's own never count as in the way.
  bool shellOrOwn = false;
  bool hasCaption = false;
  // Its rectangle holds the whole monitor entered.
  bool coversMonitor = false;
};

// Whether a plate may show on the monitor entered. `state`: none when the query
// failed, which allows it, as do the states not named below.
bool PlateAllowed(std::optional<NotificationState> state, const ForegroundFacts& foreground);

// How long a plate stays, fades, and how often the fade steps.
struct PlateTimes {
  std::uint32_t showMs = 1000;
  std::uint32_t fadeMs = 250;
  std::uint32_t stepMs = 25;
};

// The plate's opacity when fully shown: a little translucent, except in high
// contrast, where it is opaque.
std::uint8_t PlateOpacity(bool highContrast);

// The plate's opacity `elapsedMs` after it appeared, or none once it is gone. With
// the system's animations off it goes at once at the end of its time, unfaded.
std::optional<std::uint8_t> PlateAlpha(std::uint32_t elapsedMs, const PlateTimes& times, bool animations,
                                       bool highContrast);

// How long from `elapsedMs` until the plate must change again (the next fade step,
// or its end); 0 once it is gone.
std::uint32_t PlateNextChangeMs(std::uint32_t elapsedMs, const PlateTimes& times, bool animations);

}  // namespace dorvane::core
