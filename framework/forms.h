#pragma once
// Top-level windows and data modules, both built from a window definition.

#include <functional>
#include <string>

#include "framework/application.h"
#include "framework/controls.h"
#include "framework/keyboard_cues.h"

namespace dorvane::fw {

enum class TPosition { poDesigned, poScreenCenter };
enum class TFormStyle { fsNormal, fsStayOnTop };
enum BorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

using TCloseQueryEvent = std::function<void(TComponent* sender, bool& canClose)>;
// `ending`: whether the session ends (WM_ENDSESSION's wParam).
using TEndSessionEvent = std::function<void(TComponent* sender, bool ending)>;

class TForm : public TWinControl, public AfterConstructionHook {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  void SetClientSize(int width, int height);
  unsigned BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(unsigned icons) { borderIcons_ = icons; }
  TPosition Position() const { return position_; }
  // Changes how the window will be placed at its first showing; never re-creates it.
  void SetPosition(TPosition position) { position_ = position; }
  TFormStyle FormStyle() const { return formStyle_; }
  // Moves an existing window into or out of the top-most band only: it is neither
  // moved, resized, activated nor re-created.
  void SetFormStyle(TFormStyle style);
  // The density of the monitor the window is on.
  int PixelsPerInch() const { return pixelsPerInch_; }

  void Show();
  // Places a hidden window as its first showing would (OnFirstPlacement, then the
  // Position) and leaves it hidden, for a start straight into the minimised state;
  // its first Show then finds it placed. Nothing once the window has been placed.
  void PlaceHidden();
  void Hide() { SetVisible(false); }
  // The ordinary close: asks OnCloseQuery, and for the main form ends the program.
  void Close();
  // Whether the window may close now: OnCloseQuery's answer.
  bool CloseQuery();
  // Set while the close query runs because Windows asks whether the session may
  // end (WM_QUERYENDSESSION), or says it ends without having asked: the process
  // may be ended soon after, and nothing that waits for the user may be shown.
  bool QueryingEndSession() const { return queryingEndSession_; }

  // The user changed something the form keeps: a control's state (ChangedByUser
  // of a control on it), a menu item's, or the window's place at the end of a
  // move or resize. Changes made by code, and moves by other programs, never come
  // here. The form storage saves on it.
  void UserChanged(TComponent& changed);
  [[nodiscard]] core::Subscription SubscribeUserChanges(std::function<void(TComponent& changed)> listener);
  void ChildChangedByUser(TComponent& changed) override { UserChanged(changed); }

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  // Once, before the window is first placed: at its first showing (before OnShow)
  // or at PlaceHidden. What decides the window's place and state is settled here
  // (the form storage restores them).
  TNotifyEvent OnFirstPlacement;
  // The window is about to be shown (at every showing of a hidden window), before
  // it is placed (the first time) and made visible.
  TNotifyEvent OnShow;
  TCloseQueryEvent OnCloseQuery;
  // Windows tells whether the session ends after all, once every program answered
  // its query. When it ends, Windows may end the process as soon as this returns.
  TEndSessionEvent OnEndSession;

  void AfterConstruction() override;
  core::Rect ClientRect() const override;
  void ScaleForDpi(int newDpi, int oldDpi) override;

 protected:
  // Loads the definition resource of the same name as the class and binds handlers
  // through `binder`.
  void LoadDefinition(const wchar_t* resourceName, EventBinder& binder);
  void Loaded() override;
  void BeforeDestruction() override;
  void FillCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void BoundsChanged() override;
  void Notify(unsigned message) override;
  // The system's own object of a top-level window serves it well.
  bool ProvidesAccessibleObject() const override { return false; }

 private:
  void ApplyClientSize();
  // The outer size of a window of these styles around the client size, at the form's density.
  SIZE WindowSize(DWORD style, DWORD exStyle) const;
  void PlaceAtFirstShow();
  bool CanTakeFocus(HWND control);

  int clientWidth_ = 0;
  int clientHeight_ = 0;
  unsigned borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  TPosition position_ = TPosition::poDesigned;
  TFormStyle formStyle_ = TFormStyle::fsNormal;
  int pixelsPerInch_ = kDesignPixelsPerInch;
  // The close query as Windows' end of a session asks it: the save, its error held back.
  bool QueryAsSessionEnds();

  bool placed_ = false;
  bool queryingEndSession_ = false;
  // A query of the end of the session was accepted, and no WM_ENDSESSION came yet.
  bool sessionQueried_ = false;
  core::Listeners<void(TComponent&)> userChanges_;
  // The control that had the focus when the form last lost the activation; it gets
  // the focus back when the form is activated again (after a restore, or a switch
  // to another program and back) instead of the form itself.
  HWND lastFocused_ = nullptr;
  KeyboardCues keyboardCues_;
};

class TDataModule : public TComponent, public AfterConstructionHook {
 public:
  explicit TDataModule(TComponent* owner) : TComponent(owner) {}
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  void AfterConstruction() override {
    if (OnCreate) OnCreate(this);
  }

 protected:
  void LoadDefinition(const wchar_t* resourceName, EventBinder& binder);
  void BeforeDestruction() override {
    if (OnDestroy) OnDestroy(this);
  }
};

}  // namespace dorvane::fw
