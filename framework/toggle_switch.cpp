/*
 * Keeps an on/off state and derives all of the control's looks from it at paint time, through
 * Parts and PaintWindow. The mouse, Space and the accessibility action meet in ToggleByUser, which
 * passes through Toggle to SetState, where a real change repaints, notifies and clicks. Read-only
 * holds back only those user paths: SetState and Toggle do not look at it. Setters that touch the
 * size call AdjustSize, which does nothing while the form loads, so Loaded fits the control once
 * all properties are in.
 */
#include "framework/toggle_switch.h"

#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>
#include <stdexcept>

#include "core/switch_geometry.h"
#include "framework/keyboard_cues.h"
#include "framework/paint.h"
#include "framework/properties.h"

namespace dorvane::fw {
namespace {

constexpr EnumName<TToggleSwitchState> kStateNames[] = {{"tssOff", TToggleSwitchState::tssOff},
                                                        {"tssOn", TToggleSwitchState::tssOn}};
constexpr EnumName<bool> kReadingOrderNames[] = {{"bdLeftToRight", false}, {"bdRightToLeft", true}};

using Switch = TCustomToggleSwitch;

// The captions live in a sub-object, so their dotted property names need free functions that reach
// it through the switch.
void SetCaptionOn(Switch& s, const std::wstring& text) { s.StateCaptions().SetCaptionOn(text); }
void SetCaptionOff(Switch& s, const std::wstring& text) { s.StateCaptions().SetCaptionOff(text); }

const PropertyInfo kToggleSwitchProperties[] = {
    EnumProperty<Switch, &Switch::SetAlignment, kAlignmentNames>("Alignment"),
    BooleanProperty<Switch, &Switch::AutoSize, &Switch::SetAutoSize>("AutoSize"),
    EnumProperty<Switch, &Switch::SetRightToLeft, kReadingOrderNames>("BiDiMode"),
    ColorProperty<Switch, &Switch::SetDisabledColor>("DisabledColor"),
    ColorProperty<Switch, &Switch::SetFrameColor>("FrameColor"),
    BooleanProperty<Switch, &Switch::ReadOnly, &Switch::SetReadOnly>("ReadOnly"),
    BooleanProperty<Switch, &Switch::ShowStateCaption, &Switch::SetShowStateCaption>("ShowStateCaption"),
    EnumProperty<Switch, &Switch::SetState, kStateNames>("State"),
    TextProperty<Switch, &SetCaptionOn>("StateCaptions.CaptionOn"),
    TextProperty<Switch, &SetCaptionOff>("StateCaptions.CaptionOff"),
    IntegerProperty<Switch, &Switch::SetSwitchHeight>("SwitchHeight"),
    IntegerProperty<Switch, &Switch::SetSwitchWidth>("SwitchWidth"),
    IntegerProperty<Switch, &Switch::SetThumbWidth>("ThumbWidth"),
};

}  // namespace

const ClassInfo TCustomToggleSwitch::kClassInfo{"TCustomToggleSwitch", &TWinControl::kClassInfo, nullptr,
                                                kToggleSwitchProperties};

// The default is stored in place of an empty text, so measuring and painting need no special case.
// The repaint is asked for separately because the size may stay the same, for instance when the
// other caption is the longer one.
void TToggleSwitchStateCaptions::SetCaptionOn(const std::wstring& text) {
  on_ = text.empty() ? L"On" : text;
  owner_.AdjustSize();
  owner_.Invalidate();
}

void TToggleSwitchStateCaptions::SetCaptionOff(const std::wstring& text) {
  off_ = text.empty() ? L"Off" : text;
  owner_.AdjustSize();
  owner_.Invalidate();
}

TCustomToggleSwitch::TCustomToggleSwitch(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 80, 50);
  SetColor(clWindow);
  SetTabStop(true);
}

// An equal state ends here, so a click handler that sets the current state again does not loop.
// The new state is stored before the notification and the click, so whoever they reach reads the
// new value.
void TCustomToggleSwitch::SetState(TToggleSwitchState state) {
  if (state == state_) return;
  state_ = state;
  Invalidate();
  NotifyAccessibleEvent(EVENT_OBJECT_STATECHANGE);
  Click();
}

void TCustomToggleSwitch::Toggle() {
  SetState(state_ == TToggleSwitchState::tssOff ? TToggleSwitchState::tssOn : TToggleSwitchState::tssOff);
}

// The click handler runs inside Toggle, so it comes before ChangedByUser. Read-only is not tested
// here; the callers below test it first.
void TCustomToggleSwitch::ToggleByUser() {
  Toggle();
  ChangedByUser();
}

// Nothing is repainted because PaintWindow does not depend on this flag; only the accessible state
// changes.
void TCustomToggleSwitch::SetReadOnly(bool value) {
  if (value == readOnly_) return;
  readOnly_ = value;
  NotifyAccessibleEvent(EVENT_OBJECT_STATECHANGE);
}

long TCustomToggleSwitch::AccessibleRole() const { return ROLE_SYSTEM_CHECKBUTTON; }

long TCustomToggleSwitch::AccessibleState() const {
  long state = TWinControl::AccessibleState();
  if (state_ == TToggleSwitchState::tssOn) state |= STATE_SYSTEM_CHECKED;
  if (readOnly_) state |= STATE_SYSTEM_READONLY;
  return state;
}

// Names what the action would do next, not the current state. The text is empty under the same
// condition that makes DoAccessibleDefaultAction do nothing.
std::wstring TCustomToggleSwitch::AccessibleDefaultAction() const {
  if (!Enabled() || readOnly_) return {};
  return state_ == TToggleSwitchState::tssOn ? L"D\u00E9cocher" : L"Cocher";
}

void TCustomToggleSwitch::DoAccessibleDefaultAction() {
  if (Enabled() && !readOnly_) ToggleByUser();
}

void TCustomToggleSwitch::SetAlignment(TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  Invalidate();
}

void TCustomToggleSwitch::SetRightToLeft(bool value) {
  if (value == rightToLeft_) return;
  rightToLeft_ = value;
  Invalidate();
}

// Turning it off keeps the current size, since AdjustSize then returns at once.
void TCustomToggleSwitch::SetAutoSize(bool value) {
  if (value == autoSize_) return;
  autoSize_ = value;
  AdjustSize();
}

void TCustomToggleSwitch::SetDisabledColor(TColor value) {
  if (value == disabledColor_) return;
  disabledColor_ = value;
  Invalidate();
}

void TCustomToggleSwitch::SetFrameColor(TColor value) {
  if (value == frameColor_) return;
  frameColor_ = value;
  Invalidate();
}

// clNone is stored as clWindowText, so painting never has to deal with it.
void TCustomToggleSwitch::SetThumbColor(TColor value) {
  if (value == thumbColor_) return;
  thumbColor_ = value == clNone ? clWindowText : value;
  Invalidate();
}

void TCustomToggleSwitch::SetShowStateCaption(bool value) {
  if (value == showStateCaption_) return;
  showStateCaption_ = value;
  AdjustSize();
  Invalidate();
}

void TCustomToggleSwitch::SetSwitchWidth(int value) {
  if (value == switchWidth_) return;
  switchWidth_ = value;
  AdjustSize();
  Invalidate();
}

void TCustomToggleSwitch::SetSwitchHeight(int value) {
  if (value == switchHeight_) return;
  switchHeight_ = value;
  AdjustSize();
  Invalidate();
}

// No refit here: AdjustSize does not use the thumb's width.
void TCustomToggleSwitch::SetThumbWidth(int value) {
  if (value == thumbWidth_) return;
  thumbWidth_ = value;
  Invalidate();
}

// The fields are set directly, since the setters would refit at each step with only some sizes
// scaled. The base class comes last, so any refit it sets off finds them all scaled.
void TCustomToggleSwitch::ScaleForDpi(int newDpi, int oldDpi) {
  switchWidth_ = core::ScaleForDpi(switchWidth_, newDpi, oldDpi);
  switchHeight_ = core::ScaleForDpi(switchHeight_, newDpi, oldDpi);
  thumbWidth_ = core::ScaleForDpi(thumbWidth_, newDpi, oldDpi);
  TWinControl::ScaleForDpi(newDpi, oldDpi);
}

void TCustomToggleSwitch::FontChanged() {
  TWinControl::FontChanged();
  AdjustSize();
  Invalidate();
}

void TCustomToggleSwitch::Loaded() {
  TWinControl::Loaded();
  AdjustSize();
}

void TCustomToggleSwitch::AdjustSize() {
  if (!autoSize_ || IsLoading()) return;
  int width = switchWidth_;
  int height = switchHeight_;
  if (showStateCaption_) {
    HDC dc = MeasuringDc();
    SelectedObject font(dc, Font().Handle());
    int textWidth = 0;
    // Both captions are measured, so toggling never changes the width. With the 50 by 20 track and
    // captions 18 and 22 pixels wide and 24 high, the control becomes 50 + gap + 22 wide and 24
    // high.
    for (const std::wstring* text : {&captions_.CaptionOn(), &captions_.CaptionOff()}) {
      SIZE size{};
      GetTextExtentPoint32W(dc, text->c_str(), static_cast<int>(text->size()), &size);
      textWidth = std::max(textWidth, static_cast<int>(size.cx));
      height = std::max(height, static_cast<int>(size.cy));
    }
    width += core::SwitchCaptionGap(CurrentPixelsPerInch()) + textWidth;
  }
  SetBounds(Left(), Top(), width, height);
}

// Left-justified gives true in left-to-right reading and false in right-to-left; right-justified
// gives the opposite.
bool TCustomToggleSwitch::TrackOnRight() const {
  // Left-justified text puts the track at the right end; right-to-left reading
  // swaps the sides.
  return (alignment_ == TAlignment::taLeftJustify) != rightToLeft_;
}

// The control's real size is passed beside the track's, because without AutoSize the two are
// independent. In right-to-left reading a switch that is on has its thumb at the left: true !=
// true is false.
core::SwitchParts TCustomToggleSwitch::Parts() const {
  core::SwitchShape shape;
  shape.width = Width();
  shape.height = Height();
  shape.switchWidth = switchWidth_;
  shape.switchHeight = switchHeight_;
  shape.thumbWidth = thumbWidth_;
  shape.pixelsPerInch = CurrentPixelsPerInch();
  shape.showCaption = showStateCaption_;
  shape.trackOnRight = TrackOnRight();
  // The thumb's "on" end is the right one, mirrored for right-to-left reading.
  shape.thumbAtRight = (state_ == TToggleSwitchState::tssOn) != rightToLeft_;
  return core::LayOutSwitch(shape);
}

void TCustomToggleSwitch::PaintWindow(HDC dc, const RECT&) {
  const RECT client{0, 0, Width(), Height()};
  const bool enabled = Enabled();
  const bool on = state_ == TToggleSwitchState::tssOn;
  // A high-contrast theme replaces every colour with the theme's own: the track in
  // the window's colours, the thumb highlighted when on, grey when disabled.
  const bool highContrast = HighContrast();
  TColor background = Parent() != nullptr ? Parent()->Color() : Color();
  TColor frame = enabled ? frameColor_ : disabledColor_;
  TColor fill = Color();
  TColor thumbColor = enabled ? thumbColor_ : disabledColor_;
  TColor textColor = enabled ? Font().Color() : clGrayText;
  if (highContrast) {
    background = clWindow;
    fill = clWindow;
    frame = enabled ? clWindowText : clGrayText;
    thumbColor = !enabled ? clGrayText : on ? clHighlight : clWindowText;
    textColor = enabled ? clWindowText : clGrayText;
  }
  // The order matters, as each fill paints over the ones before it: the track in the frame colour,
  // then its inside, then the thumb.
  FillSolid(dc, client, background);
  const core::SwitchParts parts = Parts();
  FillSolid(dc, ToRect(parts.track), frame);
  FillSolid(dc, ToRect(parts.fill), fill);
  FillSolid(dc, ToRect(parts.thumb), thumbColor);

  if (showStateCaption_) {
    RECT text = ToRect(parts.caption);
    const std::wstring& caption = on ? captions_.CaptionOn() : captions_.CaptionOff();
    SelectedObject font(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRgb(textColor));
    // DT_NOPREFIX shows an ampersand as written, and the ellipsis marks a caption cut short when a
    // fixed size leaves too little room.
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if (rightToLeft_) format |= DT_RIGHT | DT_RTLREADING;
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, format);
  }
  if (Focused() && !FocusCueHidden(Handle())) DrawFocusCue(dc, client);
}

LRESULT TCustomToggleSwitch::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    // A quick second press arrives as a double click; treated as a plain press, it toggles again
    // on release.
    case WM_LBUTTONDBLCLK:
      if (Enabled()) {
        SetFocus();
        mousePressed_ = true;
        // With the capture, a release outside the window still arrives here and ends the press.
        SetCapture(Handle());
      }
      return 0;
    case WM_LBUTTONUP:
      if (mousePressed_) {
        mousePressed_ = false;
        // The capture is given up before the toggle, so a click handler that opens a window does
        // not run with the mouse held.
        ReleaseCapture();
        // The coordinates are signed: a captured release one pixel left of the window gives -1,
        // not 65535.
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const RECT client{0, 0, Width(), Height()};
        if (PtInRect(&client, p) && !readOnly_) ToggleByUser();
      }
      return 0;
    // The capture went elsewhere, so the release may never come and the press is dropped.
    case WM_CAPTURECHANGED: mousePressed_ = false; break;
    case WM_GETDLGCODE: {
      // Escape must reach the switch while Space is held, to cancel the toggle.
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (spacePressed_ && msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        return DLGC_WANTMESSAGE;
      }
      return DLGC_WANTCHARS;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        // Auto-repeat merely sets the flag again; the toggle waits for the key's release.
        spacePressed_ = true;
        return 0;
      }
      if (wParam == VK_ESCAPE && spacePressed_) {
        spacePressed_ = false;
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_SPACE) {
        // A release without a press seen here, as when focus arrives with Space already down,
        // toggles nothing. The flag is cleared before the toggle runs any handler.
        const bool toggle = spacePressed_ && !readOnly_;
        spacePressed_ = false;
        if (toggle) ToggleByUser();
        return 0;
      }
      break;
    case WM_KILLFOCUS:
      // The release of Space will go to another window, so the pending toggle is cancelled.
      spacePressed_ = false;
      Invalidate();
      break;
    case WM_SETFOCUS: Invalidate(); break;
    case WM_UPDATEUISTATE:
      // The focus cue comes or goes.
      if (Focused()) Invalidate();
      break;
    default: break;
  }
  return TWinControl::WndProc(message, wParam, lParam);
}

}  // namespace dorvane::fw
