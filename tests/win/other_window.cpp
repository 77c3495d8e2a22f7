// A window of another process, for the tests that need one: the program skips its
// own process's foreground changes, and another process is what an elevated console
// or Task Manager is to it.
//
//   other_window.exe LEFT TOP WIDTH HEIGHT front|behind [SECONDS]
//
// "front" brings the window to the front; "behind" shows it without taking the
// foreground. It stays until its process is ended, or for SECONDS at most (a
// minute unless told), so that a test that dies leaves nothing behind for long.

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr || count < 6) return 2;
  const int left = _wtoi(args[1]);
  const int top = _wtoi(args[2]);
  const int width = _wtoi(args[3]);
  const int height = _wtoi(args[4]);
  const bool front = std::wcscmp(args[5], L"front") == 0;
  const int seconds = count > 6 ? _wtoi(args[6]) : 60;
  LocalFree(args);

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = L"Dorvane.Tests.OtherWindow";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(front ? 0 : WS_EX_NOACTIVATE, windowClass.lpszClassName, L"Other window", WS_POPUP,
                                left, top, width, height, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, front ? SW_SHOW : SW_SHOWNOACTIVATE);
  if (front) SetForegroundWindow(window);
  SetTimer(window, 1, static_cast<UINT>(seconds) * 1000u, nullptr);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER) break;
    DispatchMessageW(&message);
  }
  return 0;
}
