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

#include "floor.h"

int wmain(int argc, wchar_t** argv) {
  using namespace dorvane::bench;
  if (argc < 2) return -2;
  const bool window = argc >= 3 && std::wcscmp(argv[2], L"window") == 0;
  const long long spinMicroseconds = argc >= 3 && !window ? std::wcstoll(argv[2], nullptr, 10) : 0;
  MSG message{};
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, before anyone posts to it
  if (window) {
    RegisterPlainWindowClass(L"BenchFloorWindow");
    HWND shown = CreatePlainWindow(L"BenchFloorWindow", L"Floor", 60, 60, 400, 300);
    if (shown == nullptr) return -5;
    ShowWindow(shown, SW_SHOWNOACTIVATE);
    UpdateWindow(shown);
  }
  if (!InstallFloorHook(spinMicroseconds)) return -3;
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
  if (ready == nullptr) {
    RemoveFloorHook();
    return -4;
  }
  SetEvent(ready);
  CloseHandle(ready);
  RunMessageLoop();
  RemoveFloorHook();
  return static_cast<int>(FloorHookEvents());
}
