#include "real_input.h"

namespace dorvane::input {

INPUT AbsoluteMove(POINT pixel) {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // n in 0..65535 lands on left + n * width / 65536, rounded down: the smallest n
  // for the pixel is this ceiling.
  const auto normalise = [](int offset, int size) {
    return static_cast<LONG>((static_cast<long long>(offset) * 65536 + size - 1) / size);
  };
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = normalise(pixel.x - left, width);
  input.mi.dy = normalise(pixel.y - top, height);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  return input;
}

void MoveTo(int x, int y) {
  INPUT input = AbsoluteMove(POINT{x, y});
  // Wine's X driver takes the pointer back to where X has it at its next look, and
  // only SetCursorPos moves X's pointer, when the position changes; it reaches no
  // hook. So the pointer steps onto a neighbour pixel of the same column on the
  // same monitor, the real input moves onto the target (the move hooks see), and
  // X's pointer is brought onto the target too, through the neighbour again.
  const HMONITOR target = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL);
  const int neighbour =
      MonitorFromPoint(POINT{x, y + 1}, MONITOR_DEFAULTTONULL) == target ? y + 1 : y - 1;
  SetCursorPos(x, neighbour);
  SendInput(1, &input, sizeof input);
  SetCursorPos(x, neighbour);
  SetCursorPos(x, y);
  // Over a Wine window, those moves of X's pointer come back as late motion: let
  // them pass, so that what follows (a press, a release) lands on the target.
  Sleep(150);
}

void Click(DWORD downFlag, DWORD upFlag) {
  INPUT inputs[2]{};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = downFlag;
  inputs[1].mi.dwFlags = upFlag;
  SendInput(2, inputs, sizeof inputs[0]);
}

void PressKey(WORD virtualKey) {
  INPUT inputs[2]{};
  inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = inputs[1].ki.wVk = virtualKey;
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, inputs, sizeof inputs[0]);
}

std::vector<std::uint32_t> DcPixels(HDC dc, const RECT& area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
  SelectObject(memory, previous);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

std::vector<std::uint32_t> ScreenPixels(const RECT& area) {
  HDC screen = GetDC(nullptr);
  std::vector<std::uint32_t> pixels = DcPixels(screen, area);
  ReleaseDC(nullptr, screen);
  return pixels;
}

std::vector<RECT> MonitorRects() {
  std::vector<RECT> rects;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(monitor, &info);
        reinterpret_cast<std::vector<RECT>*>(data)->push_back(info.rcMonitor);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&rects));
  return rects;
}

int MonitorNumberAt(int x, int y) {
  const std::vector<RECT> rects = MonitorRects();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (PtInRect(&rects[i], POINT{x, y})) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace dorvane::input
