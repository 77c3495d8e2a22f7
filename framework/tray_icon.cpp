#include "framework/tray_icon.h"

#include <shellapi.h>

#include <iterator>
#include <stdexcept>
#include <utility>

#include "core/tracking.h"
#include "core/tray_retry.h"
#include "framework/application.h"
#include "framework/forms.h"
#include "framework/image_list.h"
#include "framework/menus.h"
#include "framework/properties.h"
#include "framework/system.h"

namespace dorvane::fw {
namespace {

UINT TaskbarCreated() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

template <typename T>
TComponent* Reference(EventBinder& binder, const core::Value& v) {
  auto* found = dynamic_cast<T*>(binder.FindComponentReference(AsIdentifier(v)));
  if (found == nullptr) throw std::invalid_argument("no component " + AsIdentifier(v) + " of the right class");
  return found;
}

template <typename T, void (TJvTrayIcon::*Set)(T*)>
constexpr PropertyInfo ReferenceProperty(std::string_view name) {
  return {name, [](TComponent& c, const core::Value& v, EventBinder& binder) {
            (As<TJvTrayIcon>(c).*Set)(static_cast<T*>(Reference<T>(binder, v)));
          }};
}

const PropertyInfo kProperties[] = {
    BooleanProperty<TJvTrayIcon, &TJvTrayIcon::Active, &TJvTrayIcon::SetActive>("Active"),
    ReferenceProperty<TPopupMenu, &TJvTrayIcon::SetDropDownMenu>("DropDownMenu"),
    TextProperty<TJvTrayIcon, &TJvTrayIcon::SetHint>("Hint"),
    IntegerProperty<TJvTrayIcon, &TJvTrayIcon::SetIconIndex>("IconIndex"),
    ReferenceProperty<TImageList, &TJvTrayIcon::SetIcons>("Icons"),
    ReferenceProperty<TPopupMenu, &TJvTrayIcon::SetPopupMenu>("PopupMenu"),
    EventProperty<TJvTrayIcon, &TJvTrayIcon::OnDblClick>("OnDblClick"),
};

TComponent* Create(TComponent* owner) { return new TJvTrayIcon(owner); }

}  // namespace

std::function<BOOL(DWORD, NOTIFYICONDATAW&)> ShellNotifyIcon = [](DWORD message, NOTIFYICONDATAW& data) {
  return Shell_NotifyIconW(message, &data);
};

const ClassInfo TJvTrayIcon::kClassInfo{"TJvTrayIcon", &TComponent::kClassInfo, &Create, kProperties};

TJvTrayIcon::TJvTrayIcon(TComponent* owner) : TComponent(owner) {
  // The application's hidden top-level window carries the icon's messages: one
  // window fewer to make at start-up, and broadcasts such as TaskbarCreated reach
  // it (they never reach a message-only window).
  if (Application == nullptr || Application->Handle() == nullptr) {
    throw std::runtime_error("Cannot create the tray icon before the application's window");
  }
  window_ = Application->Handle();
  // Run as administrator, the program would otherwise never hear Explorer's
  // TaskbarCreated, sent from a lower integrity level, and lose the icon for good
  // at Explorer's first restart.
  if (TaskbarCreated() != 0) AllowMessageFromLowerLevels(window_, TaskbarCreated());
  messages_ = Application->SubscribeMessages([this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return WndProc(message, wParam, lParam, result);
  });
}

TJvTrayIcon::~TJvTrayIcon() {
  // First: the shell's answer to the removal below may bring messages to the
  // application's window, which must no longer reach this half-destroyed icon.
  messages_.Unsubscribe();
  minimize_.Unsubscribe();
  KillTimer(window_, kTrayIconClickTimer);
  KillTimer(window_, kTrayIconRetryTimer);
  if (shown_) {
    NOTIFYICONDATAW data = Data(0);
    ShellNotifyIcon(NIM_DELETE, data);
  }
}

void TJvTrayIcon::Loaded() {
  if (Application != nullptr) minimize_ = Application->SubscribeMinimize([this] { HideApplication(); });
  if (active_) Request(Pending::Add);
}

void TJvTrayIcon::SetActive(bool value) {
  if (value == active_) return;
  active_ = value;
  if (IsLoading()) return;
  Request(value ? Pending::Add : Pending::Remove);
}

void TJvTrayIcon::SetIconIndex(int index) { Change(index, hint_); }

void TJvTrayIcon::SetHint(const std::wstring& hint) { Change(iconIndex_, hint); }

void TJvTrayIcon::Change(int index, const std::wstring& hint) {
  if (index == iconIndex_ && hint == hint_) return;
  iconIndex_ = index;
  hint_ = hint;
  if (IsLoading() || !shown_) return;
  if (!MainFormOnScreen()) {
    // The icon is all the user sees of the program, and no text of the window waits
    // behind the shell's answer: the image changes at once. So it does at start,
    // where the first monitor must show before the window first appears.
    ModifyIfChanged();
    return;
  }
  if (applyPosted_) return;
  applyPosted_ = PostMessageW(window_, kTrayIconApplyMessage, 0, 0) != FALSE;
}

bool TJvTrayIcon::MainFormOnScreen() {
  TForm* form = Application != nullptr ? Application->MainForm() : nullptr;
  return form != nullptr && form->HandleAllocated() && IsWindowVisible(form->Handle());
}

void TJvTrayIcon::ModifyIfChanged() {
  // Monitors past the ninth share one image: only the tooltip tells them apart.
  if (shown_ && (ChosenIcon() != shownIcon_ || hint_ != shownHint_)) Request(Pending::Modify);
}

HICON TJvTrayIcon::ChosenIcon() const {
  if (icons_ != nullptr) {
    if (HICON icon = icons_->Icon(iconIndex_)) return icon;
  }
  return ChosenIconFallback();
}

HICON TJvTrayIcon::ChosenIconFallback() const {
  if (!applicationIcon_) {
    // The application's icon at the size of the list's images, kept for the run.
    const int width = icons_ != nullptr ? icons_->Width() : GetSystemMetrics(SM_CXICON);
    const int height = icons_ != nullptr ? icons_->Height() : GetSystemMetrics(SM_CYICON);
    applicationIcon_.reset(
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, width, height, 0)));
  }
  return applicationIcon_.get();
}

NOTIFYICONDATAW TJvTrayIcon::Data(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = 1;
  data.uFlags = flags;
  data.uCallbackMessage = kTrayIconCallbackMessage;
  if (flags & NIF_ICON) data.hIcon = ChosenIcon();
  if (flags & NIF_TIP) hint_.copy(data.szTip, std::size(data.szTip) - 1);
  return data;
}

bool TJvTrayIcon::TryRequest(Pending what) {
  switch (what) {
    case Pending::Add: {
      NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
      // A refused add may have been carried out after all, and an icon whose
      // removal was refused is still there: a change tells.
      const bool mayBeThere = retrying_ || shown_;
      shown_ = (mayBeThere && ShellNotifyIcon(NIM_MODIFY, data)) || ShellNotifyIcon(NIM_ADD, data);
      if (!shown_) return false;
      shownIcon_ = data.hIcon;
      shownHint_ = hint_;
      // Whichever request put it there: the shell sends the menu's notifications
      // (WM_CONTEXTMENU, NIN_KEYSELECT) only to an icon of this version.
      NOTIFYICONDATAW version = Data(0);
      version.uVersion = NOTIFYICON_VERSION;
      ShellNotifyIcon(NIM_SETVERSION, version);
      return true;
    }
    case Pending::Modify: {
      NOTIFYICONDATAW data = Data(NIF_ICON | NIF_TIP);
      if (!ShellNotifyIcon(NIM_MODIFY, data)) return false;
      shownIcon_ = data.hIcon;
      shownHint_ = hint_;
      return true;
    }
    case Pending::Remove: {
      NOTIFYICONDATAW data = Data(0);
      // For a removal, an icon that can no longer be changed is as good as gone.
      NOTIFYICONDATAW probe = Data(NIF_ICON);
      if (ShellNotifyIcon(NIM_DELETE, data) || !ShellNotifyIcon(NIM_MODIFY, probe)) {
        shown_ = false;
        return true;
      }
      return false;
    }
    case Pending::None: return true;
  }
  return true;
}

core::ShellAnswer TJvTrayIcon::Try(Pending what) {
  SetLastError(0);
  const bool done = TryRequest(what);
  return core::ClassifyShellAnswer(done, GetLastError());
}

void TJvTrayIcon::Request(Pending what) {
  KillTimer(window_, kTrayIconRetryTimer);
  pending_ = Pending::None;
  retrying_ = false;
  if (!retry_.FirstAnswer(Try(what))) return;
  pending_ = what;
  SetTimer(window_, kTrayIconRetryTimer, retryInterval_, nullptr);
}

void TJvTrayIcon::Retry() {
  bool again = false;
  if (pending_ != Pending::None && retry_.Waiting()) {
    retrying_ = true;
    again = retry_.RetryAnswer(Try(pending_));
  }
  if (!again) {
    KillTimer(window_, kTrayIconRetryTimer);
    pending_ = Pending::None;
    retry_.GiveUp();
  }
}

void TJvTrayIcon::ApplyIcon() {
  applyPosted_ = false;
  ModifyIfChanged();
}

void TJvTrayIcon::HideApplication() {
  TForm* form = Application != nullptr ? Application->MainForm() : nullptr;
  if (form == nullptr || !form->HandleAllocated()) return;
  if (IsWindowVisible(form->Handle()) && !IsIconic(form->Handle())) ShowWindow(form->Handle(), SW_MINIMIZE);
  form->Hide();
}

void TJvTrayIcon::ShowMenu(TPopupMenu* menu, POINT at) {
  if (menu == nullptr) return;
  // Without the foreground, the menu would stay open after a click elsewhere.
  SetForegroundWindow(window_);
  menu->Popup(window_, at.x, at.y);
  PostMessageW(window_, WM_NULL, 0, 0);
}

void TJvTrayIcon::Notify(UINT mouseMessage) {
  switch (mouseMessage) {
    case WM_LBUTTONUP:
      // The release that ends a double click is no click of its own.
      if (std::exchange(releaseEndsDoubleClick_, false)) break;
      // Held back: a second click within the double-click time makes it a double click.
      GetCursorPos(&clickAt_);
      SetTimer(window_, kTrayIconClickTimer, GetDoubleClickTime(), nullptr);
      break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      KillTimer(window_, kTrayIconClickTimer);
      releaseEndsDoubleClick_ = mouseMessage == WM_LBUTTONDBLCLK;
      if (OnDblClick) OnDblClick(this);
      break;
    case WM_CONTEXTMENU:
    case NIN_KEYSELECT: {
      POINT at{};
      GetCursorPos(&at);
      ShowMenu(popupMenu_, at);
      break;
    }
    default: break;
  }
}

bool TJvTrayIcon::WndProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  if (message == kTrayIconCallbackMessage) {
    Notify(LOWORD(lParam));
    return true;
  }
  if (message == kTrayIconApplyMessage) {
    ApplyIcon();
    return true;
  }
  if (message == WM_TIMER && wParam == kTrayIconClickTimer) {
    KillTimer(window_, kTrayIconClickTimer);
    ShowMenu(dropDownMenu_, clickAt_);
    return true;
  }
  if (message == WM_TIMER && wParam == kTrayIconRetryTimer) {
    Retry();
    return true;
  }
  // The broadcasts below reach every top-level window: the icon acts on them and
  // leaves them to the window's other handlers and to its default handling.
  if (message == TaskbarCreated() && TaskbarCreated() != 0) {
    // The shell forgot every icon; ours comes back with its current image.
    shown_ = false;
    if (active_) Request(Pending::Add);
  } else if ((message == WM_WTSSESSION_CHANGE && core::SessionChangeChecksTrayIcon(static_cast<unsigned>(wParam))) ||
             (message == WM_POWERBROADCAST && (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND))) {
    // Back from a lock, a remote connection or sleep: a shell that lost the icon
    // meanwhile does not always say so. A change tells whether it is still there;
    // only a refused change adds it again.
    if (active_) Request(Pending::Add);
  }
  // The end of a session asks the shell nothing: Explorer may be ending too, and a
  // call into it could hold the answer Windows waits for. The icon stays until the
  // process ends; an installer's close removes it as any close does.
  return false;
}

}  // namespace dorvane::fw
