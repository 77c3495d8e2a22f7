#pragma once
// Real input and screen reading for the Win32 and end-to-end tests: what a user's
// mouse and keyboard send, and what the screen shows.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace dorvane::input {

// The input record of an absolute move onto a pixel of the virtual desktop.
INPUT AbsoluteMove(POINT pixel);
// An absolute move onto a pixel of the virtual desktop, seen by low-level hooks.
void MoveTo(int x, int y);
void Click(DWORD downFlag, DWORD upFlag);
void PressKey(WORD virtualKey);
// The pixels of `area` of a device context, as 0x00RRGGBB, row by row.
std::vector<std::uint32_t> DcPixels(HDC dc, const RECT& area);
// The same for the screen.
std::vector<std::uint32_t> ScreenPixels(const RECT& area);
// The monitors' rectangles in the system's enumeration order, found independently
// of the program.
std::vector<RECT> MonitorRects();
// The index in that order of the monitor holding the pixel; -1 for none.
int MonitorNumberAt(int x, int y);

}  // namespace dorvane::input
