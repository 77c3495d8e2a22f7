/*
 * Builds the list of monitors and finds one by index, handle or rectangle. A TMonitor holds just a
 * handle and a number, and puts its other questions to the system at each call. A rectangle is
 * first resolved to a handle; a handle missing from the list triggers a rebuild, which replaces
 * the TMonitor objects and then notifies the listeners.
 */
#include "framework/screen.h"

#include "framework/handles.h"
#include "framework/system.h"

namespace dorvane::fw {
namespace {

MONITORINFO Info(HMONITOR handle) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // A failed query yields all zeros, so the bounds come out empty and Primary answers false.
  if (!GetMonitorInfoW(handle, &info)) info = MONITORINFO{};
  return info;
}

int ScreenLogicalDensity() {
  WindowDc dc(nullptr);
  return dc.get() ? GetDeviceCaps(dc.get(), LOGPIXELSY) : 96;
}

}  // namespace

TScreen* Screen = nullptr;

std::function<std::vector<HMONITOR>()> EnumerateMonitors = [] {
  std::vector<HMONITOR> handles;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) noexcept -> BOOL {
        auto* list = reinterpret_cast<std::vector<HMONITOR>*>(data);
        // No exception may leave this noexcept callback: it would end the program.
        try {
          list->push_back(monitor);
        } catch (...) {
          return FALSE;  // out of memory: keep what was found
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&handles));
  return handles;
};

RECT TMonitor::BoundsRect() const { return Info(handle_).rcMonitor; }

int TMonitor::Width() const {
  const RECT r = BoundsRect();
  // Coordinates may be negative: a monitor from -1920 to 0 is 0 - (-1920) = 1920 wide.
  return r.right - r.left;
}

int TMonitor::Height() const {
  const RECT r = BoundsRect();
  return r.bottom - r.top;
}

std::wstring TMonitor::DeviceName() const {
  MONITORINFOEXW info{};
  // The size tells the system that this is the larger structure, with room for szDevice.
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(handle_, &info)) return {};
  return info.szDevice;
}

bool TMonitor::Primary() const { return (Info(handle_).dwFlags & MONITORINFOF_PRIMARY) != 0; }

int TMonitor::PixelsPerInch() const {
  if (!RealWindowsVersion().AtLeast(6, 3)) return ScreenLogicalDensity();
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto getDpiForMonitor = SystemProc<GetDpiForMonitorFn>(SystemLibrary(L"shcore.dll"), "GetDpiForMonitor");
  constexpr int kEffectiveDpi = 0;
  UINT x = 0;
  UINT y = 0;
  if (getDpiForMonitor == nullptr || FAILED(getDpiForMonitor(handle_, kEffectiveDpi, &x, &y))) return 0;
  return static_cast<int>(x);
}

TScreen::TScreen() : pixelsPerInch_(ScreenLogicalDensity()) {
  Screen = this;
  RebuildMonitors();
}

TScreen::~TScreen() {
  if (sessionWindow_ != nullptr) {
    using UnregisterFn = BOOL(WINAPI*)(HWND);
    if (const auto unregister =
            SystemProc<UnregisterFn>(SystemLibrary(L"wtsapi32.dll"), "WTSUnRegisterSessionNotification")) {
      unregister(sessionWindow_);
    }
  }
  // A TScreen created later has taken the global over and keeps it.
  if (Screen == this) Screen = nullptr;
}

TMonitor* TScreen::Monitors(int index) const {
  if (index < 0 || index >= MonitorCount()) return nullptr;
  return monitors_[static_cast<std::size_t>(index)].get();
}

void TScreen::RebuildMonitors(RebuildReason reason) {
  const std::vector<HMONITOR> handles = EnumerateMonitors();
  std::vector<std::unique_ptr<TMonitor>> monitors;
  monitors.reserve(handles.size());
  for (std::size_t i = 0; i < handles.size(); ++i) {
    monitors.push_back(std::make_unique<TMonitor>(handles[i], static_cast<int>(i)));
  }
  // The old TMonitor objects die here, so no pointer to one may be kept across a rebuild. An
  // exception before this point leaves the old list whole.
  monitors_ = std::move(monitors);
  if (++builds_ == 1) return;
  rebuildListeners_.Notify(reason);
}

core::Subscription TScreen::SubscribeRebuild(std::function<void(RebuildReason)> listener) {
  return rebuildListeners_.Subscribe(std::move(listener));
}

TMonitor* TScreen::FindMonitor(HMONITOR handle) {
  // The first miss rebuilds the list, the second pass searches the new one, and another miss gives
  // null.
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (const auto& monitor : monitors_) {
      if (monitor->Handle() == handle) return monitor.get();
    }
    if (attempt == 0) RebuildMonitors(RebuildReason::LookupMissed);
  }
  return nullptr;
}

TMonitor* TScreen::MonitorFromRectNearest(const RECT& rect) {
  return FindMonitor(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST));
}

void TScreen::RegisterForSessionChanges(HWND window) {
  using RegisterFn = BOOL(WINAPI*)(HWND, DWORD);
  const auto registerFn = SystemProc<RegisterFn>(SystemLibrary(L"wtsapi32.dll"), "WTSRegisterSessionNotification");
  constexpr DWORD kThisSession = 0;  // NOTIFY_FOR_THIS_SESSION
  // Remembered only on success, so the destructor withdraws nothing that was never registered.
  if (registerFn != nullptr && registerFn(window, kThisSession)) sessionWindow_ = window;
}

}  // namespace dorvane::fw
