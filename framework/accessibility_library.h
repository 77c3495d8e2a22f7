#pragma once
// The system's accessibility library and the string allocator that its clients
// free with, both loaded from System32 at the first request of a client: a
// program that nobody inspects never loads them.

#include <windows.h>
#include <oleacc.h>

namespace dorvane::fw {

// The interface ids, spelled out here so that nothing links a library for them.
constexpr GUID kIidUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidOleWindow{0x00000114, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidAccessible{0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

struct AccessibilityLibrary {
  decltype(&::LresultFromObject) lresultFromObject = nullptr;
  decltype(&::AccessibleObjectFromWindow) accessibleObjectFromWindow = nullptr;
  decltype(&::CreateStdAccessibleObject) createStdAccessibleObject = nullptr;
  decltype(&::SysAllocStringLen) sysAllocStringLen = nullptr;
};

// The library, loaded at the first call together with COM on the calling thread
// (the user-interface thread, where the objects are handed out); null when the
// system lacks any of its functions.
const AccessibilityLibrary* LoadAccessibilityLibrary();

}  // namespace dorvane::fw
