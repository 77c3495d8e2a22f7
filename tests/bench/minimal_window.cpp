// The start-up floor: a program that registers a class and shows one window, then
// runs its message loop until the window is closed.
//
// Built a second time with BENCH_LIKE_PROGRAM and the program's manifest, it also
// does what any program of Dorvane's kind must do before its window shows: the
// version 6 common controls (an EDIT and a LISTBOX), the shell's look-up of the
// roaming folder, the window's icons, a notification-area icon, and a low-level
// mouse hook on a thread of its own (a hook that must answer at once whatever the
// window's thread is doing needs one; under Wine a thread alone holds about 1 MB).

#include <windows.h>
#ifdef BENCH_LIKE_PROGRAM
#include <shellapi.h>
#include <shlobj.h>

#include <utility>

#include "framework/handles.h"
#endif

namespace {

#ifdef BENCH_LIKE_PROGRAM
NOTIFYICONDATAW TrayIcon(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  data.uFlags = NIF_MESSAGE | NIF_ICON;
  data.uCallbackMessage = WM_APP + 1;
  data.hIcon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, 32, 32, LR_SHARED));
  return data;
}
LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam) {
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Ends with the process: the bench closes the window and the process exits.
DWORD WINAPI HookThread(void*) {
  const dorvane::fw::UniqueHook hook(SetWindowsHookExW(WH_MOUSE_LL, &PassOn, GetModuleHandleW(nullptr), 0));
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
  }
  return 0;
}
#endif

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
#ifdef BENCH_LIKE_PROGRAM
    NOTIFYICONDATAW data = TrayIcon(window);
    Shell_NotifyIconW(NIM_DELETE, &data);
#endif
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &WindowProcedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"BenchMinimalWindow";
  if (RegisterClassExW(&wc) == 0) return 1;
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"Minimal", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                640, 480, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
#ifdef BENCH_LIKE_PROGRAM
  for (const auto& [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
    const int size = GetSystemMetrics(metric);
    if (HANDLE icon = LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_SHARED)) {
      SendMessageW(window, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
  }
  const dorvane::fw::UniqueKernelObject hookThread(CreateThread(nullptr, 0, &HookThread, nullptr, 0, nullptr));
  NOTIFYICONDATAW tray = TrayIcon(window);
  Shell_NotifyIconW(NIM_ADD, &tray);
  PIDLIST_ABSOLUTE item = nullptr;
  wchar_t path[MAX_PATH + 1] = {};
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &item)) && item != nullptr) {
    SHGetPathFromIDListW(item, path);
    CoTaskMemFree(item);
  }
  CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", path, WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0, 300, 200,
                  window, nullptr, instance, nullptr);
  CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 300, 0, 300, 200, window,
                  nullptr, instance, nullptr);
#endif
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
