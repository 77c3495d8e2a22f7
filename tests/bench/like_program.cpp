// The floor for a program of Dorvane's kind: what any such program must do, done
// at the least cost, with nothing of Dorvane's own code.
//
// Before its window shows: the program's manifest (the version 6 common controls:
// an EDIT and a LISTBOX), the shell's look-up of the roaming folder, the window's
// icons, a notification-area icon, a label for the pointer's position, and a
// low-level mouse hook on a thread of its own (a hook that must answer at once
// whatever the window's thread is doing needs one; under Wine a thread alone holds
// about 1 MB).
//
// While the pointer moves: the hook keeps the last point and the monitor it is on
// and wakes the window's thread, which writes the point into the label at most
// once per screen refresh; on a change of monitor that thread changes the tray
// icon, beeps, and rewrites the EDIT with every monitor's geometry (a header line
// and eight lines a monitor), drawing held while the text is replaced.
//
// Its exit code is the number of events its hook saw, so that the bench can tell
// that every move went through it.

#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "floor.h"
#include "framework/handles.h"

namespace {

constexpr UINT kTrayMessage = WM_APP + 1;
constexpr UINT kMoved = WM_APP + 2;
constexpr UINT kMonitorChanged = WM_APP + 3;
constexpr UINT_PTR kPositionTimer = 1;
constexpr UINT kPositionInterval = 15;  // about one screen refresh

// Written by the hook's thread, read by the window's.
std::atomic<HWND> mainWindow{nullptr};
std::atomic<std::uint64_t> lastPoint{0};
std::atomic<std::uint32_t> events{0};
std::atomic<HMONITOR> lastMonitor{nullptr};
// A wake-up is on its way, or the position timer runs: the hook need not post.
std::atomic<bool> following{false};

// The window's thread only.
HWND positionLabel = nullptr;
HWND monitorText = nullptr;
std::uint32_t shownEvents = 0;
HICON trayIcons[2] = {};
int trayIconShown = 0;

std::uint64_t Pack(POINT p) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) |
         static_cast<std::uint32_t>(p.y);
}

POINT Unpack(std::uint64_t packed) {
  return POINT{static_cast<LONG>(static_cast<std::int32_t>(packed >> 32)),
               static_cast<LONG>(static_cast<std::int32_t>(packed & 0xffffffffu))};
}

NOTIFYICONDATAW TrayIcon(HWND window, HICON icon) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  data.uFlags = NIF_MESSAGE | NIF_ICON;
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = icon;
  return data;
}

LRESULT CALLBACK Follow(int code, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallNextHookEx(nullptr, code, wParam, lParam);
  if (code < 0 || lParam == 0) return result;
  const POINT point = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam)->pt;
  const HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONULL);
  lastPoint.store(Pack(point));
  events.fetch_add(1);
  HWND window = mainWindow.load();
  if (monitor != nullptr && lastMonitor.exchange(monitor) != monitor)
    PostMessageW(window, kMonitorChanged, 0, 0);
  if (!following.exchange(true)) PostMessageW(window, kMoved, 0, 0);
  return result;
}

// Ends with the process: the bench closes the window and the process exits.
// `installed` is set once the hook is in place.
DWORD WINAPI HookThread(void* installed) {
  const dorvane::fw::UniqueHook hook(
      SetWindowsHookExW(WH_MOUSE_LL, &Follow, GetModuleHandleW(nullptr), 0));
  SetEvent(static_cast<HANDLE>(installed));
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
  }
  return 0;
}

void ShowPosition() {
  shownEvents = events.load();
  const POINT p = Unpack(lastPoint.load());
  const std::wstring text = L"X: " + std::to_wstring(p.x) + L"  Y: " + std::to_wstring(p.y);
  SetWindowTextW(positionLabel, text.c_str());
}

void PositionTick(HWND window) {
  if (events.load() != shownEvents) {
    ShowPosition();
    return;
  }
  // Still since the last tick: the timer stops, unless an event came meanwhile.
  following.store(false);
  if (events.load() == shownEvents) {
    KillTimer(window, kPositionTimer);
    return;
  }
  following.store(true);
  ShowPosition();
}

using Monitors = std::vector<std::pair<HMONITOR, RECT>>;

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, RECT*, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    reinterpret_cast<Monitors*>(data)->push_back({monitor, info.rcMonitor});
  }
  return TRUE;
}

void ShowMonitorChange(HWND window) {
  trayIconShown = 1 - trayIconShown;
  NOTIFYICONDATAW tray = TrayIcon(window, trayIcons[trayIconShown]);
  Shell_NotifyIconW(NIM_MODIFY, &tray);
  MessageBeep(MB_ICONINFORMATION);

  Monitors monitors;
  EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  const HMONITOR current = lastMonitor.load();
  std::size_t number = 0;
  while (number < monitors.size() && monitors[number].first != current) ++number;
  const std::wstring width = std::to_wstring(GetSystemMetrics(SM_CXVIRTUALSCREEN));
  const std::wstring height = std::to_wstring(GetSystemMetrics(SM_CYVIRTUALSCREEN));
  std::wstring text = L"Monitor now: " + std::to_wstring(number);
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const RECT& r = monitors[i].second;
    text += L"\r\n\r\nMonitor: " + std::to_wstring(i) + L"\r\nDesktop width: " + width +
            L"\r\nDesktop height: " + height + L"\r\nTop: " + std::to_wstring(r.top) +
            L"\r\nLeft: " + std::to_wstring(r.left) + L"\r\nWidth: " +
            std::to_wstring(r.right - r.left) + L"\r\nHeight: " + std::to_wstring(r.bottom - r.top);
  }
  // Wine's EDIT paints its scroll bar at every change of range while the text is
  // replaced; held drawing makes it one paint from the message loop.
  DefWindowProcW(monitorText, WM_SETREDRAW, FALSE, 0);
  SetWindowTextW(monitorText, text.c_str());
  DefWindowProcW(monitorText, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(monitorText, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kMoved:
      ShowPosition();
      SetTimer(window, kPositionTimer, kPositionInterval, nullptr);
      return 0;
    case WM_TIMER:
      if (wParam == kPositionTimer) {
        PositionTick(window);
        return 0;
      }
      break;
    case kMonitorChanged: ShowMonitorChange(window); return 0;
    case WM_DESTROY: {
      NOTIFYICONDATAW tray = TrayIcon(window, nullptr);
      Shell_NotifyIconW(NIM_DELETE, &tray);
      PostQuitMessage(0);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  using dorvane::bench::CreatePlainWindow;
  using dorvane::bench::RegisterPlainWindowClass;
  if (!RegisterPlainWindowClass(L"BenchLikeProgram", &WindowProcedure)) return -1;
  HWND window = CreatePlainWindow(L"BenchLikeProgram", L"Like", CW_USEDEFAULT, CW_USEDEFAULT, 640, 480);
  if (window == nullptr) return -1;
  for (const auto& [which, metric] :
       {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
    const int size = GetSystemMetrics(metric);
    if (HANDLE icon = LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_SHARED)) {
      SendMessageW(window, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
  }
  mainWindow.store(window);
  const dorvane::fw::UniqueKernelObject installed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!installed) return -1;
  const dorvane::fw::UniqueKernelObject hookThread(
      CreateThread(nullptr, 0, &HookThread, installed.get(), 0, nullptr));
  if (!hookThread) return -1;
  // Two pictures that a change of monitor swaps.
  for (int i = 0; i < 2; ++i) {
    const int size = i == 0 ? 32 : 16;
    trayIcons[i] =
        static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_SHARED));
  }
  NOTIFYICONDATAW tray = TrayIcon(window, trayIcons[0]);
  Shell_NotifyIconW(NIM_ADD, &tray);
  PIDLIST_ABSOLUTE item = nullptr;
  wchar_t path[MAX_PATH + 1] = {};
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &item)) && item != nullptr) {
    SHGetPathFromIDListW(item, path);
    CoTaskMemFree(item);
  }
  monitorText = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", path,
                                WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0, 300, 200,
                                window, nullptr, instance, nullptr);
  CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 300, 0,
                  300, 200, window, nullptr, instance, nullptr);
  positionLabel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 210, 200,
                                  20, window, nullptr, instance, nullptr);
  // A program that must not miss a move shows its window once its hook is in place,
  // then asks where the pointer is: the first move seen on that monitor is no change.
  WaitForSingleObject(installed.get(), 10000);
  POINT pointer{};
  HMONITOR none = nullptr;
  if (GetCursorPos(&pointer)) {
    lastMonitor.compare_exchange_strong(none, MonitorFromPoint(pointer, MONITOR_DEFAULTTONULL));
  }
  ShowWindow(window, show);
  UpdateWindow(window);
  dorvane::bench::RunMessageLoop();
  return static_cast<int>(events.load());
}
