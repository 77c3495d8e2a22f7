#pragma once
// Keyboard cues, the focus rectangle above all: hidden while the window is worked
// with the mouse, shown once the keyboard moves the focus in it, as the system's
// check boxes and buttons do. The top-level form keeps the state for everything
// inside it and answers WM_QUERYUISTATE itself; the system's default handling of
// these messages is not relied on (Wine's keeps no state at all).

#include <windows.h>

#include <optional>

namespace dorvane::fw {

class KeyboardCues {
 public:
  // The form's handling of the UI-state messages (WM_CHANGEUISTATE,
  // WM_UPDATEUISTATE, WM_QUERYUISTATE) and of its first showing; nothing for any
  // other message, which the form then handles as usual.
  std::optional<LRESULT> Answer(HWND form, UINT message, WPARAM wParam);
  // The UISF_ flags of what is hidden now: nothing while the user has asked the
  // system to show the cues always (Wine's default), whatever the keyboard did.
  UINT Hidden() const;

 private:
  void Change(HWND form, WORD action, WORD flags);

  // Hidden from the start, until the keyboard is used.
  UINT hidden_ = UISF_HIDEFOCUS;
  bool toldChildren_ = false;
};

// Whether the focus cue of a control is hidden now, as its top-level window says.
bool FocusCueHidden(HWND control);

// A message of the message loop taken through the dialog keys of `form`: Tab and
// the arrow keys move the focus between its controls, and a key that moves it
// shows the focus cue. True when the message needs no further dispatch.
bool IsFormDialogMessage(HWND form, MSG& message);

}  // namespace dorvane::fw
