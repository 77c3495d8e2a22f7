#include "framework/keyboard_cues.h"

namespace dorvane::fw {
namespace {

constexpr UINT kKnownFlags = UISF_HIDEFOCUS | UISF_HIDEACCEL;

bool CuesAlwaysShown() {
  BOOL shown = FALSE;
  return SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &shown, 0) && shown;
}

// The whole window tree below the form hears of a change; the system's own
// controls among them keep their own state from it.
void TellChildren(HWND form, WORD action, WORD flags) {
  const WPARAM change = MAKEWPARAM(action, flags);
  EnumChildWindows(
      form,
      [](HWND child, LPARAM parameter) noexcept -> BOOL {
        SendMessageW(child, WM_UPDATEUISTATE, static_cast<WPARAM>(parameter), 0);
        return TRUE;
      },
      static_cast<LPARAM>(change));
}

// Whether the dialog keys would move the focus with this key: the control that has
// it keeps neither the key nor the message for itself.
bool MovesFocus(MSG& message) {
  const bool tab = message.wParam == VK_TAB;
  const bool arrow =
      message.wParam == VK_LEFT || message.wParam == VK_RIGHT || message.wParam == VK_UP || message.wParam == VK_DOWN;
  if (!tab && !arrow) return false;
  const LRESULT code = SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message));
  if (code & DLGC_WANTMESSAGE) return false;
  return tab ? !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) : !(code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS));
}

}  // namespace

std::optional<LRESULT> KeyboardCues::Answer(HWND form, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_QUERYUISTATE: return static_cast<LRESULT>(Hidden());
    case WM_CHANGEUISTATE:
    case WM_UPDATEUISTATE: Change(form, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_SHOWWINDOW:
      // The system's controls inside start with every cue shown: they learn the
      // form's state before they are first seen.
      if (wParam != FALSE && !toldChildren_) {
        toldChildren_ = true;
        if (const UINT hidden = Hidden()) TellChildren(form, UIS_SET, static_cast<WORD>(hidden));
      }
      return std::nullopt;
    case WM_SETTINGCHANGE:
      // The preference to show the cues always came or went: the focused control
      // shows its cue or loses it at once. The form goes on with the message.
      if (wParam == SPI_SETKEYBOARDCUES) {
        TellChildren(form, (Hidden() & UISF_HIDEFOCUS) != 0 ? UIS_SET : UIS_CLEAR, UISF_HIDEFOCUS);
      }
      return std::nullopt;
    default: return std::nullopt;
  }
}

void KeyboardCues::Change(HWND form, WORD action, WORD flags) {
  flags = static_cast<WORD>(flags & kKnownFlags);
  const UINT before = Hidden();
  switch (action) {
    case UIS_CLEAR: hidden_ &= ~static_cast<UINT>(flags); break;
    case UIS_SET: hidden_ |= flags; break;
    case UIS_INITIALIZE:
      // Set up afresh after the last input, whatever flags come with it (the
      // system sends none). Which device that input came from is not known here;
      // the cues are hidden as after the mouse, until the keyboard is used. The
      // preference to show them always still wins at every query.
      hidden_ = kKnownFlags;
      break;
    default: return;
  }
  const UINT after = Hidden();
  if (after == before) return;
  TellChildren(form, action == UIS_CLEAR ? UIS_CLEAR : UIS_SET, static_cast<WORD>(after ^ before));
}

UINT KeyboardCues::Hidden() const { return CuesAlwaysShown() ? 0 : hidden_; }

bool FocusCueHidden(HWND control) {
  HWND top = control != nullptr ? GetAncestor(control, GA_ROOT) : nullptr;
  return top != nullptr && (SendMessageW(top, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0;
}

bool IsFormDialogMessage(HWND form, MSG& message) {
  if (message.message == WM_KEYDOWN && (message.hwnd == form || IsChild(form, message.hwnd)) && MovesFocus(message)) {
    SendMessageW(form, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  }
  return IsDialogMessageW(form, &message) != FALSE;
}

}  // namespace dorvane::fw
