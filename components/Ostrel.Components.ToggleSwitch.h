#pragma once
// The labelled on/off switch: one caption for both states, a thumb colour per
// state, and the state seen as a boolean (IsOn, Checked) or a letter (OuiNon).

#include <string>

#include "framework/toggle_switch.h"

namespace dorvane::components {

class TOstrel_ToggleSwitch : public fw::TCustomToggleSwitch {
 public:
  explicit TOstrel_ToggleSwitch(fw::TComponent* owner);
  static const fw::ClassInfo kClassInfo;
  const fw::ClassInfo& ClassType() const override { return kClassInfo; }

  bool IsOn() const { return State() == fw::TToggleSwitchState::tssOn; }
  void SetIsOn(bool value) { SetState(value ? fw::TToggleSwitchState::tssOn : fw::TToggleSwitchState::tssOff); }
  bool Checked() const { return IsOn(); }
  void SetChecked(bool value) { SetIsOn(value); }
  // "O" when on, "N" when off; only the exact text "O" switches on.
  std::wstring OuiNon() const { return IsOn() ? L"O" : L"N"; }
  void SetOuiNon(const std::wstring& value) { SetIsOn(value == L"O"); }

  // Separate from the window text: a non-empty caption becomes both state captions.
  const std::wstring& Caption() const { return FCaption; }
  void SetCaption(const std::wstring& value);

  fw::TColor ThumbOffColor() const { return FThumbOffColor; }
  void SetThumbOffColor(fw::TColor value);
  fw::TColor ThumbOnColor() const { return FThumbOnColor; }
  void SetThumbOnColor(fw::TColor value);

  // Brings the painted thumb colour to the current state's before repainting.
  void Invalidate() override;

  // The caption names the option; without one, the window text does.
  std::wstring AccessibleName() const override;

 private:
  std::wstring FCaption;
  fw::TColor FThumbOffColor;
  fw::TColor FThumbOnColor;
  bool updatingThumb_ = false;
};

}  // namespace dorvane::components
