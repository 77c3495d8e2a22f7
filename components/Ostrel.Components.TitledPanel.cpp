/*
 * Builds a panel from two labels, a title strip aligned to the top and a close glyph at the right,
 * and describes it to the framework through a property table. The title's text, font, colour,
 * height and visibility live in the title label itself, so their accessors need that label to
 * exist. Changes to the close glyph's settings and to the panel's size all end in
 * UpdateCloseButton. Notify passes a change of the enabled state on to the title, and to the
 * controls inside when ChildEnabledControl is set.
 */
#include "components/Ostrel.Components.TitledPanel.h"

#include <oleacc.h>

#include <algorithm>

#include "framework/properties.h"

namespace dorvane::components {
namespace {

using fw::As;
using Panel = TOstrel_TitledPanel;

constexpr fw::TColor kDefaultTitleColor = 7389296;  // $0070C070

fw::TFont& TitleFontOf(Panel& panel) { return panel.TitleFont(); }
using TitleFont = fw::FontProperties<Panel, &TitleFontOf>;

const fw::PropertyInfo kProperties[] = {
    fw::BooleanProperty<Panel, &Panel::ShowCloseButton, &Panel::SetShowCloseButton>("ShowCloseButton"),
    fw::BooleanProperty<Panel, &Panel::HideOnCloseButtonClick, &Panel::SetHideOnCloseButtonClick>(
        "HideOnCloseButtonClick"),
    fw::ColorProperty<Panel, &Panel::SetCloseButtonColor>("CloseButtonColor"),
    fw::TextProperty<Panel, &Panel::SetTitle>("Title"),
    TitleFont::Charset("TitleFont.Charset"),
    TitleFont::Color("TitleFont.Color"),
    TitleFont::Height("TitleFont.Height"),
    TitleFont::Name("TitleFont.Name"),
    TitleFont::Style("TitleFont.Style"),
    fw::IntegerProperty<Panel, &Panel::SetTitleHeight>("TitleHeight"),
    fw::ColorProperty<Panel, &Panel::SetTitleColor>("TitleColor"),
    fw::BooleanProperty<Panel, &Panel::TitleVisible, &Panel::SetTitleVisible>("TitleVisible"),
    fw::BooleanProperty<Panel, &Panel::ChildEnabledControl, &Panel::SetChildEnabledControl>("ChildEnabledControl"),
    fw::EventProperty<Panel, &Panel::OnCloseButtonClick>("OnCloseButtonClick"),
    fw::EventProperty<Panel, &Panel::OnVisibleChange>("OnVisibleChange"),
};

fw::TComponent* Create(fw::TComponent* owner) { return new TOstrel_TitledPanel(owner); }

}  // namespace

const fw::ClassInfo TOstrel_TitledPanel::kClassInfo{"TOstrel_TitledPanel", &fw::TPanel::kClassInfo, &Create,
                                                    kProperties};

TOstrel_TitledPanel::TOstrel_TitledPanel(fw::TComponent* owner) : fw::TPanel(owner) {
  SetShowCaption(false);
  FShowCloseButton = false;
  FHideOnCloseButtonClick = false;
  FCloseButtonColor = fw::clWindowText;
  SetHeight(70);

  FLabelTitle = new fw::TLabel(this);
  FLabelTitle->SetParent(this);
  FLabelTitle->SetAlign(fw::TAlign::alTop);
  FLabelTitle->SetAutoSize(false);
  FLabelTitle->SetHeight(21);
  FLabelTitle->SetTransparent(false);
  FLabelTitle->SetAlignment(fw::TAlignment::taCenter);
  FLabelTitle->SetLayout(fw::TTextLayout::tlCenter);

  // These act on the title label, so they must come after its creation.
  SetTitleColor(kDefaultTitleColor);
  TitleFont().SetStyle(fw::fsBold);
  TitleFont().SetColor(fw::clWindow);
  // In high contrast the strip keeps standing out: window colour on window text.
  FLabelTitle->SetHighContrastColors(fw::clWindowText, fw::clWindow);

  FLabelCloseButton = new fw::TLabel(this);
  FLabelCloseButton->SetParent(this);
  FLabelCloseButton->Font().SetStyle(FLabelCloseButton->Font().Style() | fw::fsBold);
  FLabelCloseButton->Font().SetSize(14);
  // In Wingdings the letter x draws a symbol, so the font and the caption belong together.
  FLabelCloseButton->Font().SetName(L"Wingdings");
  FLabelCloseButton->SetCaption(L"x");
  FLabelCloseButton->OnClick = [this](fw::TComponent* sender) { LabelCloseButtonClick(sender); };

  UpdateCloseButton();
}

void TOstrel_TitledPanel::SetShowCloseButton(bool value) {
  if (value == FShowCloseButton) return;
  FShowCloseButton = value;
  UpdateCloseButton();
}

void TOstrel_TitledPanel::SetCloseButtonColor(fw::TColor value) {
  if (value == FCloseButtonColor) return;
  FCloseButtonColor = value;
  UpdateCloseButton();
}

// Switching this on applies the panel's state at once; switching it off leaves the controls inside
// as they are.
void TOstrel_TitledPanel::SetChildEnabledControl(bool value) {
  if (value == FChildEnabledControl) return;
  FChildEnabledControl = value;
  if (value) EnableChildControls(*this);
}

// Brings position, colour and visibility in line with the fields, and can be called repeatedly.
// The left edge comes from the label's width at the time of the call: a panel 200 wide and a label
// 16 wide give 181.
void TOstrel_TitledPanel::UpdateCloseButton() {
  FLabelCloseButton->SetTop(0);
  FLabelCloseButton->SetLeft(Width() - FLabelCloseButton->Width() - 3);
  FLabelCloseButton->Font().SetColor(FCloseButtonColor);
  if (FShowCloseButton) {
    FLabelCloseButton->SetVisible(true);
    FLabelCloseButton->SetCaption(L"x");
  } else {
    FLabelCloseButton->SetVisible(false);
    FLabelCloseButton->SetCaption(L"");
  }
}

// The handler receives the panel, not the label, as sender. It runs before the flag is read, so it
// can still decide whether the panel hides.
void TOstrel_TitledPanel::LabelCloseButtonClick(fw::TComponent*) {
  if (OnCloseButtonClick) OnCloseButtonClick(this);
  if (FHideOnCloseButtonClick) SetVisible(false);
}

void TOstrel_TitledPanel::Resize() {
  // The constructor sizes the panel before its labels exist.
  if (FLabelCloseButton != nullptr) UpdateCloseButton();
  fw::TPanel::Resize();
}

// The title must be compared with the old name, before the base class replaces it. With name and
// title both "Panel1", renaming to "Panel2" changes both; a title "Options" stays.
void TOstrel_TitledPanel::SetName(const std::wstring& name) {
  const std::wstring& title = FLabelTitle->Caption();
  if (title.empty() || title == Name()) FLabelTitle->SetCaption(name);
  fw::TPanel::SetName(name);
}

void TOstrel_TitledPanel::Notify(unsigned message) {
  fw::TPanel::Notify(message);
  if (message == fw::CM_ENABLEDCHANGED) {
    FLabelTitle->SetEnabled(Enabled());
    if (FChildEnabledControl) EnableChildControls(*this);
  } else if (message == fw::CM_VISIBLECHANGED) {
    if (OnVisibleChange) OnVisibleChange(this);
  }
}

long TOstrel_TitledPanel::AccessibleRole() const { return ROLE_SYSTEM_GROUPING; }

std::vector<fw::TControl*> TOstrel_TitledPanel::AccessibleChildren() const {
  std::vector<fw::TControl*> children = fw::TPanel::AccessibleChildren();
  std::erase_if(children, [this](const fw::TControl* c) { return c == FLabelTitle || c == FLabelCloseButton; });
  return children;
}

// The title is the panel's accessible name, so a change of its text is announced as a new name of
// the panel.
void TOstrel_TitledPanel::ChildTextChanged(fw::TControl& child) {
  if (&child == FLabelTitle) {
    NotifyAccessibleEvent(EVENT_OBJECT_NAMECHANGE);
    return;
  }
  fw::TPanel::ChildTextChanged(child);
}

// Takes the state from this panel, not from `container`, at every depth. A control's own setting
// is overwritten: one that was disabled by itself becomes enabled when the panel is.
void TOstrel_TitledPanel::EnableChildControls(fw::TWinControl& container) {
  const int count = container.ControlCount();
  for (int i = 0; i < count; ++i) {
    fw::TControl* child = container.GetControl(i);
    child->SetEnabled(Enabled());
    // Only windowed controls can hold others, which is also what makes the cast valid.
    if (child->IsWindowed()) EnableChildControls(static_cast<fw::TWinControl&>(*child));
  }
}

}  // namespace dorvane::components
