/*
 * Answers a window's request for its accessible object, making the object at the first request and
 * handing out the same one until Disconnect. The link holds one reference of its own. Failures and
 * exceptions end as 0.
 */
#include "framework/accessibility.h"

#include <utility>

#include "framework/accessibility_library.h"
#include "framework/accessible_object.h"
#include "framework/controls.h"

namespace dorvane::fw {

LRESULT AccessibleLink::Answer(TWinControl& control, WPARAM flags) noexcept {
  try {
    const AccessibilityLibrary* library = LoadAccessibilityLibrary();
    if (library == nullptr) return 0;
    if (object_ == nullptr) {
      IAccessible* standard = nullptr;
      // A window of a system class gets the system's object to wrap; for our own class it stays
      // null and the control answers.
      if (!control.OwnWindowClass()) {
        void* object = nullptr;
        if (FAILED(library->createStdAccessibleObject(control.Handle(), OBJID_CLIENT, kIidAccessible, &object)) ||
            object == nullptr) {
          return 0;
        }
        standard = static_cast<IAccessible*>(object);
      }
      try {
        object_ = NewAccessibleObject(control, *library, standard);
      } catch (...) {
        // The new object takes over this reference only if it was made, so after a failure it is
        // still ours to release.
        if (standard != nullptr) standard->Release();
        return 0;
      }
    }
    return library->lresultFromObject(kIidAccessible, flags, object_);
  } catch (...) {
    return 0;
  }
}

void AccessibleLink::Disconnect() noexcept {
  if (object_ == nullptr) return;
  // The member is cleared first, so a request arriving meanwhile does not find the old object.
  // Disconnecting must precede Release, which may delete it.
  IAccessible* object = std::exchange(object_, nullptr);
  DisconnectAccessibleObject(object);
  object->Release();
}

}  // namespace dorvane::fw
