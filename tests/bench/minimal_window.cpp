// The start-up floor: a program that registers a class and shows one window, then
// runs its message loop until the window is closed. (like_program.cpp adds what any
// program of Dorvane's kind must do.)

#include <windows.h>

#include "floor.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  using namespace dorvane::bench;
  if (!RegisterPlainWindowClass(L"BenchMinimalWindow", &QuitOnDestroy)) return 1;
  HWND window = CreatePlainWindow(L"BenchMinimalWindow", L"Minimal", CW_USEDEFAULT, CW_USEDEFAULT, 640, 480);
  if (window == nullptr) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  RunMessageLoop();
  return 0;
}
