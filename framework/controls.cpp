/*
 * Implements the controls: those that draw inside their parent's window and those that have a
 * window of their own, kept together in the parent's child list. Property setters store a value
 * and, through hooks such as BoundsChanged and ColorChanged, carry it to the window if there is
 * one; otherwise the value waits until the window is made. Messages arrive at WindowProcedure,
 * which finds the control in the window's user data and hands them to WndProc; what that leaves
 * goes to DefaultHandler. Realign docks aligned children and uses aligning_ to keep their moves
 * from starting it again.
 */
#include "framework/controls.h"

#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "framework/application.h"
#include "framework/messages.h"
#include "framework/properties.h"

namespace dorvane::fw {
namespace {

constexpr wchar_t kWindowClass[] = L"DorvaneControl";

core::Align ToCore(TAlign align) {
  switch (align) {
    case TAlign::alTop: return core::Align::Top;
    case TAlign::alBottom: return core::Align::Bottom;
    case TAlign::alLeft: return core::Align::Left;
    case TAlign::alRight: return core::Align::Right;
    case TAlign::alClient: return core::Align::Client;
    default: return core::Align::None;
  }
}

// The static is initialised by the first call, so the class is registered once and later calls
// return the same atom without looking at their argument.
ATOM RegisterWindowClass(WNDPROC procedure) {
  static const ATOM atom = [procedure] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    return RegisterClassExW(&wc);
  }();
  return atom;
}

TFont& ControlFont(TControl& control) { return control.Font(); }
using OwnFont = FontProperties<TControl, &ControlFont>;

const PropertyInfo kControlProperties[] = {
    IntegerProperty<TControl, &TControl::SetLeft>("Left"),
    IntegerProperty<TControl, &TControl::SetTop>("Top"),
    IntegerProperty<TControl, &TControl::SetWidth, core::kDefinitionSizes>("Width"),
    IntegerProperty<TControl, &TControl::SetHeight, core::kDefinitionSizes>("Height"),
    EnumProperty<TControl, &TControl::SetAlign, kAlignNames>("Align"),
    TextProperty<TControl, &TControl::SetCaption>("Caption"),
    ColorProperty<TControl, &TControl::SetColor>("Color"),
    EnumProperty<TControl, &TControl::SetCursor, kCursorNames>("Cursor"),
    BooleanProperty<TControl, &TControl::Enabled, &TControl::SetEnabled>("Enabled"),
    OwnFont::Charset("Font.Charset"),
    OwnFont::Color("Font.Color"),
    OwnFont::Height("Font.Height"),
    OwnFont::Name("Font.Name"),
    OwnFont::Style("Font.Style"),
    BooleanProperty<TControl, &TControl::ParentColor, &TControl::SetParentColor>("ParentColor"),
    BooleanProperty<TControl, &TControl::ParentFont, &TControl::SetParentFont>("ParentFont"),
    BooleanProperty<TControl, &TControl::Visible, &TControl::SetVisible>("Visible"),
    EventProperty<TControl, &TControl::OnClick>("OnClick"),
};

const PropertyInfo kWinControlProperties[] = {
    IntegerProperty<TWinControl, &TWinControl::SetTabOrder>("TabOrder"),
    BooleanProperty<TWinControl, &TWinControl::TabStop, &TWinControl::SetTabStop>("TabStop"),
};

}  // namespace

const ClassInfo TControl::kClassInfo{"TControl", &TComponent::kClassInfo, nullptr, kControlProperties};
const ClassInfo TWinControl::kClassInfo{"TWinControl", &TControl::kClassInfo, nullptr, kWinControlProperties};

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {
  // A change made directly on the font ends following the parent's font. AdoptFont and ScaleForDpi
  // raise adoptingFont_ first, so their changes leave parentFont_ as it was.
  font_.OnChange = [this] {
    if (!adoptingFont_) parentFont_ = false;
    FontChanged();
  };
}

// Whichever of parent and child dies first, the other is left without a stale pointer: the child
// leaves the list here, and a dying parent clears parent_ in its children.
TControl::~TControl() {
  if (parent_ != nullptr) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr) parent_->RemoveControl(this);
  // Set before InsertControl, which may create this control's window at once: FillCreateParams
  // then needs Parent() for WS_CHILD and the parent's handle.
  parent_ = parent;
  if (parent_ != nullptr) {
    parent_->InsertControl(this);
    if (parentFont_) AdoptFont(parent_->Font());
    // Through the setter, so that the change repaints and reaches this control's
    // own children (a titled panel's labels, made before it had a parent).
    if (parentColor_) SetParentColor(true);
  }
}

void TControl::SetParentComponent(TComponent* parent) {
  if (parent == nullptr) {
    SetParent(nullptr);
    return;
  }
  auto* windowed = dynamic_cast<TWinControl*>(parent);
  if (windowed == nullptr) throw std::invalid_argument(Narrow(parent->Name()) + " has no window to hold a control");
  SetParent(windowed);
}

TComponent* TControl::ParentComponent() const { return parent_; }

void TControl::AdoptFont(const TFont& font) {
  adoptingFont_ = true;
  font_.Assign(font);
  adoptingFont_ = false;
}

// The repaint request covers the box around both places: a control 20 wide that moves from left 10
// to left 25 asks for the strip from 10 to 45.
void TControl::SetBounds(int left, int top, int width, int height) {
  const core::Rect next = core::RectFromBounds(left, top, width, height);
  if (next == bounds_) return;
  const core::Rect previous = std::exchange(bounds_, next);
  if (!IsWindowed() && parent_ != nullptr) {
    // One request for old and new places together: each is a round trip to the
    // window system. After the move: the area may be painted at once.
    parent_->InvalidateArea({std::min(previous.left, next.left), std::min(previous.top, next.top),
                             std::max(previous.right, next.right), std::max(previous.bottom, next.bottom)});
  }
  BoundsChanged();
  // When the move comes from the parent's own Realign, aligning_ is set there and this request
  // returns at once. A move from elsewhere makes the parent dock its children again.
  if (align_ != TAlign::alNone) RequestParentRealign();
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  RequestParentRealign();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (!IsWindowed() && parent_ != nullptr) parent_->InvalidateArea(bounds_);
  // A windowed control shows or hides its window here; the base Notify ignores this message, since
  // the repaint above is enough for a control without one. Realigning comes last and passes on the
  // new visibility.
  Notify(CM_VISIBLECHANGED);
  if (align_ != TAlign::alNone) RequestParentRealign();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Notify(CM_ENABLEDCHANGED);
}

void TControl::SetParentFont(bool value) {
  parentFont_ = value;
  if (value && parent_ != nullptr) AdoptFont(parent_->Font());
}

void TControl::SetColor(TColor color) {
  // Cleared before the early return: assigning the colour already in place still ends following
  // the parent.
  parentColor_ = false;
  if (color == color_) return;
  color_ = color;
  ColorChanged();
}

// Also the way a parent's new colour travels down, called again with true from its ColorChanged.
// color_ is written directly because SetColor would clear the flag, and the descent stops at a
// control whose colour already matches.
void TControl::SetParentColor(bool value) {
  parentColor_ = value;
  if (value && parent_ != nullptr && parent_->Color() != color_) {
    color_ = parent_->Color();
    ColorChanged();
  }
}

void TControl::SetCaption(const std::wstring& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  TextChanged();
  // A windowed control passes its caption to its window in TextChanged. One without a window has
  // nothing to announce the new name through, so the parent does it.
  if (!IsWindowed() && parent_ != nullptr) parent_->ChildTextChanged(*this);
}

void TControl::Invalidate() {
  if (parent_ != nullptr) parent_->InvalidateArea(bounds_);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::ChangedByUser() {
  if (parent_ != nullptr) parent_->ChildChangedByUser(*this);
}

void TControl::ChildChangedByUser(TComponent& changed) {
  if (parent_ != nullptr) parent_->ChildChangedByUser(changed);
}

void TControl::Notify(unsigned message) {
  if (message == CM_ENABLEDCHANGED) Invalidate();
}

// Width and height are scaled themselves instead of being derived from a scaled right and bottom,
// so equally wide controls stay equally wide wherever they stand. From 96 to 144 dpi, left 10 and
// width 20 become 15 and 30. Writing bounds_ directly avoids asking the parent to dock again for
// each control.
void TControl::ScaleForDpi(int newDpi, int oldDpi) {
  const auto scale = [&](int v) { return core::ScaleForDpi(v, newDpi, oldDpi); };
  bounds_ = core::RectFromBounds(scale(bounds_.left), scale(bounds_.top), scale(Width()), scale(Height()));
  adoptingFont_ = true;
  font_.ScaleTo(newDpi);
  adoptingFont_ = false;
  BoundsChanged();
}

int TControl::CurrentPixelsPerInch() const { return font_.PixelsPerInch(); }

long TControl::AccessibleState() const {
  long state = 0;
  if (!Enabled()) state |= STATE_SYSTEM_UNAVAILABLE;
  if (!Visible()) state |= STATE_SYSTEM_INVISIBLE;
  return state;
}

void TControl::RequestParentRealign() {
  if (parent_ != nullptr) parent_->Realign();
}

// ---------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  accessible_.Disconnect();
  // Children belong to their owners, not to this control, and may outlive it, so they are detached
  // and not destroyed.
  for (TControl* child : controls_) child->parent_ = nullptr;
  controls_.clear();
  if (HWND window = handle_.get()) {
    // The object is half gone: no message of the destruction may reach it.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (defaultProc_ != nullptr) {
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(defaultProc_));
    }
    // Destroying the window takes the child windows with it. Those still carry their controls, so
    // each control forgets its handle at WM_NCDESTROY.
    handle_.reset();
  }
}

HWND TWinControl::Handle() {
  if (!handle_) CreateWindowHandle();
  return handle_.get();
}

TWinControl* TWinControl::FromHandle(HWND window) {
  // Any other window's user data is whoever made it's business: only a window
  // whose procedure is ours carries a control there.
  if (window == nullptr ||
      reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) != &TWinControl::WindowProcedure) {
    return nullptr;
  }
  return BoundControl(window);
}

// Reads the user data without looking at the window's procedure, so the caller must know that the
// window is one of ours; FromHandle checks that first.
TWinControl* TWinControl::BoundControl(HWND window) noexcept {
  return reinterpret_cast<TWinControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void TWinControl::SetTabStop(bool value) {
  if (value == tabStop_) return;
  tabStop_ = value;
  // Without a window there is no style to change yet: FillCreateParams reads tabStop_ when one is
  // created.
  if (HWND window = handle_.get()) {
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    style = value ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    SetWindowLongPtrW(window, GWL_STYLE, style);
  }
}

// Supplies the starting values for the window. A className left null makes CreateWindowHandle use
// the framework's own class, and a control without a parent gets no WS_CHILD, which makes it a
// top-level window.
void TWinControl::FillCreateParams(CreateParams& params) {
  params.style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (Parent() != nullptr) {
    params.style |= WS_CHILD;
    params.parent = Parent()->Handle();
  }
  if (Visible()) params.style |= WS_VISIBLE;
  if (!Enabled()) params.style |= WS_DISABLED;
  if (tabStop_) params.style |= WS_TABSTOP;
  params.bounds = bounds_;
}

void TWinControl::CreateWindowHandle() {
  CreateParams params;
  FillCreateParams(params);
  ownClass_ = params.className == nullptr;
  if (ownClass_) {
    // Our class's procedure takes the control from the creation parameters at
    // WM_NCCREATE: the control hears the whole creation, WM_CREATE and a child's
    // first WM_SIZE included.
    RegisterWindowClass(&WindowProcedure);
    // Must be set before CreateWindowExW: DefaultHandler calls through this pointer for messages
    // that arrive while the window is still being created.
    defaultProc_ = DefWindowProcW;
  }
  HWND window = CreateWindowExW(params.exStyle, ownClass_ ? kWindowClass : params.className, Caption().c_str(),
                                params.style, params.bounds.left, params.bounds.top,
                                params.bounds.right - params.bounds.left, params.bounds.bottom - params.bounds.top,
                                params.parent, nullptr, GetModuleHandleW(nullptr), ownClass_ ? this : nullptr);
  if (window == nullptr) {
    // A window refused during its creation was destroyed already.
    handle_.Forget();
    throw std::runtime_error("Cannot create the window of " + Narrow(Name()));
  }
  if (!ownClass_) {
    // A system class (EDIT, LISTBOX) keeps its own procedure: ours goes in front
    // of it once the window exists, and hears nothing of the creation.
    handle_.reset(window);
    // The control is stored before the procedure is swapped, because a message that finds no
    // control goes to DefWindowProcW and would bypass the system class. The swap returns that
    // class's procedure, which DefaultHandler calls from then on.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    defaultProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProcedure)));
  }
  HandleCreated();
}

void TWinControl::HandleCreated() {
  ApplyFont();
  // Children's windows come in tab order, which is the order dialog navigation follows.
  std::vector<TWinControl*> windowed;
  for (TControl* c : controls_) {
    if (c->IsWindowed()) windowed.push_back(static_cast<TWinControl*>(c));
  }
  // A stable sort keeps controls with equal tab order in list order: orders 2, 0, 0 create the
  // second child, then the third, then the first.
  std::stable_sort(windowed.begin(), windowed.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
  for (TWinControl* child : windowed) child->HandleNeeded();
  // Docks again now that ClientRect measures the real window and the children have windows to
  // move.
  Realign();
}

void TWinControl::RecreateWnd() {
  HWND old = handle_.get();
  if (old == nullptr) return;
  // Focus and the neighbour above are read while the old window exists, since destroying it gives
  // up both. Only a focus held by this very window is put back below.
  const bool focused = GetFocus() == old;
  HWND above = GetWindow(old, GW_HWNDPREV);
  KeepWindowState();
  // WM_NCDESTROY lets go of the handle, and of those of windowed children, which
  // HandleCreated makes again.
  DestroyWindow(old);
  CreateWindowHandle();
  SetWindowPos(handle_.get(), above != nullptr ? above : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (focused) ::SetFocus(handle_.get());
}

LRESULT CALLBACK TWinControl::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  // The window is ours here: this is its procedure, though another may have been
  // put in front of it.
  if (message == WM_NCCREATE && BoundControl(window) == nullptr) {
    // A window of our own class, made by CreateWindowHandle: the control is the
    // creation parameter. Messages before this one (WM_GETMINMAXINFO of a
    // top-level window) go to the system's default.
    auto* created = static_cast<TWinControl*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (created != nullptr) {
      // Stored this early because WndProc and DefaultHandler use the handle during creation,
      // before CreateWindowExW has returned it.
      created->handle_.reset(window);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
  }
  TWinControl* self = BoundControl(window);
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->accessible_.Disconnect();
    // The default handling comes first because DefaultHandler passes handle_, which must still be
    // set. Forget then drops the handle without destroying a window that the system is already
    // destroying.
    const LRESULT result = self->DefaultHandler(message, wParam, lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->handle_.Forget();
    return result;
  }
  // An exception must not travel through the system's code that called this procedure, and
  // noexcept would end the program. It is reported here and the message is answered with 0.
  try {
    return self->WndProc(message, wParam, lParam);
  } catch (...) {
    ReportException(std::current_exception());
    return 0;
  }
}

LRESULT TWinControl::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  return CallWindowProcW(defaultProc_, handle_.get(), message, wParam, lParam);
}

// A case that returns has dealt with the message completely; a case that breaks lets
// DefaultHandler do the system's part as well.
LRESULT TWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETOBJECT:
      // lParam carries a 32-bit object id.
      if (static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT && ProvidesAccessibleObject()) {
        if (const LRESULT answer = accessible_.Answer(*this, wParam)) return answer;
      }
      break;
    case kAccessibleActionMessage: {
      // The control may have gone since the request: act only on one still here.
      auto* element = reinterpret_cast<TControl*>(lParam);
      // Until this search succeeds the pointer is only compared, never followed, as its object may
      // be gone.
      const bool present = element == this || std::find(controls_.begin(), controls_.end(), element) != controls_.end();
      if (present && !element->AccessibleDefaultAction().empty()) element->DoAccessibleDefaultAction();
      return 0;
    }
    case WM_ERASEBKGND:
      if (!ownClass_) break;
      return 1;  // WM_PAINT covers everything; erasing first would only flicker
    case WM_NCPAINT:
      // Our own controls draw everything in their client area: a window without a
      // frame, border or scroll bar has no non-client area for the system to paint.
      if (ownClass_ && Parent() != nullptr) {
        RECT window{};
        RECT client{};
        GetWindowRect(handle_.get(), &window);
        GetClientRect(handle_.get(), &client);
        // The client rectangle starts at 0,0, so its right and bottom are its size. A window
        // spanning 100 to 300 on the screen with a client width of 200 has no frame; with a
        // one-pixel border the width would be 198 and the system paints.
        if (window.right - window.left == client.right && window.bottom - window.top == client.bottom) return 0;
      }
      break;
    case WM_PAINT:
      if (!ownClass_) break;
      {
        PaintDc dc(handle_.get());
        PaintWindow(dc.get(), dc.Area());
      }
      return 0;
    case WM_SIZE:
      if (!aligning_) {
        RECT r{};
        GetWindowRect(handle_.get(), &r);
        // Turns screen coordinates into the parent's client coordinates, in which bounds_ is kept;
        // the rectangle is mapped as two points. With the parent's client origin at 100,50, a left
        // and top of 110,60 become 10,10. A window without a parent keeps screen coordinates.
        if (Parent() != nullptr) MapWindowPoints(nullptr, Parent()->Handle(), reinterpret_cast<POINT*>(&r), 2);
        bounds_ = {r.left, r.top, r.right, r.bottom};
      }
      Realign();
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int x = GET_X_LPARAM(lParam);
      const int y = GET_Y_LPARAM(lParam);
      pressed_ = nullptr;
      if (TControl* target = ControlAt(x, y)) {
        // Capture first: taking it may tell this window that an earlier capture
        // of its own ended.
        SetCapture(handle_.get());
        pressed_ = target;
        target->MouseDown(x, y);
        return 0;
      }
      break;
    }
    case WM_CAPTURECHANGED:
      // The press is over once another window has the mouse (a menu, a drag, a
      // dialog): a release that comes later is no click.
      if (reinterpret_cast<HWND>(lParam) != handle_.get()) pressed_ = nullptr;
      break;
    case WM_LBUTTONUP:
      // The press is taken out before ReleaseCapture, which brings WM_CAPTURECHANGED and would
      // clear pressed_ before it could be used.
      if (TControl* pressed = std::exchange(pressed_, nullptr)) {
        ReleaseCapture();
        // Capture also delivers releases left of or above the window. GET_X_LPARAM keeps the sign,
        // so 0xFFFB is read as -5 and not as 65531.
        const int x = GET_X_LPARAM(lParam);
        const int y = GET_Y_LPARAM(lParam);
        pressed->MouseUp(x, y);
        // A click needs the release over the pressed control. If MouseUp hid, disabled or removed
        // it, ControlAt no longer finds it and Click is not called.
        if (ControlAt(x, y) == pressed) pressed->Click();
        return 0;
      }
      break;
    case WM_SETCURSOR:
      // Child windows pass this message up to their parents, so the window under the mouse is
      // checked first. Returning TRUE keeps the default handling from putting the class's arrow
      // back.
      if (reinterpret_cast<HWND>(wParam) == handle_.get() && LOWORD(lParam) == HTCLIENT) {
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(handle_.get(), &p);
        const TControl* over = ControlAt(p.x, p.y);
        if (over != nullptr && over->Cursor() == TCursor::crHandPoint) {
          ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
          return TRUE;
        }
      }
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      // System controls ask their parent for colours. The answer comes from the child's own Font
      // and Color; a window that carries no control of ours gets the system's default.
      if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
        return reinterpret_cast<LRESULT>(child->ControlColorBrush(reinterpret_cast<HDC>(wParam)));
      }
      break;
    default: break;
  }
  return DefaultHandler(message, wParam, lParam);
}

// The system paints with the returned brush after this call and does not delete it, so the control
// keeps it. It is replaced only when the background colour has changed since the last request.
HBRUSH TWinControl::ControlColorBrush(HDC dc) {
  SetTextColor(dc, ColorToRgb(Font().Color()));
  const COLORREF background = ColorToRgb(Color());
  SetBkColor(dc, background);
  if (!backgroundBrush_ || backgroundBrushColor_ != background) {
    backgroundBrush_.reset(CreateSolidBrush(background));
    backgroundBrushColor_ = background;
  }
  return backgroundBrush_.get();
}

// The background is filled here because WM_ERASEBKGND is answered without erasing. Children with
// windows are left out, as they paint themselves.
void TWinControl::PaintWindow(HDC dc, const RECT& area) {
  UniqueBrush brush(CreateSolidBrush(ColorToRgb(Color())));
  FillRect(dc, &area, brush.get());
  PaintControls(dc, area);
}

void TWinControl::PaintTo(HDC dc) {
  const core::Rect client = ClientRect();
  PaintWindow(dc, RECT{0, 0, client.Width(), client.Height()});
}

void TWinControl::PaintControls(HDC dc, const RECT& area) {
  for (TControl* c : controls_) {
    if (c->IsWindowed() || !c->Visible()) continue;
    const core::Rect& b = c->BoundsRect();
    RECT r{b.left, b.top, b.right, b.bottom};
    RECT overlap{};
    if (!IntersectRect(&overlap, &r, &area)) continue;
    // Each control starts from the same drawing state: the clip region and whatever Paint selects
    // are undone before the next one is drawn.
    SavedDc saved(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    c->Paint(dc);
  }
}

// Walks the list backwards, the reverse of the painting order, so that the control drawn on top is
// found first. Right and bottom edges are excluded: a control from 10 to 30 takes x from 10 to 29,
// and x 30 belongs to its neighbour.
TControl* TWinControl::ControlAt(int x, int y) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (c->IsWindowed() || !c->Visible() || !c->Enabled()) continue;
    const core::Rect& b = c->BoundsRect();
    if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return c;
  }
  return nullptr;
}

// Controls without windows are kept ahead of those with one, each group in order of arrival:
// adding label C to label A and edit B gives A, C, B. If this parent has no window yet, the
// child's window waits for HandleCreated.
void TWinControl::InsertControl(TControl* control) {
  if (control->IsWindowed()) {
    controls_.push_back(control);
  } else {
    const auto firstWindowed =
        std::find_if(controls_.begin(), controls_.end(), [](const TControl* c) { return c->IsWindowed(); });
    controls_.insert(firstWindowed, control);
  }
  if (control->IsWindowed() && handle_) static_cast<TWinControl*>(control)->HandleNeeded();
  if (control->Align() != TAlign::alNone) Realign();
  if (!control->IsWindowed()) control->Invalidate();
}

// Forgetting the press keeps a later button release from reaching a control that has left.
// Realigning follows the erase, so the others can take up the space.
void TWinControl::RemoveControl(TControl* control) {
  if (pressed_ == control) pressed_ = nullptr;
  if (!control->IsWindowed()) InvalidateArea(control->BoundsRect());
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  if (control->Align() != TAlign::alNone) Realign();
}

core::Rect TWinControl::ClientRect() const {
  if (HWND window = handle_.get()) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.left, r.top, r.right, r.bottom};
  }
  // Before the window exists the control's full size stands in for the client area, with no frame
  // taken off.
  return {0, 0, Width(), Height()};
}

void TWinControl::Realign() {
  // While a definition is read, positions are design positions; docking them one
  // by one as they arrive would decide the order of same-side controls by arrival.
  if (aligning_ || IsLoading()) return;
  std::vector<core::AlignItem> items;
  std::vector<TControl*> aligned;
  for (TControl* c : controls_) {
    if (c->Align() == TAlign::alNone) continue;
    // Both vectors grow together, so items[i] holds the rectangle for aligned[i] after AlignItems
    // has rewritten it. Hidden controls are handed over too, marked as such.
    items.push_back({ToCore(c->Align()), c->BoundsRect(), c->Visible()});
    aligned.push_back(c);
  }
  if (items.empty()) return;
  core::AlignItems(AlignArea(), items);
  // SetBounds on an aligned child asks this parent to realign; the flag turns that request away.
  // It is lowered on an exception too, or docking would stay switched off for good.
  aligning_ = true;
  try {
    for (std::size_t i = 0; i < items.size(); ++i) {
      const core::Rect& b = items[i].bounds;
      aligned[i]->SetBounds(b.left, b.top, b.Width(), b.Height());
    }
  } catch (...) {
    aligning_ = false;
    throw;
  }
  aligning_ = false;
}

// Loading has ended when this runs, so it does the docking that Realign refused while the
// definition was read.
void TWinControl::Loaded() { Realign(); }

void TWinControl::InvalidateArea(const core::Rect& area) {
  if (!Shows()) return;
  const RECT r{area.left, area.top, area.right, area.bottom};
  // While immediate painting is on, the area is drawn before this call returns. If PaintNow cannot
  // draw it, the area is marked for a later WM_PAINT instead.
  if (immediatePaints_ > 0 && PaintNow(r)) return;
  InvalidateRect(handle_.get(), &r, FALSE);
}

bool TWinControl::Shows() const {
  // A window that does not show is painted whole when it shows: an area marked for
  // it now would only cost a request to the window system (under Wine a round trip
  // to its server), as every position shown while the program sits in the tray did.
  return handle_ && IsWindowVisible(handle_.get());
}

bool TWinControl::PaintNow(const RECT& area) {
  // A system class paints itself.
  if (!ownClass_) return false;
  const WindowDc dc(handle_.get());
  if (dc.get() == nullptr) return false;
  // PaintControls clips to each control's own rectangle, not to the area, so a control that only
  // touches a corner of it would otherwise draw beyond.
  IntersectClipRect(dc.get(), area.left, area.top, area.right, area.bottom);
  PaintWindow(dc.get(), area);
  return true;
}

void TWinControl::Invalidate() {
  if (Shows()) InvalidateRect(handle_.get(), nullptr, TRUE);
}

void TWinControl::Notify(unsigned message) {
  HWND window = handle_.get();
  // Nothing is lost without a window: FillCreateParams reads the enabled and visible state when
  // one is made.
  if (window == nullptr) return;
  if (message == CM_ENABLEDCHANGED) {
    // The focus may sit on a control inside (a switch in a panel): a disabled
    // window must not keep it, or keys would still reach that control.
    HWND focused = GetFocus();
    if (!Enabled() && focused != nullptr && (focused == window || IsChild(window, focused))) {
      if (HWND top = GetAncestor(window, GA_ROOT)) ::SetFocus(top);
    }
    EnableWindow(window, Enabled() ? TRUE : FALSE);
    // Controls that paint themselves look different when disabled.
    Invalidate();
    // The system tells of its own classes' changes itself.
    if (ownClass_) NotifyAccessibleEvent(EVENT_OBJECT_STATECHANGE);
  } else if (message == CM_VISIBLECHANGED) {
    // SW_SHOWNA shows the window without activating it, so becoming visible does not take the
    // focus from where the user is working.
    ShowWindow(window, Visible() ? SW_SHOWNA : SW_HIDE);
  }
}

// The flag stays up for the whole pass, so children are not docked while some still have their old
// size, and a WM_SIZE caused by the scaling does not read bounds_ back from the window.
void TWinControl::ScaleForDpi(int newDpi, int oldDpi) {
  aligning_ = true;
  TControl::ScaleForDpi(newDpi, oldDpi);
  for (TControl* c : controls_) c->ScaleForDpi(newDpi, oldDpi);
  aligning_ = false;
}

void TWinControl::SetFocus() {
  if (HWND window = Handle()) ::SetFocus(window);
}

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_.get(); }

// Without a window no WM_SIZE will follow, so the children are docked directly. A window without a
// parent is not moved from here.
void TWinControl::BoundsChanged() {
  if (HWND window = handle_.get()) {
    // The window's WM_SIZE docks the children again.
    if (Parent() != nullptr) {
      SetWindowPos(window, nullptr, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
  } else {
    Realign();
  }
}

void TWinControl::TextChanged() {
  if (HWND window = handle_.get()) SetWindowTextW(window, Caption().c_str());
}

void TWinControl::FontChanged() {
  ApplyFont();
  for (TControl* c : controls_) {
    // Adopting the font runs the child's own FontChanged in turn, so the change reaches deeper
    // levels as long as each control follows its parent.
    if (c->ParentFont()) c->AdoptFont(Font());
  }
}

void TWinControl::ColorChanged() {
  Invalidate();
  for (TControl* c : controls_) {
    if (c->ParentColor()) c->SetParentColor(true);
  }
}

// ---------------------------------------------------------------------------
// Accessibility

long TWinControl::AccessibleRole() const { return ROLE_SYSTEM_CLIENT; }

long TWinControl::AccessibleState() const {
  long state = 0;
  if (!Enabled()) state |= STATE_SYSTEM_UNAVAILABLE;
  // IsWindowVisible also takes the ancestors into account, so a control with Visible set inside a
  // hidden panel is still reported as invisible.
  if (!Visible() || (handle_ && !IsWindowVisible(handle_.get()))) state |= STATE_SYSTEM_INVISIBLE;
  if (Enabled() && tabStop_) state |= STATE_SYSTEM_FOCUSABLE;
  if (Focused()) state |= STATE_SYSTEM_FOCUSED;
  return state;
}

// Lists controls without windows first, leaving out those whose role is 0, then the windowed ones
// in tab order. The position in this list gives the child id that ChildTextChanged announces, so a
// change of order changes those ids.
std::vector<TControl*> TWinControl::AccessibleChildren() const {
  std::vector<TControl*> children;
  std::vector<TWinControl*> windowed;
  for (TControl* c : controls_) {
    if (!c->Visible()) continue;
    if (c->IsWindowed()) {
      windowed.push_back(static_cast<TWinControl*>(c));
    } else if (c->AccessibleRole() != 0) {
      children.push_back(c);
    }
  }
  std::stable_sort(windowed.begin(), windowed.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
  children.insert(children.end(), windowed.begin(), windowed.end());
  return children;
}

void TWinControl::NotifyAccessibleEvent(DWORD event, LONG child) const {
  if (HWND window = handle_.get()) NotifyWinEvent(event, window, OBJID_CLIENT, child);
}

// A system class such as EDIT answers accessibility requests well by itself, so ours takes over
// there only when the control has a name to give.
bool TWinControl::ProvidesAccessibleObject() const { return ownClass_ || !AccessibleName().empty(); }

void TWinControl::ChildTextChanged(TControl& child) {
  const std::vector<TControl*> children = AccessibleChildren();
  const auto at = std::find(children.begin(), children.end(), &child);
  // Child ids start at 1, because 0 means the window itself: the second entry is announced as 2. A
  // hidden control or one without a role is not in the list and is not announced.
  if (at != children.end())
    NotifyAccessibleEvent(EVENT_OBJECT_NAMECHANGE, static_cast<LONG>(at - children.begin()) + 1);
}

// The nearest ancestor with a group name wins; the result is empty when none has one.
std::wstring TWinControl::NameFromGroup() const {
  for (const TWinControl* p = Parent(); p != nullptr; p = p->Parent()) {
    std::wstring name = p->AccessibleGroupName();
    if (!name.empty()) return name;
  }
  return {};
}

// Posted, not sent: the caller does not wait for the action, which runs when WndProc takes the
// message from the queue. The control may be gone by then, which is why it is looked up there
// first.
void TWinControl::RequestAccessibleAction(TControl& element) {
  if (HWND window = handle_.get())
    PostMessageW(window, kAccessibleActionMessage, 0, reinterpret_cast<LPARAM>(&element));
}

void TWinControl::ApplyFont() {
  if (HWND window = handle_.get()) SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
}

// A name that is already registered counts as success and keeps its first procedure, so repeated
// calls do no harm but a different procedure given later is ignored.
bool RegisterPlainWindowClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &existing)) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = name;
  return RegisterClassExW(&windowClass) != 0;
}

}  // namespace dorvane::fw
