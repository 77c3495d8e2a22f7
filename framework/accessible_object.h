#pragma once
// The accessible object (IAccessible, IOleWindow) of one control's window: it
// answers from the control's Accessible* members for the control and its
// windowless children, or, for EDIT and LISTBOX, passes every question but the
// name on to the system's object for the class.

#include <windows.h>
#include <oleacc.h>

namespace dorvane::fw {

class TWinControl;
struct AccessibilityLibrary;

// A new object for `control`'s window, holding one reference for the caller.
// `standard`, when given, is the system's object, whose reference it takes over.
IAccessible* NewAccessibleObject(TWinControl& control, const AccessibilityLibrary& library, IAccessible* standard);
// The control or its window is going: every method answers CO_E_OBJNOTCONNECTED
// from now on, and clients in other processes are cut off. The caller's
// reference stays the caller's to release.
void DisconnectAccessibleObject(IAccessible* object) noexcept;

}  // namespace dorvane::fw
