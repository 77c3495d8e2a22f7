#pragma once
// The mouse's own reports (raw input), asked for by one window and only while it
// needs them: registered, every move of the device costs that window a message,
// whatever the pointer is over and whichever window is in front. The process has
// one registration for the mouse; this object owns it.

#include <windows.h>

namespace dorvane::fw {

class RawMouseInput {
 public:
  RawMouseInput() = default;
  ~RawMouseInput() { Stop(); }
  RawMouseInput(const RawMouseInput&) = delete;
  RawMouseInput& operator=(const RawMouseInput&) = delete;

  // WM_INPUT goes to `window` from now on, in the background too; whether the
  // system took the registration.
  bool Listen(HWND window) noexcept;
  // No more WM_INPUT; the ones already queued still arrive.
  void Stop() noexcept;
  bool Listening() const noexcept { return listening_; }

 private:
  bool listening_ = false;
};

}  // namespace dorvane::fw
