#pragma once
// Controls (windowless, painted by their parent) and windowed controls (a real
// Win32 window each). Sizes and positions are in the pixels of the density that
// the owning form currently has; definitions state them at 96 DPI.

#include <windows.h>

#include <string>
#include <vector>

#include "core/layout.h"
#include "framework/accessibility.h"
#include "framework/component.h"
#include "framework/graphics.h"
#include "framework/handles.h"

namespace dorvane::fw {

class TWinControl;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TCursor { crDefault, crHandPoint };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

// Notifications sent to a control after a real change of state.
inline constexpr unsigned CM_VISIBLECHANGED = 0xB00B;
inline constexpr unsigned CM_ENABLEDCHANGED = 0xB00C;

inline constexpr int kDesignPixelsPerInch = 96;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);
  void SetParentComponent(TComponent* parent) override;
  TComponent* ParentComponent() const override;

  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.Width(); }
  int Height() const { return bounds_.Height(); }
  const core::Rect& BoundsRect() const { return bounds_; }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool value);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool value);
  const std::wstring& Caption() const { return caption_; }
  void SetCaption(const std::wstring& caption);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor) { cursor_ = cursor; }

  TNotifyEvent OnClick;

  // Every repaint request of the control passes through here.
  virtual void Invalidate();
  virtual void Click();
  // CM_ENABLEDCHANGED, CM_VISIBLECHANGED.
  virtual void Notify(unsigned message);
  virtual bool IsWindowed() const { return false; }
  // Windowless controls paint themselves into their parent's DC, in the parent's
  // client coordinates, at BoundsRect().
  virtual void Paint(HDC) {}
  virtual void ScaleForDpi(int newDpi, int oldDpi);
  int CurrentPixelsPerInch() const;

  // Mouse input routed by the parent to windowless controls, in client coordinates
  // of the parent.
  virtual void MouseDown(int, int) {}
  virtual void MouseUp(int, int) {}

  // What assistive technology (a screen reader) is told about the control. A role
  // of 0 (the default for windowless controls) leaves it out of its parent's
  // accessible children; the others are ROLE_SYSTEM_* values.
  virtual long AccessibleRole() const { return 0; }
  virtual std::wstring AccessibleName() const { return Caption(); }
  // STATE_SYSTEM_* flags: unavailable, invisible, focusable, focused.
  virtual long AccessibleState() const;
  // The name of the default action; empty when there is none.
  virtual std::wstring AccessibleDefaultAction() const { return {}; }
  // Runs the default action. Requested through the accessible object, it runs
  // from the message loop, after the request has returned.
  virtual void DoAccessibleDefaultAction() {}

  // The user changed what the control holds (a click, a key, an accessibility
  // client's action), as no change made by code does: the form it is on hears of
  // it (TForm::ChangedByUser), so that a kept choice is saved at once.
  void ChangedByUser();
  // Passes a change of a control below on to the form.
  virtual void ChildChangedByUser(TComponent& changed);

 protected:
  virtual void BoundsChanged() {}
  virtual void TextChanged() { Invalidate(); }
  virtual void FontChanged() { Invalidate(); }
  virtual void ColorChanged() { Invalidate(); }
  void RequestParentRealign();

  core::Rect bounds_{0, 0, 0, 0};

 private:
  friend class TWinControl;
  // Takes the parent's font without counting as a font of the control's own.
  void AdoptFont(const TFont& font);
  bool adoptingFont_ = false;
  TWinControl* parent_ = nullptr;
  TAlign align_ = TAlign::alNone;
  bool visible_ = true;
  bool enabled_ = true;
  bool parentFont_ = true;
  bool parentColor_ = true;
  TFont font_;
  TColor color_ = clBtnFace;
  std::wstring caption_;
  TCursor cursor_ = TCursor::crDefault;
};

struct CreateParams {
  const wchar_t* className = nullptr;  // null: the framework's own window class
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  core::Rect bounds;  // where the window is made, in its parent's coordinates
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  bool IsWindowed() const override { return true; }
  HWND Handle();
  bool HandleAllocated() const { return static_cast<bool>(handle_); }
  void HandleNeeded() { Handle(); }

  // Children in the platform's order: windowless ones first, then windowed ones,
  // each group in insertion order.
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* GetControl(int index) const { return controls_[static_cast<std::size_t>(index)]; }

  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { tabOrder_ = order; }
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool value);

  virtual core::Rect ClientRect() const;
  void Realign();
  // Marks an area of the client for the next paint; while an ImmediatePaint of this
  // window lives, paints it at once instead. Nothing while the window does not show:
  // it is painted whole when it shows.
  void InvalidateArea(const core::Rect& area);
  void Invalidate() override;
  // For a windowless child whose looks change many times a second (the pointer's
  // position): a paint message costs the window system several requests more than
  // the painting itself (under Wine each one a round trip to its server), so the
  // areas invalidated within this scope are painted at once, through the window's
  // own DC, as WM_PAINT would paint them.
  class ImmediatePaint {
   public:
    explicit ImmediatePaint(TWinControl* window) noexcept : window_(window) {
      if (window_ != nullptr) ++window_->immediatePaints_;
    }
    ~ImmediatePaint() {
      if (window_ != nullptr) --window_->immediatePaints_;
    }
    ImmediatePaint(const ImmediatePaint&) = delete;
    ImmediatePaint& operator=(const ImmediatePaint&) = delete;

   private:
    TWinControl* window_;
  };
  void Notify(unsigned message) override;
  void ScaleForDpi(int newDpi, int oldDpi) override;
  void SetFocus();
  bool Focused() const;
  // Paints the control's client area, windowless children included, into `dc`
  // with the client's top-left at (0, 0): what WM_PAINT shows. Tests read pictures
  // through it.
  void PaintTo(HDC dc);

  // The control of this window, if the framework made the window.
  static TWinControl* FromHandle(HWND window);
  // The window is of our own class, not a system class such as EDIT.
  bool OwnWindowClass() const { return ownClass_; }

  long AccessibleRole() const override;
  long AccessibleState() const override;
  // The children that the window's accessible object shows: the windowless
  // controls with a role, then the visible windowed ones in tab order. A child's
  // id is its position in this list, from 1.
  virtual std::vector<TControl*> AccessibleChildren() const;
  // The name that the controls inside without one of their own take (the title of
  // a titled panel); empty for an ordinary container.
  virtual std::wstring AccessibleGroupName() const { return {}; }
  // Raises a WinEvent for the window's client object, or for its accessible child
  // of that id.
  void NotifyAccessibleEvent(DWORD event, LONG child = CHILDID_SELF) const;
  // Queues the default action of the control or of one of its children.
  void RequestAccessibleAction(TControl& element);

 protected:
  virtual void FillCreateParams(CreateParams& params);
  virtual void CreateWindowHandle();
  // Once the window exists: push the state kept so far into it.
  virtual void HandleCreated();
  // Makes the window again, in the same place among its siblings and with the
  // focus if it had it, for the styles that a system control reads only when it
  // is created. Nothing happens before the window exists.
  void RecreateWnd();
  // Runs before RecreateWnd destroys the window: keep what only the window holds.
  virtual void KeepWindowState() {}
  // Every message of a window of our own class, from WM_NCCREATE on (the control
  // knows its handle by then); for a system class, those after its creation.
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  // Fills the background with Color, then paints the windowless children.
  virtual void PaintWindow(HDC dc, const RECT& area);
  void PaintControls(HDC dc, const RECT& area);
  // The part of the client area that docked children share.
  virtual core::Rect AlignArea() const { return ClientRect(); }
  void BoundsChanged() override;
  void TextChanged() override;
  void FontChanged() override;
  void ColorChanged() override;
  void Loaded() override;
  void ApplyFont();
  // The brush and colours a child EDIT or LISTBOX paints with.
  virtual HBRUSH ControlColorBrush(HDC dc);
  // Whether the window answers WM_GETOBJECT with an object of ours: always for our
  // own class; for a system class, when there is a name to add to the system's.
  virtual bool ProvidesAccessibleObject() const;
  // A windowless child's caption changed.
  virtual void ChildTextChanged(TControl& child);
  // The group name of the nearest container that gives one.
  std::wstring NameFromGroup() const;

 private:
  friend class TControl;
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  // The control that a window of ours carries, unchecked: for its own procedure.
  static TWinControl* BoundControl(HWND window) noexcept;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  TControl* ControlAt(int x, int y) const;
  // The window exists and shows: it and every window it lies in are visible.
  bool Shows() const;
  // Paints `area` now through the window's DC (it shows); whether it did.
  bool PaintNow(const RECT& area);

  std::vector<TControl*> controls_;
  UniqueWindow handle_;
  WNDPROC defaultProc_ = nullptr;
  TControl* pressed_ = nullptr;
  UniqueBrush backgroundBrush_;
  COLORREF backgroundBrushColor_ = 0;
  bool ownClass_ = false;
  int tabOrder_ = -1;
  bool tabStop_ = false;
  bool aligning_ = false;
  int immediatePaints_ = 0;
  AccessibleLink accessible_;
};

// Registers a plain window class of the executable (no cursor, no background) under
// `name` with `procedure`, unless it is there already; whether it is there.
bool RegisterPlainWindowClass(const wchar_t* name, WNDPROC procedure);

}  // namespace dorvane::fw
