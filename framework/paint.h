#pragma once
// Drawing helpers shared by the controls that paint themselves.

#include <windows.h>

#include "core/layout.h"
#include "framework/graphics.h"

namespace dorvane::fw {

inline RECT ToRect(const core::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A device context for measuring text, kept for the whole run: labels measure
// themselves at every change of caption, and the pointer's position changes with
// every mouse event.
HDC MeasuringDc();

void FillSolid(HDC dc, const RECT& area, TColor color);
// A 3-D frame `width` pixels wide, drawn inside `area`, which shrinks by it.
void Frame3D(HDC dc, RECT& area, TColor topLeft, TColor bottomRight, int width);
// The dotted frame that marks the control holding the keyboard.
void DrawFocusCue(HDC dc, const RECT& area);

}  // namespace dorvane::fw
