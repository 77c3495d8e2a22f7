#pragma once
// Actions and pop-up menus. A menu item bound to an action takes its caption from
// it and runs it when chosen. Items can be checked and greyed, and their captions
// can change: the system's menu is built anew from them at each opening.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/component.h"
#include "framework/handles.h"

namespace dorvane::fw {

class TActionList;

class TAction : public TComponent {
 public:
  explicit TAction(TComponent* owner) : TComponent(owner) {}
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  const std::wstring& Caption() const { return caption_; }
  void SetCaption(const std::wstring& caption) { caption_ = caption; }
  void Execute();
  TNotifyEvent OnExecute;

  void SetParentComponent(TComponent* parent) override;
  TComponent* ParentComponent() const override;

 private:
  std::wstring caption_;
  TActionList* list_ = nullptr;
};

class TActionList : public TComponent {
 public:
  explicit TActionList(TComponent* owner) : TComponent(owner) {}
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }
};

class TPopupMenu;

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  // The action's caption when bound to one; "-" makes a separator.
  std::wstring Caption() const;
  void SetCaption(const std::wstring& caption) { caption_ = caption; }
  TAction* Action() const { return action_; }
  void SetAction(TAction* action) { action_ = action; }
  bool Default() const { return default_; }
  void SetDefault(bool value) { default_ = value; }
  bool IsSeparator() const { return Caption() == L"-"; }
  bool Checked() const { return checked_; }
  void SetChecked(bool value) { checked_ = value; }
  // A greyed item shows but cannot be chosen.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  // Choosing the item turns its check mark over before OnClick runs, and tells the
  // form that owns it of the user's change (TForm::UserChanged).
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool value) { autoCheck_ = value; }
  TNotifyEvent OnClick;
  // What choosing the item does: its check turned over when AutoCheck says so, then
  // OnClick, then its action. A greyed item does nothing.
  void Click();

  void SetParentComponent(TComponent* parent) override;
  TComponent* ParentComponent() const override;

 private:
  std::wstring caption_;
  TAction* action_ = nullptr;
  bool default_ = false;
  bool checked_ = false;
  bool enabled_ = true;
  bool autoCheck_ = false;
  TPopupMenu* menu_ = nullptr;
};

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* owner) : TComponent(owner) {}
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  const std::vector<TMenuItem*>& Items() const { return items_; }
  // Runs before each opening: the place to bring the items' states up to date.
  TNotifyEvent OnPopup;
  // Shows the menu at a screen point for `owner` and runs the item chosen.
  void Popup(HWND owner, int x, int y);

 private:
  friend class TMenuItem;
  std::vector<TMenuItem*> items_;
};

// The system's pop-up menu for the items as they stand: captions, separators, the
// default item in bold, check marks and greyed items. An item's command id is its
// index + 1.
UniqueMenu BuildSystemMenu(const TPopupMenu& menu);

// What Popup uses to let the user choose: the index of the item chosen, or -1.
// Tests replace it; the menu otherwise runs its own modal loop.
extern std::function<int(const TPopupMenu& menu, HWND owner, int x, int y)> TrackMenu;

}  // namespace dorvane::fw
