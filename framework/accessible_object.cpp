/*
 * Implements the COM object that screen readers question about one window. A call passes through
 * Guard, which checks the output, the connection and the thread and catches exceptions; then
 * either the system's object answers, or Find turns the child id into a control that does. Ids are
 * positions in the control's current list of accessible children, looked up anew in each call.
 * After Disconnect the object lives on for clients that still hold it, but no longer touches the
 * control.
 */
#include "framework/accessible_object.h"

#include <atomic>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/accessibility_library.h"
#include "framework/controls.h"

namespace dorvane::fw {
namespace {

// The client object of one window. With a system object (`standard_`, for EDIT
// and LISTBOX) it passes every question on to it but the window's name. Without
// one it answers everything from the control and its children.
class AccessibleObject final : public IAccessible, public IOleWindow {
 public:
  // Must run on the window's own thread and after the window exists, because thread id and handle
  // are taken here once. The reference in `standard` passes to this object.
  AccessibleObject(TWinControl& control, const AccessibilityLibrary& library, IAccessible* standard)
      : control_(&control),
        window_(control.Handle()),
        thread_(GetCurrentThreadId()),
        library_(library),
        standard_(standard) {}

  // Clearing the control comes first: a call that arrives during the steps below then gets
  // CO_E_OBJNOTCONNECTED instead of reaching a control that is going.
  void Disconnect() noexcept {
    control_ = nullptr;
    if (standard_ != nullptr) std::exchange(standard_, nullptr)->Release();
    // Clients in other processes are cut off too; COM drops the references that
    // it held for them.
    CoDisconnectObject(static_cast<IAccessible*>(this), 0);
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) noexcept override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // IAccessible derives from IDispatch and IUnknown, so one pointer serves all three. IUnknown
    // must come from the same base each time, as COM clients compare that pointer to tell whether
    // two objects are one.
    if (iid == kIidUnknown || iid == kIidDispatch || iid == kIidAccessible) {
      *out = static_cast<IAccessible*>(this);
    } else if (iid == kIidOleWindow) {
      *out = static_cast<IOleWindow*>(this);
    } else {
      return E_NOINTERFACE;
    }
    // This reference belongs to the caller, who releases it.
    AddRef();
    return S_OK;
  }
  // Counting goes around Guard, so that clients can still drop their references after the control
  // has gone.
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() noexcept override {
    // Kept in a local because the member no longer exists after the delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: clients use the IAccessible methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override {
    // Zero tells the client that there is no type information, in line with GetTypeInfo below.
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) noexcept override {
    return E_NOTIMPL;
  }

  // IOleWindow: how a client finds the window of the object.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) noexcept override {
    if (window == nullptr) return E_POINTER;
    *window = nullptr;
    // The handle is withheld once disconnected, since the window may be gone and its value used
    // for another.
    if (control_ == nullptr) return CO_E_OBJNOTCONNECTED;
    *window = window_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) noexcept override { return E_NOTIMPL; }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) noexcept override {
    return Guard(parent, [&] {
      if (standard_ != nullptr) return standard_->get_accParent(parent);
      // The client object's parent is its window's object, which the system makes.
      return WindowObject(window_, parent);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) noexcept override {
    // Guard clears only outputs that are pointers, so a number is set here, before any check can
    // fail.
    if (count != nullptr) *count = 0;
    return Guard(count, [&] {
      if (standard_ != nullptr) return standard_->get_accChildCount(count);
      *count = static_cast<long>(control_->AccessibleChildren().size());
      // Windowed and windowless children count alike; their ids run from 1 to this number.
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) noexcept override {
    return Guard(out, [&] {
      if (standard_ != nullptr) return standard_->get_accChild(child, out);
      const std::optional<Element> element = Find(child);
      // The object is not a child of itself, so its own id is as wrong here as one out of range.
      if (!element || element->id == CHILDID_SELF) return E_INVALIDARG;
      // A windowed child has an accessible object of its own, and the client goes on with that.
      if (element->control->IsWindowed()) return WindowObject(WindowOf(*element), out);
      return S_FALSE;  // a simple element: the parent answers for it
    });
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) noexcept override {
    return Guard(name, [&] {
      if (standard_ != nullptr) {
        // Our name replaces the system's only for the window itself.
        const std::wstring own = IsSelf(child) ? control_->AccessibleName() : std::wstring();
        // Without a name of ours the system's stands. Questions about parts, such as the items of
        // a list, come here too.
        if (own.empty()) return standard_->get_accName(child, name);
        return Text(own, name);
      }
      const std::optional<Element> element = Find(child);
      if (!element) return E_INVALIDARG;
      return Text(element->control->AccessibleName(), name);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) noexcept override {
    return Guard(value, [&] {
      if (standard_ != nullptr) return standard_->get_accValue(child, value);
      // S_FALSE says that the element exists but has no value; E_INVALIDARG says that there is no
      // such element. Description, help, help topic and shortcut below answer in the same way.
      return Find(child) ? S_FALSE : E_INVALIDARG;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) noexcept override {
    return Guard(description, [&] {
      if (standard_ != nullptr) return standard_->get_accDescription(child, description);
      return Find(child) ? S_FALSE : E_INVALIDARG;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) noexcept override {
    // Gives NumberOf both sources of the role: the system object's method and the control's
    // member. The state below works alike.
    return NumberOf(child, role, &IAccessible::get_accRole, &TControl::AccessibleRole);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) noexcept override {
    return NumberOf(child, state, &IAccessible::get_accState, &TControl::AccessibleState);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) noexcept override {
    return Guard(help, [&] {
      if (standard_ != nullptr) return standard_->get_accHelp(child, help);
      return Find(child) ? S_FALSE : E_INVALIDARG;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) noexcept override {
    // Guard gets only the file output, so the topic is cleared here.
    if (topic != nullptr) *topic = 0;
    return Guard(file, [&] {
      if (standard_ != nullptr) return standard_->get_accHelpTopic(file, child, topic);
      return Find(child) ? S_FALSE : E_INVALIDARG;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) noexcept override {
    return Guard(shortcut, [&] {
      if (standard_ != nullptr) return standard_->get_accKeyboardShortcut(child, shortcut);
      return Find(child) ? S_FALSE : E_INVALIDARG;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) noexcept override {
    // Only the type is set, without VariantClear: on entry an output variant may hold garbage,
    // which must not be freed.
    if (focus != nullptr) focus->vt = VT_EMPTY;
    return Guard(focus, [&] {
      if (standard_ != nullptr) return standard_->get_accFocus(focus);
      // GetFocus sees only the calling thread's windows. That suffices because Guard has let
      // through only the thread that made the object.
      HWND focused = ::GetFocus();
      if (focused == window_) return Child(CHILDID_SELF, focus);
      // The focus is somewhere below this window, and the loop looks for the accessible child that
      // is or contains the focused window.
      if (focused != nullptr && IsChild(window_, focused)) {
        const std::vector<TControl*> children = control_->AccessibleChildren();
        for (std::size_t i = 0; i < children.size(); ++i) {
          // A windowless child cannot hold the focus, and WindowOf must not be asked for its
          // handle.
          if (!children[i]->IsWindowed()) continue;
          HWND window = WindowOf(Element{children[i], static_cast<LONG>(i + 1)});
          if (window == focused || IsChild(window, focused)) return Child(static_cast<LONG>(i + 1), focus);
        }
      }
      // The focus is in another window, or in one that belongs to none of the accessible children.
      return S_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) noexcept override {
    if (selection != nullptr) selection->vt = VT_EMPTY;
    return Guard(selection, [&] {
      if (standard_ != nullptr) return standard_->get_accSelection(selection);
      return S_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) noexcept override {
    return Guard(action, [&] {
      if (standard_ != nullptr) return standard_->get_accDefaultAction(child, action);
      const std::optional<Element> element = Find(child);
      if (!element) return E_INVALIDARG;
      // Text turns an empty action into S_FALSE, so a control without one needs no case of its
      // own.
      return Text(element->control->AccessibleDefaultAction(), action);
    });
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) noexcept override {
    return Guard([&] {
      if (standard_ != nullptr) return standard_->accSelect(flags, child);
      const std::optional<Element> element = Find(child);
      if (!element) return E_INVALIDARG;
      // Only windows take the focus; the windowless elements (the labels, the
      // link) are not focusable.
      if (flags != SELFLAG_TAKEFOCUS || !element->control->IsWindowed() ||
          !(element->control->AccessibleState() & STATE_SYSTEM_FOCUSABLE)) {
        return DISP_E_MEMBERNOTFOUND;
      }
      // The cast relies on the IsWindowed test above. The flags must be exactly SELFLAG_TAKEFOCUS;
      // combined with another flag it is refused.
      static_cast<TWinControl*>(element->control)->SetFocus();
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) noexcept override {
    // All four are cleared before any check, so a failed call leaves no stray numbers. Guard tests
    // only `left` for null; the body tests the rest.
    for (long* out : {left, top, width, height}) {
      if (out != nullptr) *out = 0;
    }
    return Guard(left, [&] {
      if (top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
      if (standard_ != nullptr) return standard_->accLocation(left, top, width, height, child);
      const std::optional<Element> element = Find(child);
      if (!element) return E_INVALIDARG;
      RECT r{};
      // GetWindowRect already gives screen coordinates, which the client expects.
      if (element->id == CHILDID_SELF || element->control->IsWindowed()) {
        GetWindowRect(WindowOf(*element), &r);
      } else {
        const core::Rect& b = element->control->BoundsRect();
        r = {b.left, b.top, b.right, b.bottom};
        // A windowless child's bounds are relative to this window's client area. With that area at
        // (100, 50) on the screen, 10, 20, 60, 40 becomes 110, 70, 160, 90, reported as width 50
        // and height 20.
        MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&r), 2);
      }
      *left = r.left;
      *top = r.top;
      *width = r.right - r.left;
      *height = r.bottom - r.top;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) noexcept override {
    if (end != nullptr) end->vt = VT_EMPTY;
    return Guard(end, [&] {
      if (standard_ != nullptr) return standard_->accNavigate(direction, start, end);
      const std::optional<Element> from = Find(start);
      if (!from) return E_INVALIDARG;
      const auto count = static_cast<LONG>(control_->AccessibleChildren().size());
      // 0 means no target and stays for directions that are not handled, such as up or left.
      LONG to = 0;
      if (from->id == CHILDID_SELF) {
        // Siblings of the client object are its window object's business.
        if (direction == NAVDIR_FIRSTCHILD) to = 1;
        if (direction == NAVDIR_LASTCHILD) to = count;
      } else {
        if (direction == NAVDIR_NEXT) to = from->id + 1;
        if (direction == NAVDIR_PREVIOUS) to = from->id - 1;
      }
      // Catches both ends: with three children, next from 3 gives 4 and previous from 1 gives 0.
      // Without children, first gives 1 and last gives 0, and both fail.
      if (to < 1 || to > count) return S_FALSE;
      return Child(to, end);
    });
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) noexcept override {
    if (hit != nullptr) hit->vt = VT_EMPTY;
    return Guard(hit, [&] {
      if (standard_ != nullptr) return standard_->accHitTest(x, y, hit);
      POINT p{x, y};
      ScreenToClient(window_, &p);
      RECT client{};
      GetClientRect(window_, &client);
      // The window's frame and title bar are not part of the client object.
      if (!PtInRect(&client, p)) return S_FALSE;
      const std::vector<TControl*> children = control_->AccessibleChildren();
      // The last painted lies on top.
      for (std::size_t i = children.size(); i-- > 0;) {
        RECT r{};
        // Both cases end in this window's client coordinates, those of the point: a window's
        // rectangle comes from the screen and is mapped back, while a windowless child's bounds
        // are used as they are.
        if (children[i]->IsWindowed()) {
          GetWindowRect(WindowOf(Element{children[i], static_cast<LONG>(i + 1)}), &r);
          MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
        } else {
          const core::Rect& b = children[i]->BoundsRect();
          r = {b.left, b.top, b.right, b.bottom};
        }
        if (PtInRect(&r, p)) return Child(static_cast<LONG>(i + 1), hit);
      }
      // Inside the client area but on no child: the window's own element is hit.
      return Child(CHILDID_SELF, hit);
    });
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) noexcept override {
    return Guard([&] {
      if (standard_ != nullptr) return standard_->accDoDefaultAction(child);
      const std::optional<Element> element = Find(child);
      if (!element) return E_INVALIDARG;
      // Refused before anything is requested, so the client does not take a missing action for a
      // done one.
      if (element->control->AccessibleDefaultAction().empty()) return DISP_E_MEMBERNOTFOUND;
      // A windowed child runs its action in its own window.
      if (element->control->IsWindowed()) {
        auto& windowed = static_cast<TWinControl&>(*element->control);
        windowed.RequestAccessibleAction(windowed);
      } else {
        // A windowless child has no window of its own, so the request goes through the control
        // that holds it and names the child.
        control_->RequestAccessibleAction(*element->control);
      }
      return S_OK;
    });
  }
  // Names and values can only be read by clients; both setters refuse.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) noexcept override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) noexcept override { return E_NOTIMPL; }

 private:
  // Private so that only Release can end the object, which must therefore be made with new.
  ~AccessibleObject() = default;

  // The control is borrowed from the list and meant for the current call only, since a later call
  // may find other children.
  struct Element {
    TControl* control;
    LONG id;  // CHILDID_SELF or the position among the accessible children, from 1
  };

  static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

  std::optional<Element> Find(const VARIANT& child) const {
    // The type is tested before lVal is read, because a variant is a union and another type keeps
    // something else there.
    if (child.vt != VT_I4) return std::nullopt;
    if (child.lVal == CHILDID_SELF) return Element{control_, CHILDID_SELF};
    const std::vector<TControl*> children = control_->AccessibleChildren();
    // Id 1 is children[0] and the highest valid id equals the size. Negative ids fail the first
    // test, before the conversion to unsigned.
    if (child.lVal < 1 || static_cast<std::size_t>(child.lVal) > children.size()) return std::nullopt;
    return Element{children[static_cast<std::size_t>(child.lVal) - 1], child.lVal};
  }

  LONG Id(const TControl& child) const {
    const std::vector<TControl*> children = control_->AccessibleChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i] == &child) return static_cast<LONG>(i + 1);
    }
    return CHILDID_SELF;
  }

  // For anything but the window itself the caller must have checked IsWindowed; the cast does not.
  HWND WindowOf(const Element& element) const {
    if (element.id == CHILDID_SELF) return window_;
    return static_cast<TWinControl*>(element.control)->Handle();
  }

  // A child as a client expects it: a window as its object, anything else by id.
  HRESULT Child(LONG id, VARIANT* out) const {
    // The id must be CHILDID_SELF or lie between 1 and the number of children; the callers see to
    // that, and the index is not tested again.
    if (id != CHILDID_SELF) {
      const std::vector<TControl*> children = control_->AccessibleChildren();
      TControl* child = children[static_cast<std::size_t>(id) - 1];
      if (child->IsWindowed()) {
        IDispatch* object = nullptr;
        // If the window yields no object, the answer falls back to the plain id below, which the
        // client can still use with this object. On success the reference passes to the client in
        // the variant.
        if (WindowObject(static_cast<TWinControl*>(child)->Handle(), &object) == S_OK) {
          out->vt = VT_DISPATCH;
          out->pdispVal = object;
          return S_OK;
        }
      }
    }
    out->vt = VT_I4;
    out->lVal = id;
    return S_OK;
  }

  // Asks the system for the object of a whole window, frame included. A failure becomes S_FALSE
  // with a null output, so for the client there is merely nothing there.
  HRESULT WindowObject(HWND window, IDispatch** out) const {
    *out = nullptr;
    // The function fills a void pointer with the interface that was asked for. The id is that of
    // IDispatch, so the cast below must name the same type.
    void* object = nullptr;
    if (FAILED(library_.accessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_WINDOW), kIidDispatch, &object)) ||
        object == nullptr) {
      return S_FALSE;
    }
    *out = static_cast<IDispatch*>(object);
    return S_OK;
  }

  HRESULT Text(const std::wstring& text, BSTR* out) const {
    *out = nullptr;
    // An empty text counts as none, and no string is allocated for it.
    if (text.empty()) return S_FALSE;
    *out = library_.sysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    // The allocator returns null when memory is short. Otherwise the string belongs to the client,
    // who frees it.
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  // Every method: an output to clear, a live control on its own thread, and no
  // exception out of the call.
  template <typename Out, typename Body>
  HRESULT Guard(Out* out, Body&& body) noexcept {
    if (out == nullptr) return E_POINTER;
    // Strings and objects are cleared here for all methods. Variants and numbers cannot take
    // nullptr, so their methods clear them before calling Guard.
    if constexpr (std::is_pointer_v<Out>) *out = nullptr;
    return Guard(body);
  }
  // A property that is a number: the standard object's for the window's own
  // element, the control's for a part it draws itself.
  template <typename Own>
  HRESULT NumberOf(VARIANT child, VARIANT* out, HRESULT (STDMETHODCALLTYPE IAccessible::*standard)(VARIANT, VARIANT*),
                   Own own) noexcept {
    // Done before Guard, so that a call refused for disconnection or a wrong thread also leaves an
    // empty variant.
    if (out != nullptr) out->vt = VT_EMPTY;
    return Guard(out, [&] {
      // `standard` points to a method of IAccessible, so the same code fetches the role or the
      // state.
      if (standard_ != nullptr) return (standard_->*standard)(child, out);
      const std::optional<Element> element = Find(child);
      if (!element) return E_INVALIDARG;
      out->vt = VT_I4;
      out->lVal = (element->control->*own)();
      return S_OK;
    });
  }
  template <typename Body>
  HRESULT Guard(Body&& body) noexcept {
    // Tested first because the body uses control_ without a further check.
    if (control_ == nullptr) return CO_E_OBJNOTCONNECTED;
    // Controls are used only on the thread that made them. Calls from other processes reach it
    // through COM's marshalling; a direct call from another thread is turned away.
    if (GetCurrentThreadId() != thread_) return RPC_E_WRONG_THREAD;
    try {
      return body();
    } catch (...) {
      // An exception must not cross a COM call, and out of these noexcept methods it would end the
      // program. A failed allocation while the children are listed, for instance, becomes E_FAIL.
      return E_FAIL;
    }
  }

  // Starts at one for the creator, so a new object needs no AddRef. Atomic because COM may count
  // from other threads.
  std::atomic<ULONG> references_{1};
  // Not owned; null marks the object as disconnected.
  TWinControl* control_;
  HWND window_;
  DWORD thread_;
  const AccessibilityLibrary& library_;
  // An owned reference, released by Disconnect. Null means that the control answers for itself.
  IAccessible* standard_;
};

}  // namespace

// If this throws, `standard` still belongs to the caller.
IAccessible* NewAccessibleObject(TWinControl& control, const AccessibilityLibrary& library, IAccessible* standard) {
  return new AccessibleObject(control, library, standard);
}

// The cast is unchecked, so the object must come from NewAccessibleObject.
void DisconnectAccessibleObject(IAccessible* object) noexcept { static_cast<AccessibleObject*>(object)->Disconnect(); }

}  // namespace dorvane::fw
