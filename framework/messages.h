#pragma once
// The framework's own window and thread messages, and the ids of the timers it
// sets on the application's window. The messages share one range, well above
// WM_APP, so that a program built on the framework numbers its messages from
// WM_APP + 1 without ever meeting one of these; the timers take the same numbers,
// so that a program's own timers on that window, numbered from 1, never meet them.

#include <windows.h>

namespace dorvane::fw {

inline constexpr UINT kFrameworkMessageBase = WM_APP + 0x300;

// A control's default action asked for by an accessibility client; lParam: the
// control, in or under the window that receives it.
inline constexpr UINT kAccessibleActionMessage = kFrameworkMessageBase + 0;
// Errors reported while no message box could be shown, shown from the loop.
inline constexpr UINT kShowQueuedExceptionsMessage = kFrameworkMessageBase + 1;
// The shell's notifications about the tray icon (its uCallbackMessage): wParam
// is the icon's id; lParam's low word the event (a mouse message, WM_CONTEXTMENU,
// NIN_KEYSELECT...).
inline constexpr UINT kTrayIconCallbackMessage = kFrameworkMessageBase + 2;
// The tray icon's pending image change, taken up from the loop.
inline constexpr UINT kTrayIconApplyMessage = kFrameworkMessageBase + 3;
// A thread message to the mouse hook's thread: install the hook again.
inline constexpr UINT kReinstallHookMessage = kFrameworkMessageBase + 4;

// Timers on the application's window (the id of their WM_TIMER is their wParam).
inline constexpr UINT_PTR kFrameworkTimerBase = kFrameworkMessageBase;
// The tray icon's single click, held back for the double-click time.
inline constexpr UINT_PTR kTrayIconClickTimer = kFrameworkTimerBase + 0;
// The tray icon's next try of a request the shell refused.
inline constexpr UINT_PTR kTrayIconRetryTimer = kFrameworkTimerBase + 1;
// The form storage's save of a choice the user made, and its next try after a hold.
inline constexpr UINT_PTR kChangeSaveTimer = kFrameworkTimerBase + 2;

}  // namespace dorvane::fw
