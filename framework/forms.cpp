/*
 * Turns a form's definition into a top-level window and runs that window from its first placement
 * to its close. Loading reads the properties, then Loaded creates the window from the stored
 * styles and client size, and HandleCreated corrects it for the monitor's density. Show or
 * PlaceHidden places it once, calling OnFirstPlacement first so that a settings store can restore
 * a location before any centring. WndProc routes closes, session ends, density changes and
 * activation to the methods above it. The client size and pixelsPerInch_ belong together: the size
 * is always in pixels of that density.
 */
#include "framework/forms.h"

#include <stdexcept>
#include <utility>

#include "core/session_end.h"
#include "framework/loader.h"
#include "framework/properties.h"
#include "framework/screen.h"
#include "framework/system.h"

namespace dorvane::fw {
namespace {

constexpr EnumName<TPosition> kPositionNames[] = {{"poDesigned", TPosition::poDesigned},
                                                  {"poScreenCenter", TPosition::poScreenCenter}};
constexpr EnumName<TFormStyle> kFormStyleNames[] = {{"fsNormal", TFormStyle::fsNormal},
                                                    {"fsStayOnTop", TFormStyle::fsStayOnTop}};
// Each name stands for one bit, so the names of a set can be joined with "or".
constexpr EnumName<unsigned> kBorderIconNames[] = {
    {"biSystemMenu", biSystemMenu}, {"biMinimize", biMinimize}, {"biMaximize", biMaximize}};

// Per-monitor awareness needs functions that Windows 7 lacks; they are looked up
// once and skipped where absent.
UINT DpiForWindow(HWND window) {
  using Fn = UINT(WINAPI*)(HWND);
  // The static keeps the outcome of the first lookup, a null one included, so later calls search
  // nothing.
  static const auto fn = SystemProc<Fn>(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
  const UINT dpi = fn != nullptr ? fn(window) : 0;
  // Without the function, or when it answers 0 for the window, the screen's density stands in, and
  // the design density while there is no Screen.
  return dpi != 0 ? dpi : static_cast<UINT>(Screen != nullptr ? Screen->PixelsPerInch() : kDesignPixelsPerInch);
}

// Grows a client area placed at 0,0 to the window around it, so left and top usually come out
// negative: callers take differences, not right and bottom. FALSE says that the window has no menu
// bar. Where the per-density function is absent, `dpi` has no effect.
RECT WindowRectForClient(int width, int height, DWORD style, DWORD exStyle, UINT dpi) {
  using Fn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto fn = SystemProc<Fn>(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi");
  RECT r{0, 0, width, height};
  if (fn != nullptr) {
    fn(&r, style, FALSE, exStyle, dpi);
  } else {
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
  }
  return r;
}

// A definition gives width and height as separate properties; each setter passes the other
// dimension back as it stands.
void SetClientWidth(TForm& f, int width) { f.SetClientSize(width, f.ClientHeight()); }
void SetClientHeight(TForm& f, int height) { f.SetClientSize(f.ClientWidth(), height); }

const PropertyInfo kBorderIcons{"BorderIcons", [](TComponent& c, const core::Value& v, EventBinder&) {
                                  // Starting from nothing makes the listed set replace the form's
                                  // earlier icons rather than add to them.
                                  unsigned icons = 0;
                                  for (const std::string& name : AsSet(v))
                                    icons |= EnumFromName(kBorderIconNames, name);
                                  As<TForm>(c).SetBorderIcons(icons);
                                }};

const PropertyInfo kFormProperties[] = {
    kBorderIcons,
    IntegerProperty<TForm, &SetClientHeight, core::kDefinitionSizes>("ClientHeight"),
    IntegerProperty<TForm, &SetClientWidth, core::kDefinitionSizes>("ClientWidth"),
    EnumProperty<TForm, &TForm::SetFormStyle, kFormStyleNames>("FormStyle"),
    EnumProperty<TForm, &TForm::SetPosition, kPositionNames>("Position"),
    EventProperty<TForm, &TForm::OnCreate>("OnCreate"),
    EventProperty<TForm, &TForm::OnDestroy>("OnDestroy"),
    EventProperty<TForm, &TForm::OnShow>("OnShow"),
};

const PropertyInfo kDataModuleProperties[] = {
    EventProperty<TDataModule, &TDataModule::OnCreate>("OnCreate"),
    EventProperty<TDataModule, &TDataModule::OnDestroy>("OnDestroy"),
};

}  // namespace

// Neither class has a creation function here, unlike TJvFormStorage with its Create.
const ClassInfo TForm::kClassInfo{"TForm", &TWinControl::kClassInfo, nullptr, kFormProperties};
const ClassInfo TDataModule::kClassInfo{"TDataModule", &TComponent::kClassInfo, nullptr, kDataModuleProperties};

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  // Hidden until Show, so that loading a definition and creating the window put nothing on the
  // screen.
  SetVisible(false);
  SetColor(clBtnFace);
}

TForm::~TForm() = default;

bool TForm::CanTakeFocus(HWND control) {
  // The control may have been destroyed since its handle was noted; IsChild is then false, as it
  // is for a handle that now belongs to another window.
  if (control == nullptr || !IsChild(Handle(), control) || !IsWindowVisible(control)) return false;
  // A child of a disabled panel reports itself enabled; the panel's state counts.
  for (HWND window = control; window != nullptr && window != Handle(); window = GetParent(window)) {
    if (!IsWindowEnabled(window)) return false;
  }
  return true;
}

void TForm::LoadDefinition(const wchar_t* resourceName, EventBinder& binder) {
  ReadComponentTree(*this, core::ParseDefinition(DefinitionResource(resourceName)), binder);
}

void TDataModule::LoadDefinition(const wchar_t* resourceName, EventBinder& binder) {
  ReadComponentTree(*this, core::ParseDefinition(DefinitionResource(resourceName)), binder);
}

void TForm::Loaded() {
  TWinControl::Loaded();
  // The window is created here rather than in the constructor, so that the styles and size read
  // from the definition go into its creation.
  HandleNeeded();
}

void TForm::AfterConstruction() {
  if (OnCreate) OnCreate(this);
}

void TForm::BeforeDestruction() {
  // Runs while the form is still whole: an attached form storage makes its last save from here if
  // none has gone through, and needs the window and controls for it.
  if (OnDestroy) OnDestroy(this);
}

void TForm::SetClientSize(int width, int height) {
  // Stored even without a window: FillCreateParams sizes the new window from these fields.
  clientWidth_ = width;
  clientHeight_ = height;
  ApplyClientSize();
}

core::Rect TForm::ClientRect() const {
  // Once the window exists its real client area counts, which the user may have resized; before
  // that, the stored size answers.
  if (HandleAllocated()) return TWinControl::ClientRect();
  return {0, 0, clientWidth_, clientHeight_};
}

void TForm::ApplyClientSize() {
  if (!HandleAllocated()) return;
  HWND window = const_cast<TForm*>(this)->Handle();
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  // Computed from the styles the window has now, as the frame's thickness depends on them.
  const SIZE wanted = WindowSize(style, exStyle);
  RECT now{};
  GetWindowRect(window, &now);
  // A window already at its size is left alone, which spares it a needless resize.
  if (now.right - now.left == wanted.cx && now.bottom - now.top == wanted.cy) return;
  SetWindowPos(window, nullptr, 0, 0, wanted.cx, wanted.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE TForm::WindowSize(DWORD style, DWORD exStyle) const {
  const RECT r = WindowRectForClient(clientWidth_, clientHeight_, style, exStyle, static_cast<UINT>(pixelsPerInch_));
  // With borders of 8 on each side, a client width of 400 gives left -8 and right 408, so a window
  // 416 wide.
  return {r.right - r.left, r.bottom - r.top};
}

void TForm::SetFormStyle(TFormStyle style) {
  if (style == formStyle_) return;
  formStyle_ = style;
  if (HandleAllocated()) {
    // Topmost is a place in the window order, so an existing window is moved there by
    // SetWindowPos; without a window the stored style is enough, as FillCreateParams turns it into
    // WS_EX_TOPMOST.
    SetWindowPos(Handle(), style == TFormStyle::fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
}

void TForm::FillCreateParams(CreateParams& params) {
  TWinControl::FillCreateParams(params);
  // A top-level window: of the base's styles only the disabled state applies (a
  // form is shown by Show, after its placement, never at creation).
  params.style = (params.style & WS_DISABLED) | WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
  if (borderIcons_ & biSystemMenu) params.style |= WS_SYSMENU;
  if (borderIcons_ & biMinimize) params.style |= WS_MINIMIZEBOX;
  if (borderIcons_ & biMaximize) params.style |= WS_MAXIMIZEBOX;
  // Assigned, not added: the base's extended styles are dropped. WS_EX_CONTROLPARENT lets dialog
  // navigation with Tab reach controls nested in the form's children.
  params.exStyle = WS_EX_CONTROLPARENT;
  if (Application != nullptr && Application->MainFormOnTaskBar()) params.exStyle |= WS_EX_APPWINDOW;
  if (formStyle_ == TFormStyle::fsStayOnTop) params.exStyle |= WS_EX_TOPMOST;
  // Made at its size for the density it was designed at: where the window opens at
  // that density, it needs no resizing once it exists.
  const SIZE size = WindowSize(params.style, params.exStyle);
  params.bounds = core::RectFromBounds(Left(), Top(), size.cx, size.cy);
}

void TForm::HandleCreated() {
  // The executable's own icon, shared by the system: nothing to free.
  for (const auto& [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
    const int size = GetSystemMetrics(metric);
    if (HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, size, size, LR_SHARED)) {
      SendMessageW(Handle(), WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
  }
  // The density is known only now that the window stands on a monitor. Scaling comes before
  // ApplyClientSize, which would otherwise size the window for the old density.
  const int dpi = static_cast<int>(DpiForWindow(Handle()));
  if (dpi != pixelsPerInch_) ScaleForDpi(dpi, pixelsPerInch_);
  ApplyClientSize();
  TWinControl::HandleCreated();
}

// Changes the stored sizes and the controls but not the window's own size: HandleCreated follows
// with ApplyClientSize, WM_DPICHANGED with the system's rectangle. From 96 to 144, a client width
// of 400 becomes 600.
void TForm::ScaleForDpi(int newDpi, int oldDpi) {
  clientWidth_ = core::ScaleForDpi(clientWidth_, newDpi, oldDpi);
  clientHeight_ = core::ScaleForDpi(clientHeight_, newDpi, oldDpi);
  pixelsPerInch_ = newDpi;
  const core::Rect keep = bounds_;
  TWinControl::ScaleForDpi(newDpi, oldDpi);
  bounds_ = keep;  // the window's own rectangle follows the system's suggestion
}

void TForm::BoundsChanged() {
  if (HandleAllocated()) {
    // Carries bounds set by the program to the window. WM_MOVE goes the other way and writes
    // bounds_ directly, so a move by the user is not sent back to the window.
    SetWindowPos(Handle(), nullptr, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TForm::Notify(unsigned message) {
  if (message == CM_VISIBLECHANGED && HandleAllocated()) {
    ShowWindow(Handle(), Visible() ? SW_SHOW : SW_HIDE);
    return;
  }
  TWinControl::Notify(message);
}

void TForm::PlaceAtFirstShow() {
  // A form storage that restores a location sets poDesigned, which makes this return and leaves
  // the restored corner in place.
  if (position_ != TPosition::poScreenCenter || Screen == nullptr) return;
  RECT r{};
  GetWindowRect(Handle(), &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  // A window 800 wide on a screen 1920 wide gets its left edge at 560. The window's actual size is
  // used, after any scaling for density.
  SetWindowPos(Handle(), nullptr, (Screen->Width() - width) / 2, (Screen->Height() - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show() {
  HandleNeeded();
  if (!IsWindowVisible(Handle())) {
    const bool first = !placed_;
    // Must come before PlaceAtFirstShow: its handler may move the window and change position_,
    // which decides whether the form is centred.
    if (first && OnFirstPlacement) OnFirstPlacement(this);
    if (OnShow) OnShow(this);
    if (first) {
      placed_ = true;
      PlaceAtFirstShow();
    }
  }
  SetVisible(true);
  // Covers a form whose Visible was already true while its window was hidden. Visible is asked
  // again because a handler run meanwhile may have hidden the form.
  if (Visible()) ShowWindow(Handle(), SW_SHOW);
}

void TForm::PlaceHidden() {
  HandleNeeded();
  // Shares placed_ with Show, so a form placed here is not placed again at its first showing;
  // OnShow still waits for that showing.
  if (placed_) return;
  if (OnFirstPlacement) OnFirstPlacement(this);
  placed_ = true;
  PlaceAtFirstShow();
}

bool TForm::CloseQuery() {
  // A form without a handler may close.
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

bool TForm::QueryAsSessionEnds() {
  // Read by the close handlers through QueryingEndSession: the form storage then holds back its
  // error instead of showing a message box.
  queryingEndSession_ = true;
  // The destructor clears the flag even when a handler throws; left set, a later ordinary close
  // would pass for the end of a session.
  const struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{queryingEndSession_};
  return CloseQuery();
}

void TForm::UserChanged(TComponent& changed) { userChanges_.Notify(changed); }

core::Subscription TForm::SubscribeUserChanges(std::function<void(TComponent&)> listener) {
  // The form storage keeps the returned subscription and ends it before it is destroyed, so the
  // form does not call a listener that is gone.
  return userChanges_.Subscribe(std::move(listener));
}

void TForm::Close() {
  if (!CloseQuery()) return;
  // Closing the main form ends the program; another form is only hidden and keeps its window and
  // its place for the next Show.
  if (Application != nullptr && Application->MainForm() == this) {
    Application->Terminate();
  } else {
    Hide();
  }
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto answer = keyboardCues_.Answer(Handle(), message, wParam)) return *answer;
  switch (message) {
    case WM_CLOSE: Close(); return 0;
    case WM_QUERYENDSESSION: {
      // A refusing close query vetoes the end of the session; an accepting one runs
      // what a close runs first (the settings are saved) before the process ends.
      const bool closeApp = (lParam & ENDSESSION_CLOSEAPP) != 0;
      const core::EndingSteps steps = core::StepsFor(core::EndingMessage::QueryEndSession, closeApp, sessionQueried_);
      bool accepted = true;
      if (steps.closeQueryAsSessionEnds) accepted = QueryAsSessionEnds();
      // Remembered for WM_ENDSESSION, where StepsFor weighs whether a query was accepted before; a
      // refusal clears it.
      sessionQueried_ = accepted;
      return accepted ? TRUE : FALSE;
    }
    case WM_ENDSESSION: {
      const bool ending = wParam != FALSE;
      const bool closeApp = (lParam & ENDSESSION_CLOSEAPP) != 0;
      // The exchange clears the remembered query whether the session ends or goes on, so the next
      // one starts afresh.
      const core::EndingSteps steps =
          core::StepsFor(ending ? core::EndingMessage::EndSession : core::EndingMessage::EndSessionCancelled, closeApp,
                         std::exchange(sessionQueried_, false));
      // Its answer can no longer stop anything.
      if (steps.closeQueryAsSessionEnds) QueryAsSessionEnds();
      // After any close query above, as the form storage decides on a second save from the result
      // its query recorded; before Terminate, so that this save comes first.
      if (steps.tellSessionEnd && OnEndSession) OnEndSession(this, ending);
      if (steps.endProgram && Application != nullptr && Application->MainForm() == this) Application->Terminate();
      return 0;
    }
    // Sent when the user finishes dragging or sizing the frame, not for SetWindowPos, so restoring
    // a location does not count as a user's change.
    case WM_EXITSIZEMOVE: UserChanged(*this); break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam itself, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) == SC_MINIMIZE && Application != nullptr && Application->MainForm() == this) {
        Application->Minimize();
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      const int dpi = LOWORD(wParam);
      // The contents are scaled first, then the window takes the suggested rectangle, and Realign
      // lays the controls out in the final size.
      if (dpi != pixelsPerInch_) ScaleForDpi(dpi, pixelsPerInch_);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      Realign();
      return 0;
    }
    case WM_ACTIVATE:
      // On leaving, the focused child is noted, and an earlier note stays if the focus is
      // elsewhere. On return it gets the focus back, unless the high word says that the window is
      // minimised.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focused = GetFocus();
        if (focused != nullptr && IsChild(Handle(), focused)) lastFocused_ = focused;
      } else if (HIWORD(wParam) == 0 && CanTakeFocus(lastFocused_)) {
        ::SetFocus(lastFocused_);
        return 0;  // the default would give the focus to the form itself
      }
      break;
    case WM_SETTINGCHANGE:
      // Only top-level windows hear of it: everything inside is painted again when
      // a high-contrast theme comes or goes.
      if (RefreshHighContrast() || wParam == SPI_SETHIGHCONTRAST) {
        // Children and frames are named explicitly, since invalidating the form alone would not
        // repaint them.
        RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      }
      break;
    case WM_SYSCOLORCHANGE:
      RefreshHighContrast();
      RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      break;
    case WM_MOVE: {
      RECT r{};
      // Read from the window because the message carries the client area's corner, while bounds_
      // holds the outer rectangle.
      GetWindowRect(Handle(), &r);
      bounds_ = {r.left, r.top, r.right, r.bottom};
      break;
    }
    default: break;
  }
  // Cases left by break reach the base too; those that returned have answered in full.
  return TWinControl::WndProc(message, wParam, lParam);
}

}  // namespace dorvane::fw
