#pragma once
// The notification-area icon. It shows the image of the list that IconIndex names
// (the application icon when the index names none), opens its menu on a click,
// reports double clicks, hides the application when the main window is minimised,
// and comes back when the shell restarts or lost it during a lock, a remote
// session or sleep. Refused shell requests are tried again
// from the message loop, and so are image changes while the main window shows.

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

#include "core/listeners.h"
#include "core/tray_retry.h"
#include "framework/component.h"
#include "framework/handles.h"
#include "framework/messages.h"

namespace dorvane::fw {

class TImageList;
class TPopupMenu;

// The shell's Shell_NotifyIconW; tests replace it to watch or refuse requests.
extern std::function<BOOL(DWORD message, NOTIFYICONDATAW& data)> ShellNotifyIcon;

class TJvTrayIcon : public TComponent {
 public:
  explicit TJvTrayIcon(TComponent* owner);
  ~TJvTrayIcon() override;
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  bool Active() const { return active_; }
  void SetActive(bool value);
  TImageList* Icons() const { return icons_; }
  void SetIcons(TImageList* icons) { icons_ = icons; }
  int IconIndex() const { return iconIndex_; }
  // While the main window is on screen, a new index changes the image from the
  // message loop, at once after the caller returns: the shell may take seconds to
  // answer, the window's own texts go first, and changes made in one turn of the
  // loop reach the shell once. While it is not (at start, or hidden in the
  // notification area), the image changes before this returns.
  void SetIconIndex(int index);
  // The tooltip, which also names the icon to a screen reader; the shell keeps 127
  // characters of it.
  const std::wstring& Hint() const { return hint_; }
  void SetHint(const std::wstring& hint);
  // Both at once, reaching the shell in one request, when either changed; as
  // SetIconIndex says when.
  void Change(int index, const std::wstring& hint);
  // The tooltip the shell was last given.
  const std::wstring& ShownHint() const { return shownHint_; }
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }
  TPopupMenu* DropDownMenu() const { return dropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* menu) { dropDownMenu_ = menu; }
  TNotifyEvent OnDblClick;

  // The image shown when the index names none: the application's icon.
  HICON ApplicationIcon() const { return ChosenIconFallback(); }
  // The icon the shell shows now, or null while it is not shown.
  HICON ShownIcon() const { return shown_ ? shownIcon_ : nullptr; }
  bool Shown() const { return shown_; }
  // The window the shell sends the icon's notifications to: the application's.
  HWND Handle() const { return window_; }
  // How long a refused request waits before the next try.
  void SetRetryInterval(UINT milliseconds) { retryInterval_ = milliseconds; }

  // Minimises and hides the main window, leaving only the icon.
  void HideApplication();

 protected:
  void Loaded() override;

 private:
  enum class Pending { None, Add, Modify, Remove };
  // The messages of the icon, taken at the application's window; false for the others,
  // and for the broadcasts it acts on but leaves to the window's other handlers.
  bool WndProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void Notify(UINT mouseMessage);
  HICON ChosenIcon() const;
  HICON ChosenIconFallback() const;
  NOTIFYICONDATAW Data(UINT flags) const;
  // One request to the shell; a refusal that may pass is tried again later.
  void Request(Pending what);
  bool TryRequest(Pending what);
  // One try, with the shell's reason when it refused.
  core::ShellAnswer Try(Pending what);
  void Retry();
  void ApplyIcon();
  void ModifyIfChanged();
  static bool MainFormOnScreen();
  void ShowMenu(TPopupMenu* menu, POINT at);

  bool active_ = false;
  TImageList* icons_ = nullptr;
  int iconIndex_ = 0;
  std::wstring hint_;
  std::wstring shownHint_;
  TPopupMenu* popupMenu_ = nullptr;
  TPopupMenu* dropDownMenu_ = nullptr;
  HWND window_ = nullptr;
  bool shown_ = false;
  HICON shownIcon_ = nullptr;
  bool applyPosted_ = false;
  Pending pending_ = Pending::None;
  core::TrayRequestRetry retry_;
  bool retrying_ = false;  // the request now tried was refused before
  UINT retryInterval_ = core::kTrayRetryIntervalMilliseconds;
  POINT clickAt_{};
  bool releaseEndsDoubleClick_ = false;
  mutable UniqueIcon applicationIcon_;
  core::Subscription messages_;
  core::Subscription minimize_;
};

}  // namespace dorvane::fw
