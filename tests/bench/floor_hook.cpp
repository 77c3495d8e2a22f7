// The floor of a low-level mouse hook, for the end-to-end comparison: the event
// is passed on and its monitor found, which any such hook has to do, and nothing
// else happens. Its main thread only pumps messages, as the hook needs.
//
//   bench_floor_hook.exe READY_EVENT [SPIN_MICROSECONDS | window]
//
// READY_EVENT names an event set once the hook is in place. SPIN_MICROSECONDS
// makes the hook busy-wait that long after the lookup: the driver uses it to check
// that its measurement sees time spent inside a hook at all. `window` gives the
// program a plain window, shown, as the floor of a program of this kind at rest. WM_QUIT sent to the
// main thread ends the program; its exit code is then the number of events the
// hook saw, so that the driver can tell that every one went through it.

#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "measure.h"

namespace {

HHOOK hook = nullptr;
LONGLONG spinTicks = 0;
DWORD events = 0;

LRESULT CALLBACK FloorCallback(int code, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = dorvane::bench::FloorHookBody(hook, code, wParam, lParam);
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return -2;
  const bool window = argc >= 3 && std::wcscmp(argv[2], L"window") == 0;
  if (argc >= 3 && !window) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    spinTicks = std::wcstoll(argv[2], nullptr, 10) * frequency.QuadPart / 1000000;
  }
  MSG message{};
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, before anyone posts to it
  if (window) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"BenchFloorWindow";
    RegisterClassExW(&wc);
    HWND shown = CreateWindowExW(0, wc.lpszClassName, L"Floor", WS_OVERLAPPEDWINDOW, 60, 60, 400, 300, nullptr,
                                 nullptr, wc.hInstance, nullptr);
    if (shown == nullptr) return -5;
    ShowWindow(shown, SW_SHOWNOACTIVATE);
    UpdateWindow(shown);
  }
  hook = SetWindowsHookExW(WH_MOUSE_LL, &FloorCallback, GetModuleHandleW(nullptr), 0);
  if (hook == nullptr) return -3;
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
  if (ready == nullptr) {
    UnhookWindowsHookEx(hook);
    return -4;
  }
  SetEvent(ready);
  CloseHandle(ready);
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  UnhookWindowsHookEx(hook);
  return static_cast<int>(events);
}
