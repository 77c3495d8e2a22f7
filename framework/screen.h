#pragma once
// The monitors of the desktop, numbered in the order the system enumerates them
// when the list is built. The list is kept until a lookup misses or the session
// changes; every value is read from the system at each use.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/listeners.h"

namespace dorvane::fw {

class TMonitor {
 public:
  TMonitor(HMONITOR handle, int number) : handle_(handle), number_(number) {}
  HMONITOR Handle() const { return handle_; }
  int MonitorNum() const { return number_; }
  // The full rectangle, not the work area; zero once the monitor has gone.
  RECT BoundsRect() const;
  int Left() const { return BoundsRect().left; }
  int Top() const { return BoundsRect().top; }
  int Width() const;
  int Height() const;
  bool Primary() const;
  // Effective density on Windows 8.1 and later (0 when the query fails), the
  // screen's logical density before.
  int PixelsPerInch() const;
  // The system's device name ("\\.\DISPLAY2"), which a change of resolution or
  // position keeps; empty once the monitor has gone.
  std::wstring DeviceName() const;

 private:
  HMONITOR handle_;
  int number_;
};

// Why the monitor list was built anew.
enum class RebuildReason { Requested, LookupMissed, SessionChanged, DisplayChanged };

// The system's monitors in its enumeration order, which numbers them; tests replace
// it to stand for a layout that the system enumerates in another order.
extern std::function<std::vector<HMONITOR>()> EnumerateMonitors;

class TScreen {
 public:
  TScreen();
  ~TScreen();
  TScreen(const TScreen&) = delete;
  TScreen& operator=(const TScreen&) = delete;

  int MonitorCount() const { return static_cast<int>(monitors_.size()); }
  // Null for an index outside the list.
  TMonitor* Monitors(int index) const;
  // The monitor with this handle; the list is rebuilt once when it is not there.
  // Null when even the rebuilt list lacks it.
  TMonitor* FindMonitor(HMONITOR handle);
  // The monitor that shares the most of `rect` with it, or the nearest one.
  TMonitor* MonitorFromRectNearest(const RECT& rect);
  // Numbers the monitors anew, then tells the listeners (not at the first build).
  void RebuildMonitors(RebuildReason reason = RebuildReason::Requested);
  // How many times the list has been built, the first time included.
  int Builds() const { return builds_; }
  // The session's log-on changed (lock, unlock, remote connection): the list is
  // rebuilt for it, as it is for a change of the display (WM_DISPLAYCHANGE, which
  // the application's window hears).
  void RegisterForSessionChanges(HWND window);
  // Called after each rebuild, from inside the lookup that missed when that was the
  // reason: a listener that looks monitors up itself should do so later.
  [[nodiscard]] core::Subscription SubscribeRebuild(std::function<void(RebuildReason)> listener);

  // The primary monitor's size.
  int Width() const { return GetSystemMetrics(SM_CXSCREEN); }
  int Height() const { return GetSystemMetrics(SM_CYSCREEN); }
  // The screen's logical density, measured once at start.
  int PixelsPerInch() const { return pixelsPerInch_; }

 private:
  std::vector<std::unique_ptr<TMonitor>> monitors_;
  int pixelsPerInch_ = 96;
  int builds_ = 0;
  HWND sessionWindow_ = nullptr;
  core::Listeners<void(RebuildReason)> rebuildListeners_;
};

extern TScreen* Screen;

}  // namespace dorvane::fw
