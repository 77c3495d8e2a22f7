#pragma once
// The ordinary controls: label, memo, list box, panel and bevel.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/controls.h"

namespace dorvane::fw {

// Windowless text, painted by its parent.
class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner);
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  void SetAlignment(TAlignment value);
  void SetLayout(TTextLayout value);
  // The colours painted while a high-contrast theme is on; clNone for the rule of
  // every label: system colours stay, any other background becomes the window
  // colour and any other text the window-text colour (a link's, the link colour).
  void SetHighContrastColors(TColor background, TColor text);

  void Paint(HDC dc) override;

  // A label that reacts to clicks is a link. It takes no focus: a screen reader
  // opens it through its default action, anyone else with the mouse.
  bool IsLink() const { return static_cast<bool>(OnClick); }
  long AccessibleRole() const override;
  long AccessibleState() const override;
  std::wstring AccessibleDefaultAction() const override;
  void DoAccessibleDefaultAction() override { Click(); }

 protected:
  void TextChanged() override;
  void FontChanged() override;
  void Loaded() override;

 private:
  void AdjustSize();

  bool autoSize_ = true;
  bool transparent_ = false;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TTextLayout layout_ = TTextLayout::tlTop;
  TColor highContrastBackground_ = clNone;
  TColor highContrastText_ = clNone;
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TBorderStyle { bsNone, bsSingle };

// A multi-line EDIT.
class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* owner);
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  std::wstring Text() const;
  void SetText(const std::wstring& text);
  void Clear() { SetText(L""); }
  std::vector<std::wstring> Lines() const;

  void SetLines(const std::vector<std::wstring>& lines);

  void SetScrollBars(TScrollStyle value) { scrollBars_ = value; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value) { wordWrap_ = value; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  void SetBorderStyle(TBorderStyle value) { borderStyle_ = value; }
  // The selection shows only while the memo has the focus, unless this is false.
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool value);

  // Named after the group that holds it; the rest comes from the system's object.
  long AccessibleRole() const override;
  std::wstring AccessibleName() const override { return NameFromGroup(); }

 protected:
  void FillCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  void KeepWindowState() override;
  void TextChanged() override {}
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::wstring pendingText_;  // the text until the window exists, or exists again
  // The selection of a window being made again; nothing for a new one.
  std::optional<std::pair<DWORD, DWORD>> keptSelection_;
  bool hideSelection_ = true;
  TScrollStyle scrollBars_ = TScrollStyle::ssNone;
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
  bool wordWrap_ = true;
  bool readOnly_ = false;
};

// An unsorted single-selection LISTBOX.
class TListBox : public TWinControl {
 public:
  explicit TListBox(TComponent* owner);
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  int Count() const;
  std::wstring Item(int index) const;
  void AddItem(const std::wstring& text);
  // Appends the lines, drops the first `dropFirst` ones and selects the last line,
  // with one repaint for the lot: each change of a visible list's scroll bar can
  // cost milliseconds.
  void AppendAndSelectLast(const std::vector<std::wstring>& lines, int dropFirst);
  void Clear();
  int ItemIndex() const;
  void SetItemIndex(int index);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);
  std::vector<std::wstring> Items() const;
  void SetItems(const std::vector<std::wstring>& items);
  void SetBorderStyle(TBorderStyle value) { borderStyle_ = value; }
  void ScaleForDpi(int newDpi, int oldDpi) override;

  // Named after the group that holds it; the rest comes from the system's object.
  long AccessibleRole() const override;
  std::wstring AccessibleName() const override { return NameFromGroup(); }

 protected:
  void FillCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  void FontChanged() override;

 private:
  HWND Window() const;
  std::vector<std::wstring> pendingItems_;  // the items until the window exists
  int itemHeight_ = 13;
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
};

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TCustomPanel : public TWinControl {
 public:
  explicit TCustomPanel(TComponent* owner);
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  void SetBevelOuter(TBevelCut value);
  void SetBevelInner(TBevelCut value);
  void SetBevelWidth(int value);
  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool value);
  void SetName(const std::wstring& name) override;
  // The caption names the panel only when it is shown.
  std::wstring AccessibleName() const override { return showCaption_ ? Caption() : std::wstring(); }

  TNotifyEvent OnResize;

 protected:
  // Runs after every change of size.
  virtual void Resize();
  void FillCreateParams(CreateParams& params) override;
  void BoundsChanged() override;
  void PaintWindow(HDC dc, const RECT& area) override;
  core::Rect AlignArea() const override;
  void TextChanged() override { Invalidate(); }

 private:
  TBevelCut bevelOuter_ = TBevelCut::bvRaised;
  TBevelCut bevelInner_ = TBevelCut::bvNone;
  int bevelWidth_ = 1;
  bool showCaption_ = true;
  int lastWidth_ = -1;
  int lastHeight_ = -1;
};

class TPanel : public TCustomPanel {
 public:
  using TCustomPanel::TCustomPanel;
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum class TBevelStyle { bsLowered, bsRaised };

class TBevel : public TControl {
 public:
  explicit TBevel(TComponent* owner);
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  void SetShape(TBevelShape shape);
  void SetStyle(TBevelStyle style);
  void Paint(HDC dc) override;

 private:
  TBevelShape shape_ = TBevelShape::bsBox;
  TBevelStyle style_ = TBevelStyle::bsLowered;
};

}  // namespace dorvane::fw
