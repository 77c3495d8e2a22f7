#pragma once
// The window's side of the hook's watchdog (core::HookWatchdog decides): its one-shot
// timers, the mouse's raw input, the look-ups of the pointer while a window of a
// higher integrity level keeps the hook deaf, and the foreground's changes. It has
// a message-only window of its own, so the main window hears none of it.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

#include "core/hook_watchdog.h"
#include "core/tracking.h"
#include "framework/handles.h"
#include "framework/raw_mouse_input.h"

namespace dorvane::app {

// What the watch needs of the window that owns the hook.
struct HookWatchHost {
  std::function<std::uint64_t()> hookEvents;  // how many events the hook handed over
  // The point of the hook's last event, clamped onto the desktop as the system
  // clips the cursor: the pointer read at the end of a silence is compared with it.
  std::function<POINT()> lastHookPoint;
  // Looks the pointer's monitor up and shows what changed, as `cause` allows; the
  // point read, none when the pointer could not be read.
  std::function<std::optional<POINT>(core::DetectionCause)> detect;
  std::function<void(POINT)> showPosition;
  // Installs the hook anew on its thread.
  std::function<void()> reinstallHook;
};

class HookWatch {
 public:
  explicit HookWatch(HookWatchHost host);
  ~HookWatch();
  HookWatch(const HookWatch&) = delete;
  HookWatch& operator=(const HookWatch&) = delete;

  // The hook was installed, after `hookEvents` events in all: the watch begins,
  // with its window and the foreground's changes. False when its window could not
  // be made; the hook then goes unwatched.
  bool Start(std::uint64_t hookEvents);
  void Stop() noexcept;

  // The hook's events reached the main window.
  void HookHeard();
  // The pointer moves: its silence is timed again once it stops.
  void PointerMoving();
  void PointerStopped();
  // A detection read the pointer here: where it was seen last, unless the hook saw
  // it since.
  void PointerSeenAt(POINT point);

  // Another window came to the front: what the system's foreground event brings.
  // (Wine calls such an event's hooks only in the process whose window it is.)
  void ForegroundChanged(HWND window);

  // How many times the hook was taken for lost and installed again.
  int Losses() const { return losses_; }
  // Whether the device's raw input is listened to: only once the hook has been silent.
  bool ListeningForRawInput() const { return rawInput_.Listening(); }
  // Whether the pointer is looked up because a higher window keeps the hook deaf.
  bool LookingUp() const { return watchdog_.LookingUp(); }
  HWND Handle() const { return window_.get(); }

 private:
  enum class Timer : UINT_PTR { Silence = 1, Grace, LookUp };
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  static void CALLBACK ForegroundEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child,
                                       DWORD thread, DWORD time) noexcept;
  bool Arm(Timer timer, std::uint64_t milliseconds);
  void Disarm(Timer timer);
  void TimerElapsed(Timer timer);
  void SilenceElapsed();
  void RawInputArrived();
  void GraceElapsed();
  void LookUp();
  void Do(core::HookWatchStep step);
  void Reinstall();
  bool HigherWindowAround(std::optional<POINT> pointer);
  core::WindowLevel LevelOf(HWND window);
  bool PointerMovedUnheard(std::optional<POINT> cursor) const;

  HookWatchHost host_;
  core::HookWatchdog watchdog_;
  fw::RawMouseInput rawInput_;
  fw::UniqueWindow window_;
  fw::UniqueWinEventHook foregroundHook_;
  std::optional<std::uint32_t> ownLevel_;
  // Each process keeps its level for life; the levels are read once a process for as
  // long as a higher window is looked for, and forgotten once the hook hears again.
  std::unordered_map<DWORD, std::optional<std::uint32_t>> levels_;
  // The position the look-ups showed last, so that a resting pointer paints nothing.
  POINT shownAt_{};
  bool shown_ = false;
  POINT seenAt_{};
  std::uint64_t seenAtEvents_ = 0;
  int losses_ = 0;
};

// Reads the pointer's position; false when it cannot be read (the input desktop is
// not the user's). Tests make it fail.
extern std::function<bool(POINT&)> ReadCursorPos;
// The integrity level of the process that owns a window; none when it cannot be
// read. Wine has no integrity levels, so tests answer for the windows they name.
extern std::function<std::optional<std::uint32_t>(HWND window)> ReadWindowIntegrity;
extern std::function<std::optional<std::uint32_t>()> ReadOwnIntegrity;
// The watchdog's waits; tests shorten them.
extern core::HookWatchTimes WatchTimes;

}  // namespace dorvane::app
