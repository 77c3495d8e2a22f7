#include "framework/forms.h"

#include <stdexcept>

#include "framework/loader.h"
#include "framework/properties.h"
#include "framework/screen.h"

namespace dorvane::fw {
namespace {

TPosition PositionFromName(const std::string& name) {
  if (name == "poDesigned") return TPosition::poDesigned;
  if (name == "poScreenCenter") return TPosition::poScreenCenter;
  throw std::invalid_argument("unknown position " + name);
}

TFormStyle FormStyleFromName(const std::string& name) {
  if (name == "fsNormal") return TFormStyle::fsNormal;
  if (name == "fsStayOnTop") return TFormStyle::fsStayOnTop;
  throw std::invalid_argument("unknown form style " + name);
}

unsigned BorderIconsFromSet(const std::vector<std::string>& names) {
  unsigned icons = 0;
  for (const std::string& name : names) {
    if (name == "biSystemMenu") {
      icons |= biSystemMenu;
    } else if (name == "biMinimize") {
      icons |= biMinimize;
    } else if (name == "biMaximize") {
      icons |= biMaximize;
    } else {
      throw std::invalid_argument("unknown border icon " + name);
    }
  }
  return icons;
}

// Per-monitor awareness needs functions that Windows 7 lacks; they are looked up
// once and skipped where absent.
UINT DpiForWindow(HWND window) {
  using Fn = UINT(WINAPI*)(HWND);
  static const auto fn = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  const UINT dpi = fn != nullptr ? fn(window) : 0;
  return dpi != 0 ? dpi : static_cast<UINT>(Screen != nullptr ? Screen->PixelsPerInch() : kDesignPixelsPerInch);
}

RECT WindowRectForClient(int width, int height, DWORD style, DWORD exStyle, UINT dpi) {
  using Fn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  RECT r{0, 0, width, height};
  if (fn != nullptr) {
    fn(&r, style, FALSE, exStyle, dpi);
  } else {
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
  }
  return r;
}

const PropertyInfo kFormProperties[] = {
    {"ClientWidth", [](TComponent& c, const core::Value& v, EventBinder&) {
       auto& f = As<TForm>(c);
       f.SetClientSize(Int(v), f.ClientHeight());
     }},
    {"ClientHeight", [](TComponent& c, const core::Value& v, EventBinder&) {
       auto& f = As<TForm>(c);
       f.SetClientSize(f.ClientWidth(), Int(v));
     }},
    {"BorderIcons", [](TComponent& c, const core::Value& v, EventBinder&) { As<TForm>(c).SetBorderIcons(BorderIconsFromSet(AsSet(v))); }},
    {"Position", [](TComponent& c, const core::Value& v, EventBinder&) { As<TForm>(c).SetPosition(PositionFromName(AsIdentifier(v))); }},
    {"FormStyle", [](TComponent& c, const core::Value& v, EventBinder&) { As<TForm>(c).SetFormStyle(FormStyleFromName(AsIdentifier(v))); }},
    {"OnCreate", [](TComponent& c, const core::Value& v, EventBinder& b) { As<TForm>(c).OnCreate = b.FindNotifyHandler(AsIdentifier(v)); }},
    {"OnDestroy", [](TComponent& c, const core::Value& v, EventBinder& b) { As<TForm>(c).OnDestroy = b.FindNotifyHandler(AsIdentifier(v)); }},
    {"OnShow", [](TComponent& c, const core::Value& v, EventBinder& b) { As<TForm>(c).OnShow = b.FindNotifyHandler(AsIdentifier(v)); }},
};

const PropertyInfo kDataModuleProperties[] = {
    {"OnCreate", [](TComponent& c, const core::Value& v, EventBinder& b) { As<TDataModule>(c).OnCreate = b.FindNotifyHandler(AsIdentifier(v)); }},
    {"OnDestroy", [](TComponent& c, const core::Value& v, EventBinder& b) { As<TDataModule>(c).OnDestroy = b.FindNotifyHandler(AsIdentifier(v)); }},
};

}  // namespace

const ClassInfo TForm::kClassInfo{"TForm", &TWinControl::kClassInfo, nullptr, kFormProperties};
const ClassInfo TDataModule::kClassInfo{"TDataModule", &TComponent::kClassInfo, nullptr, kDataModuleProperties};

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  SetVisible(false);
  SetColor(clBtnFace);
}

TForm::~TForm() = default;

void TForm::LoadDefinition(const wchar_t* resourceName, EventBinder& binder) {
  ReadComponentTree(*this, core::ParseDefinition(DefinitionResource(resourceName)), binder);
}

void TDataModule::LoadDefinition(const wchar_t* resourceName, EventBinder& binder) {
  ReadComponentTree(*this, core::ParseDefinition(DefinitionResource(resourceName)), binder);
}

void TForm::Loaded() {
  TWinControl::Loaded();
  HandleNeeded();
}

void TForm::AfterConstruction() {
  if (OnCreate) OnCreate(this);
}

void TForm::BeforeDestruction() {
  if (OnDestroy) OnDestroy(this);
}

void TForm::SetClientSize(int width, int height) {
  clientWidth_ = width;
  clientHeight_ = height;
  ApplyClientSize();
}

core::Rect TForm::ClientRect() const {
  if (HandleAllocated()) return TWinControl::ClientRect();
  return {0, 0, clientWidth_, clientHeight_};
}

void TForm::ApplyClientSize() {
  if (!HandleAllocated()) return;
  HWND window = const_cast<TForm*>(this)->Handle();
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  const RECT r = WindowRectForClient(clientWidth_, clientHeight_, style, exStyle, static_cast<UINT>(pixelsPerInch_));
  SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetFormStyle(TFormStyle style) {
  if (style == formStyle_) return;
  formStyle_ = style;
  if (HandleAllocated()) {
    SetWindowPos(Handle(), style == TFormStyle::fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
}

void TForm::FillCreateParams(CreateParams& params) {
  TWinControl::FillCreateParams(params);
  params.style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
  if (borderIcons_ & biSystemMenu) params.style |= WS_SYSMENU;
  if (borderIcons_ & biMinimize) params.style |= WS_MINIMIZEBOX;
  if (borderIcons_ & biMaximize) params.style |= WS_MAXIMIZEBOX;
  params.exStyle = WS_EX_CONTROLPARENT;
  if (Application != nullptr && Application->MainFormOnTaskBar()) params.exStyle |= WS_EX_APPWINDOW;
  if (formStyle_ == TFormStyle::fsStayOnTop) params.exStyle |= WS_EX_TOPMOST;
}

void TForm::HandleCreated() {
  const int dpi = static_cast<int>(DpiForWindow(Handle()));
  if (dpi != pixelsPerInch_) ScaleForDpi(dpi, pixelsPerInch_);
  ApplyClientSize();
  TWinControl::HandleCreated();
}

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
  if (position_ != TPosition::poScreenCenter || Screen == nullptr) return;
  RECT r{};
  GetWindowRect(Handle(), &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  SetWindowPos(Handle(), nullptr, (Screen->Width() - width) / 2, (Screen->Height() - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show() {
  HandleNeeded();
  if (!shown_) {
    shown_ = true;
    if (OnShow) OnShow(this);
    PlaceAtFirstShow();
  }
  SetVisible(true);
  if (Visible()) ShowWindow(Handle(), SW_SHOW);
}

void TForm::Close() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) return;
  if (Application != nullptr && Application->MainForm() == this) {
    Application->Terminate();
  } else {
    Hide();
  }
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_DPICHANGED: {
      const int dpi = LOWORD(wParam);
      if (dpi != pixelsPerInch_) ScaleForDpi(dpi, pixelsPerInch_);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      Realign();
      return 0;
    }
    case WM_MOVE: {
      RECT r{};
      GetWindowRect(Handle(), &r);
      bounds_ = {r.left, r.top, r.right, r.bottom};
      break;
    }
    default:
      break;
  }
  return TWinControl::WndProc(message, wParam, lParam);
}

}  // namespace dorvane::fw
