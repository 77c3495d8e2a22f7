#pragma once
// Actions and pop-up menus. A menu item bound to an action takes its caption from
// it and runs it when chosen.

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
  void Click();

  void SetParentComponent(TComponent* parent) override;
  TComponent* ParentComponent() const override;

 private:
  std::wstring caption_;
  TAction* action_ = nullptr;
  bool default_ = false;
  TPopupMenu* menu_ = nullptr;
};

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* owner) : TComponent(owner) {}
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  const std::vector<TMenuItem*>& Items() const { return items_; }
  // Shows the menu at a screen point for `owner` and runs the item chosen.
  void Popup(HWND owner, int x, int y);

 private:
  friend class TMenuItem;
  std::vector<TMenuItem*> items_;
};

// What Popup uses to let the user choose: the index of the item chosen, or -1.
// Tests replace it; the menu otherwise runs its own modal loop.
extern std::function<int(const TPopupMenu& menu, HWND owner, int x, int y)> TrackMenu;

}  // namespace dorvane::fw
