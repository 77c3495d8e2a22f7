#pragma once
// What screen readers and other assistive technology see of our controls. Each
// window hands out an accessible object (IAccessible, for WM_GETOBJECT with
// OBJID_CLIENT) that answers from the controls' Accessible* members: the window's
// own control, and its windowless children as simple elements with child ids.
// The EDIT and LISTBOX windows hand out the system's object for their class with
// the name of the titled panel that holds them.

#include <windows.h>

struct IAccessible;

namespace dorvane::fw {

class TWinControl;

// The control's own reference to the accessible object of its window. A client
// may keep references of its own after the control or its window is gone: the
// object is then disconnected, and every method answers CO_E_OBJNOTCONNECTED.
class AccessibleLink {
 public:
  AccessibleLink() = default;
  ~AccessibleLink() { Disconnect(); }
  AccessibleLink(const AccessibleLink&) = delete;
  AccessibleLink& operator=(const AccessibleLink&) = delete;

  // The answer to WM_GETOBJECT for the client object: the object, made at the first
  // request; 0 when the system's accessibility library is missing, which leaves the
  // request to the window's default handling.
  LRESULT Answer(TWinControl& control, WPARAM flags) noexcept;
  // The control or its window is going.
  void Disconnect() noexcept;

 private:
  IAccessible* object_ = nullptr;
};

}  // namespace dorvane::fw
