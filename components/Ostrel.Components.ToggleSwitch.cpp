/*
 * Keeps one caption and two thumb colours on top of the framework's switch, whose state stays the
 * only record of on or off. The properties IsOn, Checked and OuiNon all read and write that state.
 * A colour setter only stores its value and calls Invalidate, which picks the colour for the
 * current state.
 */
#include "components/Ostrel.Components.ToggleSwitch.h"

#include "framework/properties.h"

namespace dorvane::components {
namespace {

using fw::As;

using Switch = TOstrel_ToggleSwitch;

const fw::PropertyInfo kProperties[] = {
    fw::BooleanProperty<Switch, &Switch::IsOn, &Switch::SetIsOn>("IsOn"),
    fw::TextProperty<Switch, &Switch::SetOuiNon>("OuiNon"),
    fw::BooleanProperty<Switch, &Switch::Checked, &Switch::SetChecked>("Checked"),
    fw::TextProperty<Switch, &Switch::SetCaption>("Caption"),
    fw::ColorProperty<Switch, &Switch::SetThumbOffColor>("ThumbOffColor"),
    fw::ColorProperty<Switch, &Switch::SetThumbOnColor>("ThumbOnColor"),
};

fw::TComponent* Create(fw::TComponent* owner) { return new TOstrel_ToggleSwitch(owner); }

}  // namespace

const fw::ClassInfo TOstrel_ToggleSwitch::kClassInfo{"TOstrel_ToggleSwitch", &fw::TCustomToggleSwitch::kClassInfo,
                                                     &Create, kProperties};

// The colours are initialised before the body runs, since an Invalidate reached from there reads
// them.
TOstrel_ToggleSwitch::TOstrel_ToggleSwitch(fw::TComponent* owner)
    : fw::TCustomToggleSwitch(owner), FThumbOffColor(fw::clWindowText), FThumbOnColor(fw::clWindowText) {
  SetState(fw::TToggleSwitchState::tssOff);
  SetAutoSize(false);
}

// The name change is announced after FCaption is stored, so that AccessibleName already gives the
// new text. An empty caption leaves both state captions as they were.
void TOstrel_ToggleSwitch::SetCaption(const std::wstring& value) {
  const bool renamed = value != FCaption;
  FCaption = value;
  if (renamed) NotifyAccessibleEvent(EVENT_OBJECT_NAMECHANGE);
  if (value.empty()) return;
  StateCaptions().SetCaptionOff(value);
  StateCaptions().SetCaptionOn(value);
}

std::wstring TOstrel_ToggleSwitch::AccessibleName() const {
  return FCaption.empty() ? fw::TCustomToggleSwitch::AccessibleName() : FCaption;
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
    // A repaint request made inside this call skips the block and goes straight to the base class.
    SetThumbColor(IsOn() ? FThumbOnColor : FThumbOffColor);
    updatingThumb_ = false;
  }
  fw::TCustomToggleSwitch::Invalidate();
}

}  // namespace dorvane::components
