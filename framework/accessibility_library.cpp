#include "framework/accessibility_library.h"

#include <optional>

#include "framework/com_apartment.h"
#include "framework/system.h"

namespace dorvane::fw {

const AccessibilityLibrary* LoadAccessibilityLibrary() {
  static const std::optional<AccessibilityLibrary> library = []() -> std::optional<AccessibilityLibrary> {
    AccessibilityLibrary l;
    HMODULE oleacc = SystemLibrary(L"oleacc.dll");
    HMODULE oleaut = SystemLibrary(L"oleaut32.dll");
    l.lresultFromObject = SystemProc<decltype(l.lresultFromObject)>(oleacc, "LresultFromObject");
    l.accessibleObjectFromWindow =
        SystemProc<decltype(l.accessibleObjectFromWindow)>(oleacc, "AccessibleObjectFromWindow");
    l.createStdAccessibleObject =
        SystemProc<decltype(l.createStdAccessibleObject)>(oleacc, "CreateStdAccessibleObject");
    l.sysAllocStringLen = SystemProc<decltype(l.sysAllocStringLen)>(oleaut, "SysAllocStringLen");
    if (!l.lresultFromObject || !l.accessibleObjectFromWindow || !l.createStdAccessibleObject || !l.sysAllocStringLen) {
      return std::nullopt;
    }
    return l;
  }();
  // COM on the user-interface thread, where the objects are handed out: a client in
  // another process reaches them through COM's marshalling, which needs it.
  static const ComApartment apartment(COINIT_APARTMENTTHREADED);
  return library ? &*library : nullptr;
}

}  // namespace dorvane::fw
