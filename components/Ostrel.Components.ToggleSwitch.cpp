#include "components/Ostrel.Components.ToggleSwitch.h"

#include "framework/properties.h"

namespace dorvane::components {
namespace {

using fw::As;

const fw::PropertyInfo kProperties[] = {
    {"IsOn", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<TOstrel_ToggleSwitch>(c).SetIsOn(fw::AsBoolean(v)); }},
    {"OuiNon", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<TOstrel_ToggleSwitch>(c).SetOuiNon(fw::AsText(v)); }},
    {"Checked", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<TOstrel_ToggleSwitch>(c).SetChecked(fw::AsBoolean(v)); }},
    {"Caption", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<TOstrel_ToggleSwitch>(c).SetCaption(fw::AsText(v)); }},
    {"ThumbOffColor", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<TOstrel_ToggleSwitch>(c).SetThumbOffColor(fw::ColorFromValue(v)); }},
    {"ThumbOnColor", [](fw::TComponent& c, const core::Value& v, fw::EventBinder&) { As<TOstrel_ToggleSwitch>(c).SetThumbOnColor(fw::ColorFromValue(v)); }},
};

fw::TComponent* Create(fw::TComponent* owner) { return new TOstrel_ToggleSwitch(owner); }

}  // namespace

const fw::ClassInfo TOstrel_ToggleSwitch::kClassInfo{"TOstrel_ToggleSwitch", &fw::TCustomToggleSwitch::kClassInfo,
                                                     &Create, kProperties};

TOstrel_ToggleSwitch::TOstrel_ToggleSwitch(fw::TComponent* owner)
    : fw::TCustomToggleSwitch(owner), FThumbOffColor(fw::clWindowText), FThumbOnColor(fw::clWindowText) {
  SetState(fw::TToggleSwitchState::tssOff);
  SetAutoSize(false);
}

void TOstrel_ToggleSwitch::SetCaption(const std::wstring& value) {
  FCaption = value;
  if (value.empty()) return;
  StateCaptions().SetCaptionOff(value);
  StateCaptions().SetCaptionOn(value);
}

void TOstrel_ToggleSwitch::SetThumbOffColor(fw::TColor value) {
  if (value == FThumbOffColor) return;
  FThumbOffColor = value;
  Invalidate();
}

void TOstrel_ToggleSwitch::SetThumbOnColor(fw::TColor value) {
  if (value == FThumbOnColor) return;
  FThumbOnColor = value;
  Invalidate();
}

void TOstrel_ToggleSwitch::Invalidate() {
  // The thumb-colour setter asks for a repaint itself; answering that request
  // with another colour update would never end when the colour is clNone, which
  // the setter stores as clWindowText.
  if (!updatingThumb_) {
    updatingThumb_ = true;
    SetThumbColor(IsOn() ? FThumbOnColor : FThumbOffColor);
    updatingThumb_ = false;
  }
  fw::TCustomToggleSwitch::Invalidate();
}

}  // namespace dorvane::components
