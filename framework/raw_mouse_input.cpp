/*
 * Registers a window for the mouse's raw input and withdraws it again, with listening_ recording
 * success so that either call may be repeated.
 */
#include "framework/raw_mouse_input.h"

namespace dorvane::fw {
namespace {

constexpr USHORT kGenericDesktopPage = 0x01;  // HID_USAGE_PAGE_GENERIC
constexpr USHORT kMouseUsage = 0x02;          // HID_USAGE_GENERIC_MOUSE

}  // namespace

bool RawMouseInput::Listen(HWND window) noexcept {
  // While listening, a different `window` is ignored; Stop must come first to change it.
  if (listening_) return true;
  const RAWINPUTDEVICE device{kGenericDesktopPage, kMouseUsage, RIDEV_INPUTSINK, window};
  listening_ = RegisterRawInputDevices(&device, 1, sizeof device) != FALSE;
  return listening_;
}

void RawMouseInput::Stop() noexcept {
  if (!listening_) return;
  // A removal names no window.
  const RAWINPUTDEVICE device{kGenericDesktopPage, kMouseUsage, RIDEV_REMOVE, nullptr};
  RegisterRawInputDevices(&device, 1, sizeof device);
  listening_ = false;
}

}  // namespace dorvane::fw
