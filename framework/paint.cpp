#include "framework/paint.h"

#include "framework/handles.h"

namespace dorvane::fw {

HDC MeasuringDc() {
  static UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  return dc.get();
}

void FillSolid(HDC dc, const RECT& area, TColor color) {
  // ExtTextOut with ETO_OPAQUE fills without a brush to create and free.
  const COLORREF previous = SetBkColor(dc, ColorToRgb(color));
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
  SetBkColor(dc, previous);
}

void Frame3D(HDC dc, RECT& area, TColor topLeft, TColor bottomRight, int width) {
  for (int i = 0; i < width; ++i) {
    FillSolid(dc, {area.left, area.top, area.right - 1, area.top + 1}, topLeft);
    FillSolid(dc, {area.left, area.top, area.left + 1, area.bottom - 1}, topLeft);
    FillSolid(dc, {area.left, area.bottom - 1, area.right, area.bottom}, bottomRight);
    FillSolid(dc, {area.right - 1, area.top, area.right, area.bottom}, bottomRight);
    InflateRect(&area, -1, -1);
  }
}

void DrawFocusCue(HDC dc, const RECT& area) {
  // The cue inverts what lies under it: with black and white set, it shows on any
  // background.
  const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF background = SetBkColor(dc, RGB(255, 255, 255));
  DrawFocusRect(dc, &area);
  SetTextColor(dc, text);
  SetBkColor(dc, background);
}

}  // namespace dorvane::fw
