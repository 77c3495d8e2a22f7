#pragma once
// What the bench's floors are made of: the low-level mouse hook that does only what
// any such hook must, a plain window and a message loop. Each floor program and the
// in-process floors take them from here, so that a floor is the same wherever a row
// measures it.

#include <windows.h>

namespace dorvane::bench {

// What any low-level mouse hook has to do: pass the event on, and find the monitor
// of its point.
inline volatile HMONITOR floorMonitor = nullptr;
inline LRESULT FloorHookBody(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallNextHookEx(hook, code, wParam, lParam);
  if (code < 0 || lParam == 0) return result;
  floorMonitor = MonitorFromPoint(reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam)->pt, MONITOR_DEFAULTTONEAREST);
  return result;
}

// The floor's hook: FloorHookBody, and a count of the events it was given. One at a
// time, on the thread that installs it, until RemoveFloorHook. `spinMicroseconds`
// makes it busy-wait that long after the lookup, so that a measurement can show it
// sees time spent inside a hook at all. (No owner object: one whose destructor runs
// around the message loop would link the C++ runtime's unwinder, and the thread
// support it needs, into the floor programs.)
namespace floor_hook {
inline HHOOK hook = nullptr;
inline LONGLONG spinTicks = 0;
inline DWORD events = 0;

inline LRESULT CALLBACK Callback(int code, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = FloorHookBody(hook, code, wParam, lParam);
  if (code < 0) return result;
  ++events;
  if (spinTicks > 0) {
    LARGE_INTEGER start{};
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&start);
    do QueryPerformanceCounter(&now);
    while (now.QuadPart - start.QuadPart < spinTicks);
  }
  return result;
}
}  // namespace floor_hook

// Whether the hook is in place.
inline bool InstallFloorHook(long long spinMicroseconds = 0) {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  floor_hook::spinTicks = spinMicroseconds * frequency.QuadPart / 1000000;
  floor_hook::events = 0;
  floor_hook::hook = SetWindowsHookExW(WH_MOUSE_LL, &floor_hook::Callback, GetModuleHandleW(nullptr), 0);
  return floor_hook::hook != nullptr;
}

inline void RemoveFloorHook() {
  if (floor_hook::hook != nullptr) UnhookWindowsHookEx(floor_hook::hook);
  floor_hook::hook = nullptr;
}

// The events the hook was given since it was installed.
inline DWORD FloorHookEvents() { return floor_hook::events; }

// Registers the class of a plain window: the arrow cursor, the window colour, and
// `procedure`; whether it is registered.
inline bool RegisterPlainWindowClass(const wchar_t* name, WNDPROC procedure = &DefWindowProcW) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0;
}

// A top-level window of a plain window's class, not shown yet; null when it cannot be made.
inline HWND CreatePlainWindow(const wchar_t* className, const wchar_t* title, int x, int y, int width, int height) {
  return CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// The window procedure of a program's only window: its destruction ends the
// program's message loop.
inline LRESULT CALLBACK QuitOnDestroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Retrieves and dispatches the thread's messages until WM_QUIT, as a program's loop does.
inline void RunMessageLoop() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace dorvane::bench
