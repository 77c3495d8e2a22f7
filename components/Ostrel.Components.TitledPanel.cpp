#include "components/Ostrel.Components.TitledPanel.h"

#include "framework/properties.h"

namespace dorvane::components {
namespace {

using fw::As;
using Panel = TOstrel_TitledPanel;

constexpr fw::TColor kDefaultTitleColor = 7389296;  // $0070C070

const fw::PropertyInfo kProperties[] = {
    {"ShowCloseButton", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<Panel>(c).SetShowCloseButton(fw::AsBoolean(v)); }},
    {"HideOnCloseButtonClick", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<Panel>(c).SetHideOnCloseButtonClick(fw::AsBoolean(v)); }},
    {"CloseButtonColor", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<Panel>(c).SetCloseButtonColor(fw::ColorFromValue(v)); }},
    {"Title", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<Panel>(c).SetTitle(fw::AsText(v)); }},
    {"TitleFont.Charset", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<Panel>(c).TitleFont().SetCharsetName(fw::AsIdentifier(v)); }},
    {"TitleFont.Color", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<Panel>(c).TitleFont().SetColor(fw::ColorFromValue(v)); }},
    {"TitleFont.Height", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<Panel>(c).TitleFont().SetHeight(fw::Int(v)); }},
    {"TitleFont.Name", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<Panel>(c).TitleFont().SetName(fw::AsText(v)); }},
    {"TitleFont.Style", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<Panel>(c).TitleFont().SetStyle(fw::FontStyleFromSet(fw::AsSet(v))); }},
    {"TitleHeight", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<Panel>(c).SetTitleHeight(fw::Int(v)); }},
    {"TitleColor", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<Panel>(c).SetTitleColor(fw::ColorFromValue(v)); }},
    {"TitleVisible", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<Panel>(c).SetTitleVisible(fw::AsBoolean(v)); }},
    {"ChildEnabledControl", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<Panel>(c).SetChildEnabledControl(fw::AsBoolean(v)); }},
    {"OnCloseButtonClick", [](fw::TComponent& c, const core::Value& v, fw::EventBinder& b) { As<Panel>(c).OnCloseButtonClick = b.FindNotifyHandler(fw::AsIdentifier(v)); }},
    {"OnVisibleChange", [](fw::TComponent& c, const core::Value& v, fw::EventBinder& b) { As<Panel>(c).OnVisibleChange = b.FindNotifyHandler(fw::AsIdentifier(v)); }},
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

  SetTitleColor(kDefaultTitleColor);
  TitleFont().SetStyle(fw::fsBold);
  TitleFont().SetColor(fw::clWindow);

  FLabelCloseButton = new fw::TLabel(this);
  FLabelCloseButton->SetParent(this);
  FLabelCloseButton->Font().SetStyle(FLabelCloseButton->Font().Style() | fw::fsBold);
  FLabelCloseButton->Font().SetSize(14);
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

void TOstrel_TitledPanel::SetChildEnabledControl(bool value) {
  if (value == FChildEnabledControl) return;
  FChildEnabledControl = value;
  if (value) EnableChildControls(*this);
}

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

void TOstrel_TitledPanel::LabelCloseButtonClick(fw::TComponent*) {
  if (OnCloseButtonClick) OnCloseButtonClick(this);
  if (FHideOnCloseButtonClick) SetVisible(false);
}

void TOstrel_TitledPanel::Resize() {
  // The constructor sizes the panel before its labels exist.
  if (FLabelCloseButton != nullptr) UpdateCloseButton();
  fw::TPanel::Resize();
}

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

void TOstrel_TitledPanel::EnableChildControls(fw::TWinControl& container) {
  const int count = container.ControlCount();
  for (int i = 0; i < count; ++i) {
    fw::TControl* child = container.GetControl(i);
    child->SetEnabled(Enabled());
    if (child->IsWindowed()) EnableChildControls(static_cast<fw::TWinControl&>(*child));
  }
}

}  // namespace dorvane::components
