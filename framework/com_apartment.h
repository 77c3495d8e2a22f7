#pragma once
// COM for the calling thread, for one scope: entered with the apartment model the
// caller names, left only when entering it succeeded (also when COM was already
// entered on the thread, which counts once more). Header only, so that the
// end-to-end tests, which do not link the framework, use the same owner.

#include <windows.h>
#include <objbase.h>

namespace dorvane::fw {

class ComApartment {
 public:
  explicit ComApartment(DWORD model) noexcept : entered_(SUCCEEDED(CoInitializeEx(nullptr, model))) {}
  ~ComApartment() {
    if (entered_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool entered_;
};

}  // namespace dorvane::fw
