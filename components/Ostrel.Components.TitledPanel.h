#pragma once
// A panel with a coloured title strip along its top and an optional close glyph.
// The title follows the component's name until it is given a text of its own.

#include "framework/stdctrls.h"

namespace dorvane::components {

class TOstrel_TitledPanel : public fw::TPanel {
 public:
  explicit TOstrel_TitledPanel(fw::TComponent* owner);
  static const fw::ClassInfo kClassInfo;
  const fw::ClassInfo& ClassType() const override { return kClassInfo; }

  fw::TLabel* LabelTitle() const { return FLabelTitle; }
  // Replaces only the label that the title properties act on.
  void SetLabelTitle(fw::TLabel* label) { FLabelTitle = label; }
  fw::TLabel* LabelCloseButton() const { return FLabelCloseButton; }

  bool ShowCloseButton() const { return FShowCloseButton; }
  void SetShowCloseButton(bool value);
  bool HideOnCloseButtonClick() const { return FHideOnCloseButtonClick; }
  void SetHideOnCloseButtonClick(bool value) { FHideOnCloseButtonClick = value; }
  fw::TColor CloseButtonColor() const { return FCloseButtonColor; }
  void SetCloseButtonColor(fw::TColor value);
  const std::wstring& Title() const { return FLabelTitle->Caption(); }
  void SetTitle(const std::wstring& value) { FLabelTitle->SetCaption(value); }
  fw::TFont& TitleFont() { return FLabelTitle->Font(); }
  void SetTitleFont(const fw::TFont& font) { FLabelTitle->Font().Assign(font); }
  int TitleHeight() const { return FLabelTitle->Height(); }
  void SetTitleHeight(int value) { FLabelTitle->SetHeight(value); }
  fw::TColor TitleColor() const { return FLabelTitle->Color(); }
  void SetTitleColor(fw::TColor value) { FLabelTitle->SetColor(value); }
  bool TitleVisible() const { return FLabelTitle->Visible(); }
  void SetTitleVisible(bool value) { FLabelTitle->SetVisible(value); }
  bool ChildEnabledControl() const { return FChildEnabledControl; }
  void SetChildEnabledControl(bool value);

  fw::TNotifyEvent OnCloseButtonClick;
  fw::TNotifyEvent OnVisibleChange;

  void SetName(const std::wstring& name) override;
  void Notify(unsigned message) override;

  // A named group to assistive technology: the title names the panel and every
  // control inside without a name of its own. The title and the close glyph are
  // not children of their own.
  long AccessibleRole() const override;
  std::wstring AccessibleName() const override { return Title(); }
  std::wstring AccessibleGroupName() const override { return Title(); }
  std::vector<fw::TControl*> AccessibleChildren() const override;
  // Gives every control below `container`, depth first, this panel's Enabled.
  void EnableChildControls(fw::TWinControl& container);
  void UpdateCloseButton();

 protected:
  void Resize() override;
  void ChildTextChanged(fw::TControl& child) override;
  fw::TLabel* FLabelTitle = nullptr;

 private:
  void LabelCloseButtonClick(fw::TComponent* sender);

  bool FChildEnabledControl = false;
  fw::TLabel* FLabelCloseButton = nullptr;
  bool FHideOnCloseButtonClick = false;
  bool FShowCloseButton = false;
  fw::TColor FCloseButtonColor = fw::clWindowText;
};

}  // namespace dorvane::components
