#pragma once
// The on/off switch base: a track with a sliding thumb and the caption of the
// current state beside it. Every change of state, from the user or from code,
// repaints and then raises OnClick once.

#include <string>

#include "core/switch_geometry.h"
#include "framework/controls.h"

namespace dorvane::fw {

enum class TToggleSwitchState { tssOff, tssOn };

class TCustomToggleSwitch;

class TToggleSwitchStateCaptions {
 public:
  explicit TToggleSwitchStateCaptions(TCustomToggleSwitch& owner) : owner_(owner) {}
  const std::wstring& CaptionOn() const { return on_; }
  const std::wstring& CaptionOff() const { return off_; }
  // An empty text restores the default.
  void SetCaptionOn(const std::wstring& text);
  void SetCaptionOff(const std::wstring& text);

 private:
  TCustomToggleSwitch& owner_;
  std::wstring on_ = L"On";
  std::wstring off_ = L"Off";
};

class TCustomToggleSwitch : public TWinControl {
 public:
  explicit TCustomToggleSwitch(TComponent* owner);
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  TToggleSwitchState State() const { return state_; }
  void SetState(TToggleSwitchState state);
  void Toggle();
  // The user's toggle (the mouse, Space, an accessibility client): a toggle that
  // the form hears of as the user's change.
  void ToggleByUser();

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool RightToLeft() const { return rightToLeft_; }
  void SetRightToLeft(bool value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  TColor DisabledColor() const { return disabledColor_; }
  void SetDisabledColor(TColor value);
  TColor FrameColor() const { return frameColor_; }
  void SetFrameColor(TColor value);
  TColor ThumbColor() const { return thumbColor_; }
  void SetThumbColor(TColor value);
  bool ShowStateCaption() const { return showStateCaption_; }
  void SetShowStateCaption(bool value);
  TToggleSwitchStateCaptions& StateCaptions() { return captions_; }
  const TToggleSwitchStateCaptions& StateCaptions() const { return captions_; }
  int SwitchWidth() const { return switchWidth_; }
  void SetSwitchWidth(int value);
  int SwitchHeight() const { return switchHeight_; }
  void SetSwitchHeight(int value);
  int ThumbWidth() const { return thumbWidth_; }
  void SetThumbWidth(int value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);

  void ScaleForDpi(int newDpi, int oldDpi) override;
  // Refits the size to the track and the longer caption, when AutoSize is on.
  void AdjustSize();

  // A check button to assistive technology, checked while on. Its name is the
  // window text: the state captions say on or off, not what is switched.
  long AccessibleRole() const override;
  long AccessibleState() const override;
  std::wstring AccessibleDefaultAction() const override;
  void DoAccessibleDefaultAction() override;

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintWindow(HDC dc, const RECT& area) override;
  void FontChanged() override;
  void Loaded() override;

 private:
  bool TrackOnRight() const;
  // Where the track, the thumb and the caption go now.
  core::SwitchParts Parts() const;

  TToggleSwitchState state_ = TToggleSwitchState::tssOff;
  TAlignment alignment_ = TAlignment::taRightJustify;
  bool rightToLeft_ = false;
  bool autoSize_ = true;
  TColor disabledColor_ = clBtnShadow;
  TColor frameColor_ = clWindowText;
  TColor thumbColor_ = clWindowText;
  bool showStateCaption_ = true;
  TToggleSwitchStateCaptions captions_{*this};
  int switchWidth_ = 50;
  int switchHeight_ = 20;
  int thumbWidth_ = 15;
  bool readOnly_ = false;
  bool mousePressed_ = false;
  bool spacePressed_ = false;
};

}  // namespace dorvane::fw
