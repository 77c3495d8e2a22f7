// The on/off switch: its picture, its captions, the user's mouse and keyboard,
// and a switch built from a window definition.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "components/Ostrel.Components.ToggleSwitch.h"
#include "core/definition_text.h"
#include "framework/application.h"
#include "framework/forms.h"
#include "framework/keyboard_cues.h"
#include "framework/loader.h"
#include "framework/paint.h"
#include "framework/stdctrls.h"
#include "picture.h"
#include "support.h"

namespace dorvane::test {
namespace {

using components::TOstrel_ToggleSwitch;
using fw::TAlignment;



// Checks the on/off switch through the pixels it paints, its caption strings, its answer to mouse
// and keyboard input, and its rules for state and OnClick. The paint tests set up a switch on a
// panel, render it into a Picture and ask for the Box around one colour, so they depend on the
// parts having different colours. The input tests put the switch on a form in the foreground, send
// system input and pump messages until a click count or a pixel changes or a time limit ends the
// wait. The remaining tests read properties and count OnClick calls, on switches made in code or
// loaded from a definition text.
COLORREF Rgb(fw::TColor color) { return fw::ColorToRgb(color); }

// Colours that no text, background or system colour can produce by chance.
constexpr fw::TColor kParentColor = 0x00D0D0F0;
// The six colours differ from one another, so a colour found in a picture points to one part of
// the switch. A colour added here must differ from these and also join the list in IsText, or its
// area is taken for text.
constexpr fw::TColor kFrameColor = 0x000000C0;
constexpr fw::TColor kFillColor = 0x00C0FFFF;
constexpr fw::TColor kThumbOffColor = 0x00C00000;
constexpr fw::TColor kThumbOnColor = 0x0000A000;
constexpr fw::TColor kDisabledColor = 0x00808000;

// At this size the tests expect a track of 50 by 20, centred in the height: (40 - 20) / 2 = 10, so
// it runs from row 10 to the exclusive bottom 30.
constexpr int kWidth = 160;
constexpr int kHeight = 40;

class ToggleSwitchPaintTest : public testing::Test {
 protected:
  void SetUp() override {
    application_.Initialize();
    parent_.reset(new fw::TPanel(&application_));
    // Pixels the switch leaves in its parent's look read kParentColor, and pixels nothing painted
    // read kUnpainted, so the tests can tell the two apart.
    parent_->SetColor(kParentColor);
    toggle_ = new TOstrel_ToggleSwitch(parent_.get());
    toggle_->SetParent(parent_.get());
    toggle_->SetBounds(0, 0, kWidth, kHeight);
  }
  // Kept out of SetUp because DefaultColoursComeFromTheSystem reads the colours of an untouched
  // switch, which these setters would replace.
  void UseTestColours() {
    toggle_->SetFrameColor(kFrameColor);
    toggle_->SetColor(kFillColor);
    toggle_->SetThumbOffColor(kThumbOffColor);
    toggle_->SetThumbOnColor(kThumbOnColor);
    toggle_->SetDisabledColor(kDisabledColor);
  }
  // Pixels that are none of the colours the switch fills areas with: the text.
  static bool IsText(COLORREF c) {
    // Text is what remains once the known colours are ruled out, so blended shades at the edges of
    // smoothed letters count too. This holds only after UseTestColours: with system colours, frame
    // and fill would pass for text.
    for (fw::TColor known : {kParentColor, kFrameColor, kFillColor, kThumbOffColor, kThumbOnColor, kDisabledColor}) {
      if (c == Rgb(known)) return false;
    }
    // An unpainted pixel is not text either; without this a gap in the painting would widen the
    // text's box.
    return c != kUnpainted;
  }

  fw::TApplication application_;
  // Declared after application_, so it is destroyed first, while the application object it was
  // created with still exists.
  std::unique_ptr<fw::TPanel, fw::ComponentDeleter> parent_;
  TOstrel_ToggleSwitch* toggle_ = nullptr;
};

// Runs one switch through all eight combinations and paints it anew for each. The track is at the
// left when taRightJustify meets left-to-right or taLeftJustify meets right-to-left. The thumb is
// at the left end of the track when on and rightToLeft are equal, so right-to-left mirrors both.
TEST_F(ToggleSwitchPaintTest, TrackAndThumbSitWhereAlignmentReadingOrderAndStatePutThem) {
  UseTestColours();
  // Long enough to be cut off, so the text runs up to the edge of its area.
  toggle_->SetCaption(L"Keep the window above every other window on the desktop");
  struct Case {
    TAlignment alignment;
    bool rightToLeft;
    bool on;
    int trackLeft;
    int thumbLeft;
  };
  // 160 - 50 = 110 is where a track at the right-hand side starts. Inside a track the thumb is 15
  // wide and 3 from the edge, so its left is at +3, or at 50 - 3 - 15 = +32 at the other end.
  const int right = kWidth - 50;
  const Case cases[] = {
      {TAlignment::taRightJustify, false, false, 0, 3},
      {TAlignment::taRightJustify, false, true, 0, 32},
      {TAlignment::taLeftJustify, false, false, right, right + 3},
      {TAlignment::taLeftJustify, false, true, right, right + 32},
      {TAlignment::taRightJustify, true, false, right, right + 32},
      {TAlignment::taRightJustify, true, true, right, right + 3},
      {TAlignment::taLeftJustify, true, false, 0, 32},
      {TAlignment::taLeftJustify, true, true, 0, 3},
  };
  for (const Case& c : cases) {
    toggle_->SetAlignment(c.alignment);
    toggle_->SetRightToLeft(c.rightToLeft);
    toggle_->SetChecked(c.on);
    SCOPED_TRACE(testing::Message() << "alignment " << static_cast<int>(c.alignment) << ", right-to-left "
                                    << c.rightToLeft << ", on " << c.on);
    const Picture picture(*toggle_);
    const Box track{c.trackLeft, 10, c.trackLeft + 50, 30};
    EXPECT_EQ(picture.Around(Rgb(kFrameColor)), track);
    // The frame is 2 thick, so with the track at 0 the fill spans 2 to 48 and 12 to 28. The thumb
    // lies within that box and does not change its bounds.
    EXPECT_EQ(picture.Around(Rgb(kFillColor)), (Box{track.left + 2, 12, track.right - 2, 28}));
    // The thumb leaves one pixel of fill inside the frame: its top is 10 + 3 = 13 and its bottom
    // 30 - 3 = 27.
    EXPECT_EQ(picture.Around(Rgb(c.on ? kThumbOnColor : kThumbOffColor)), (Box{c.thumbLeft, 13, c.thumbLeft + 15, 27}));
    EXPECT_EQ(picture.Count(Rgb(c.on ? kThumbOffColor : kThumbOnColor)), 0);
    // One row above the middle of the track, where the parent's colour has to show.
    EXPECT_EQ(picture.At(track.left + 25, 9), Rgb(kParentColor));
    EXPECT_EQ(picture.Count(kUnpainted), 0);

    // The gap between track and caption is 4: a track at 0 ends at 50, so the caption starts at
    // 54; a track at 110 leaves it everything up to 106.
    const Box captionArea = c.trackLeft == 0 ? Box{54, 0, kWidth, kHeight} : Box{0, 0, right - 4, kHeight};
    const Box text = picture.Around(IsText);
    // Checked before the position, since a caption that was not drawn at all has no place to
    // compare.
    EXPECT_FALSE(text.Empty());
    EXPECT_TRUE(captionArea.Contains(text)) << "text " << text << " outside " << captionArea;
  }
}

// At 150 % the frame, the thumb's inset and the caption's gap grow with the track.
TEST_F(ToggleSwitchPaintTest, AtHighDensityTheFrameInsetAndGapScaleWithTheTrack) {
  UseTestColours();
  toggle_->SetCaption(L"Keep the window above every other window on the desktop");
  // 144 / 96 is a factor of 1.5: the 160 by 40 switch becomes 240 by 60, and the 50 by 20 track
  // becomes 75 by 30, centred at (60 - 30) / 2 = 15. The size is asserted first because the boxes
  // below are worked out from it.
  toggle_->ScaleForDpi(144, 96);
  ASSERT_EQ(toggle_->Width(), 240);
  ASSERT_EQ(toggle_->Height(), 60);
  const Picture picture(*toggle_);
  EXPECT_EQ(picture.Around(Rgb(kFrameColor)), (Box{0, 15, 75, 45}));
  // The frame grows from 2 to 3, so the fill is the track's box less 3 on each side.
  EXPECT_EQ(picture.Around(Rgb(kFillColor)), (Box{3, 18, 72, 42}));
  // The halves round up: the inset of 3 gives 4.5 and becomes 5, the width of 15 gives 22.5 and
  // becomes 23, so the thumb runs from 5 to 28 and from 15 + 5 = 20 to 45 - 5 = 40.
  EXPECT_EQ(picture.Around(Rgb(kThumbOffColor)), (Box{5, 20, 28, 40}));
  const Box text = picture.Around(IsText);
  EXPECT_FALSE(text.Empty());
  // The gap of 4 becomes 6, which puts the start of the caption at 75 + 6 = 81.
  EXPECT_TRUE((Box{81, 0, 240, 60}).Contains(text)) << "text " << text;
}

TEST_F(ToggleSwitchPaintTest, WithoutStateCaptionTheTrackFillsTheControlAndNoTextIsDrawn) {
  UseTestColours();
  toggle_->SetShowStateCaption(false);
  struct Case {
    TAlignment alignment;
    bool rightToLeft;
    bool on;
    int thumbLeft;
  };
  // Four rows are enough here: they give each alignment, reading order and state twice, and only
  // the thumb can move. Its right-hand position is 160 - 3 - 15 = 142, written as kWidth - 18.
  const Case cases[] = {
      {TAlignment::taRightJustify, false, false, 3},
      {TAlignment::taLeftJustify, false, true, kWidth - 18},
      {TAlignment::taRightJustify, true, true, 3},
      {TAlignment::taLeftJustify, true, false, kWidth - 18},
  };
  for (const Case& c : cases) {
    toggle_->SetAlignment(c.alignment);
    toggle_->SetRightToLeft(c.rightToLeft);
    toggle_->SetChecked(c.on);
    SCOPED_TRACE(testing::Message() << "alignment " << static_cast<int>(c.alignment) << ", right-to-left "
                                    << c.rightToLeft << ", on " << c.on);
    const Picture picture(*toggle_);
    EXPECT_EQ(picture.Around(Rgb(kFrameColor)), (Box{0, 0, kWidth, kHeight}));
    EXPECT_EQ(picture.Around(Rgb(kFillColor)), (Box{2, 2, kWidth - 2, kHeight - 2}));
    // The thumb keeps its width of 15 but takes its height from the control: 40 - 3 - 3 = 34.
    EXPECT_EQ(picture.Around(Rgb(c.on ? kThumbOnColor : kThumbOffColor)), (Box{c.thumbLeft, 3, c.thumbLeft + 15, kHeight - 3}));
    EXPECT_EQ(picture.Count(IsText), 0);
    // The track covers the whole control, so no pixel of the parent may be left.
    EXPECT_EQ(picture.Count(Rgb(kParentColor)), 0);
  }
}

TEST_F(ToggleSwitchPaintTest, DisabledColourReplacesFrameAndThumbAndTheTextTurnsGrey) {
  UseTestColours();
  // Bold and larger, so that the text has pixels of its full colour.
  toggle_->Font().SetHeight(-20);
  toggle_->Font().SetStyle(fw::fsBold);
  const COLORREF grayText = GetSysColor(COLOR_GRAYTEXT);
  const COLORREF windowText = GetSysColor(COLOR_WINDOWTEXT);
  // The counts below tell grey text from normal text by colour alone, so the test stops on a
  // system where the two are the same.
  ASSERT_NE(grayText, windowText);
  const Box track{0, 10, 50, 30};
  for (bool on : {false, true}) {
    toggle_->SetChecked(on);
    SCOPED_TRACE(on ? "on" : "off");

    // Each pass disables the switch and enables it again, so the pictures show both that the grey
    // look appears and that it leaves nothing behind, once for each state.
    toggle_->SetEnabled(false);
    const Picture disabled(*toggle_);
    // Frame and thumb now share one colour. The thumb lies inside the frame, so the box around
    // that colour is still the track's.
    EXPECT_EQ(disabled.Around(Rgb(kDisabledColor)), track);
    EXPECT_EQ(disabled.Count(Rgb(kFrameColor)), 0);
    EXPECT_EQ(disabled.Count(Rgb(kThumbOffColor)) + disabled.Count(Rgb(kThumbOnColor)), 0);
    // 50 less the frame of 2 on both sides is 46.
    EXPECT_EQ(disabled.Around(Rgb(kFillColor)).Width(), 46) << "the fill keeps its colour";
    // How many pixels reach the full text colour depends on the font, so only their presence is
    // asked for.
    EXPECT_GT(disabled.Count(grayText), 0);
    EXPECT_EQ(disabled.Count(windowText), 0);

    toggle_->SetEnabled(true);
    const Picture enabled(*toggle_);
    EXPECT_EQ(enabled.Count(Rgb(kDisabledColor)), 0);
    EXPECT_EQ(enabled.Around(Rgb(kFrameColor)), track);
    EXPECT_GT(enabled.Count(windowText), 0);
    EXPECT_EQ(enabled.Count(grayText), 0);
  }
}

TEST_F(ToggleSwitchPaintTest, DefaultColoursComeFromTheSystem) {
  const COLORREF frame = GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF fill = GetSysColor(COLOR_WINDOW);
  const COLORREF disabled = GetSysColor(COLOR_BTNSHADOW);
  // The points below are judged by colour, so frame, fill and disabled colour have to differ
  // pairwise for the test to mean anything.
  ASSERT_NE(frame, fill);
  ASSERT_NE(disabled, frame);
  ASSERT_NE(disabled, fill);
  // Points of the track's frame, its inner fill and the thumb at the off end.
  const POINT framePoint{1, 20};
  // The off thumb covers columns 3 to 17 and the right-hand frame starts at 48, so column 30 is
  // plain fill, column 10 is thumb and column 1 is frame.
  const POINT fillPoint{30, 20};
  const POINT thumbPoint{10, 20};

  const Picture enabled(*toggle_);
  EXPECT_EQ(enabled.At(framePoint.x, framePoint.y), frame);
  EXPECT_EQ(enabled.At(fillPoint.x, fillPoint.y), fill);
  EXPECT_EQ(enabled.At(thumbPoint.x, thumbPoint.y), frame);

  toggle_->SetEnabled(false);
  const Picture grey(*toggle_);
  EXPECT_EQ(grey.At(framePoint.x, framePoint.y), disabled);
  EXPECT_EQ(grey.At(fillPoint.x, fillPoint.y), fill);
  EXPECT_EQ(grey.At(thumbPoint.x, thumbPoint.y), disabled);
}

TEST_F(ToggleSwitchPaintTest, TheCaptionOfTheCurrentStateIsDrawn) {
  UseTestColours();
  // The widths lie far apart, so the caption of the wrong state breaks one of the bounds below:
  // the wide text is too wide for "I", and "I" too narrow for the wide text.
  toggle_->StateCaptions().SetCaptionOn(L"I");
  toggle_->StateCaptions().SetCaptionOff(L"WWW WWW");
  // Measures the advance width with the switch's own font, then selects the previous font again so
  // that the DC is left as it was found.
  const auto extent = [&](const std::wstring& text) {
    HDC dc = fw::MeasuringDc();
    HGDIOBJ previous = SelectObject(dc, toggle_->Font().Handle());
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    return static_cast<int>(size.cx);
  };
  for (bool on : {false, true}) {
    toggle_->SetChecked(on);
    const int expected = extent(on ? L"I" : L"WWW WWW");
    const int drawn = Picture(*toggle_).Around(IsText).Width();
    // The ink of the glyphs lies within their advance, give or take the side bearings.
    EXPECT_LE(drawn, expected + 1) << (on ? "on" : "off");
    EXPECT_GE(drawn, expected - 4) << (on ? "on" : "off");
  }
}

TEST_F(ToggleSwitchPaintTest, ThumbColourOfTheOtherStateShowsOnlyOnceTheStateChanges) {
  UseTestColours();
  const Box offThumb{3, 13, 18, 27};
  const Box onThumb{32, 13, 47, 27};
  // Both differ from the fixture's colours, so a changed setting can be told from the one
  // UseTestColours made. IsText does not know them, so this test cannot ask for text.
  constexpr fw::TColor kLaterOn = 0x00006060;
  constexpr fw::TColor kLaterOff = 0x00600060;

  toggle_->SetThumbOnColor(kLaterOn);
  EXPECT_EQ(Picture(*toggle_).Around(Rgb(kThumbOffColor)), offThumb);
  EXPECT_EQ(Picture(*toggle_).Count(Rgb(kLaterOn)), 0);

  toggle_->SetChecked(true);
  EXPECT_EQ(Picture(*toggle_).Around(Rgb(kLaterOn)), onThumb);

  // Set while the switch is on: the picture must stay the same, and the colour has to be
  // remembered until the switch goes off below.
  toggle_->SetThumbOffColor(kLaterOff);
  EXPECT_EQ(Picture(*toggle_).Around(Rgb(kLaterOn)), onThumb);

  toggle_->SetThumbOnColor(kThumbOnColor);
  EXPECT_EQ(Picture(*toggle_).Around(Rgb(kThumbOnColor)), onThumb) << "the current state's colour shows at once";

  toggle_->SetChecked(false);
  EXPECT_EQ(Picture(*toggle_).Around(Rgb(kLaterOff)), offThumb);
}

// ---------------------------------------------------------------------------
// Captions

class ToggleSwitchCaptionTest : public testing::Test {
 protected:
  void SetUp() override { application_.Initialize(); }
  fw::TApplication application_;
};

// Clears one caption while the other holds a text of its own, first for on, then for off. A reset
// that touched both would turn the neighbour's "No" or "Yes" back into its default.
TEST_F(ToggleSwitchCaptionTest, AnEmptyStateCaptionRestoresItsOwnDefaultOnly) {
  std::unique_ptr<TOstrel_ToggleSwitch, fw::ComponentDeleter> toggle(new TOstrel_ToggleSwitch(&application_));
  auto& captions = toggle->StateCaptions();
  EXPECT_EQ(captions.CaptionOn(), L"On");
  EXPECT_EQ(captions.CaptionOff(), L"Off");

  captions.SetCaptionOn(L"Yes");
  captions.SetCaptionOff(L"No");
  captions.SetCaptionOn(L"");
  EXPECT_EQ(captions.CaptionOn(), L"On");
  EXPECT_EQ(captions.CaptionOff(), L"No");

  captions.SetCaptionOn(L"Yes");
  captions.SetCaptionOff(L"");
  EXPECT_EQ(captions.CaptionOn(), L"Yes");
  EXPECT_EQ(captions.CaptionOff(), L"Off");
}

TEST_F(ToggleSwitchCaptionTest, CaptionFeedsBothStateCaptionsAndStaysApartFromTheWindowText) {
  std::unique_ptr<fw::TForm, fw::ComponentDeleter> form(new fw::TForm(&application_));
  auto* toggle = new TOstrel_ToggleSwitch(form.get());
  toggle->SetParent(form.get());
  // Called through the base class, Caption and SetCaption reach the control's window text; called
  // on the switch they reach its own caption. The static type of the reference decides which one
  // is used.
  fw::TControl& asControl = *toggle;

  toggle->SetCaption(L"Sound");
  EXPECT_EQ(toggle->Caption(), L"Sound");
  EXPECT_EQ(toggle->StateCaptions().CaptionOn(), L"Sound");
  EXPECT_EQ(toggle->StateCaptions().CaptionOff(), L"Sound");

  // An empty caption is stored but not handed on: the state captions keep "Sound" and do not fall
  // back to "On" and "Off".
  toggle->SetCaption(L"");
  EXPECT_EQ(toggle->Caption(), L"");
  EXPECT_EQ(toggle->StateCaptions().CaptionOn(), L"Sound");
  EXPECT_EQ(toggle->StateCaptions().CaptionOff(), L"Sound");

  toggle->SetCaption(L"Log");
  EXPECT_EQ(asControl.Caption(), L"");
  // Asks the window itself, which would also reveal a caption that had reached it without going
  // through the base class's property.
  EXPECT_EQ(GetWindowTextLengthW(toggle->Handle()), 0);

  // The other direction: a new window text must leave the switch's three captions alone.
  asControl.SetCaption(L"Window text");
  EXPECT_EQ(toggle->Caption(), L"Log");
  EXPECT_EQ(toggle->StateCaptions().CaptionOn(), L"Log");
  EXPECT_EQ(toggle->StateCaptions().CaptionOff(), L"Log");
}

// ---------------------------------------------------------------------------
// The user's mouse and keyboard, through the system's input queue

void MouseButton(DWORD flag) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // The event carries no position, so it takes effect wherever the pointer is. Call MoveTo first.
  input.mi.dwFlags = flag;
  SendInput(1, &input, sizeof input);
}

// Sends one half of a key stroke. Each press needs its own release, or the key stays down for the
// system and for the tests that follow.
void Key(WORD key, bool release) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  // Input from a real keyboard has a scan code, so it is looked up from the virtual key instead of
  // being left at zero.
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}

// Builds on a form with one switch of 200 by 30 and makes sure that the system's input will reach
// it. Key strokes go to the foreground window, so another program that takes the foreground
// meanwhile would receive them instead.
class ToggleSwitchInputTest : public SwitchOnAFormTest {
 protected:
  ToggleSwitchInputTest() : SwitchOnAFormTest(200, 30) {}
  void SetUp() override {
    SwitchOnAFormTest::SetUp();
    SetForegroundWindow(form_->Handle());
    toggle_->SetFocus();
    // Foreground and focus may arrive only after some messages, so they are awaited for up to
    // three seconds. If either is missing, the asserts fail in SetUp and the test body does not
    // run.
    PumpMessages(3000, [&] { return GetForegroundWindow() == form_->Handle() && toggle_->Focused(); });
    ASSERT_EQ(GetForegroundWindow(), form_->Handle());
    ASSERT_TRUE(toggle_->Focused());
  }

  // Pointer positions are given in screen coordinates, while the tests think in the switch's
  // client area.
  POINT OnSwitch(int x, int y) {
    POINT p{x, y};
    ClientToScreen(toggle_->Handle(), &p);
    return p;
  }
  // Waits for at least the expected count, so one click too many also ends the wait; the caller's
  // exact comparison then reports it.
  void WaitForClicks(int expected) {
    PumpMessages(3000, [&] { return clicks_ >= expected; });
    PumpMessages(100);  // a second, unwanted toggle would arrive right after
  }
  // Long enough for input that should change nothing to have arrived.
  void Settle() { PumpMessages(400); }
};

TEST_F(ToggleSwitchInputTest, PressAndReleaseInsideTogglesOnceAndReleaseOutsideDoesNot) {
  MoveTo(OnSwitch(100, 15));
  PumpMessages(100);
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  MouseButton(MOUSEEVENTF_LEFTUP);
  WaitForClicks(1);
  EXPECT_EQ(clicks_, 1);
  EXPECT_TRUE(toggle_->IsOn());

  MouseButton(MOUSEEVENTF_LEFTDOWN);
  // Lets the press arrive while the pointer is still inside. Only then is the release below the
  // end of a press that began on the switch.
  Settle();
  MoveTo(OnSwitch(100, 60));  // below the switch, still on the form
  Settle();
  MouseButton(MOUSEEVENTF_LEFTUP);
  Settle();
  EXPECT_EQ(clicks_, 1);
  EXPECT_TRUE(toggle_->IsOn());

  // The cancelled press leaves nothing behind: the next full click counts again.
  MoveTo(OnSwitch(10, 5));
  PumpMessages(100);
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  MouseButton(MOUSEEVENTF_LEFTUP);
  WaitForClicks(2);
  EXPECT_EQ(clicks_, 2);
  EXPECT_FALSE(toggle_->IsOn());
}

TEST_F(ToggleSwitchInputTest, ReleasingSpaceTogglesOnceAndEscapeWhileHeldCancels) {
  Key(VK_SPACE, false);
  Settle();
  EXPECT_EQ(clicks_, 0) << "the toggle waits for the release";
  Key(VK_SPACE, true);
  WaitForClicks(1);
  EXPECT_EQ(clicks_, 1);
  EXPECT_TRUE(toggle_->IsOn());

  // Escape goes down and up between the press and the release of Space, so the release at the end
  // finds a cancelled press and must change nothing.
  Key(VK_SPACE, false);
  Key(VK_ESCAPE, false);
  Key(VK_ESCAPE, true);
  Key(VK_SPACE, true);
  Settle();
  EXPECT_EQ(clicks_, 1);
  EXPECT_TRUE(toggle_->IsOn());

  Key(VK_SPACE, false);
  Key(VK_SPACE, true);
  WaitForClicks(2);
  EXPECT_EQ(clicks_, 2);
  EXPECT_FALSE(toggle_->IsOn());
}

TEST_F(ToggleSwitchInputTest, ReadOnlyRefusesMouseAndKeyboardButNotCode) {
  toggle_->SetReadOnly(true);
  MoveTo(OnSwitch(100, 15));
  PumpMessages(100);
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  MouseButton(MOUSEEVENTF_LEFTUP);
  Settle();
  // Without the focus the space key would go elsewhere, and the keyboard half of the test would
  // pass without testing the switch.
  ASSERT_TRUE(toggle_->Focused());
  Key(VK_SPACE, false);
  Key(VK_SPACE, true);
  Settle();
  EXPECT_EQ(clicks_, 0);
  EXPECT_FALSE(toggle_->IsOn());

  // The count rises here because OnClick is raised for a change made by code too, even on a
  // read-only switch.
  toggle_->SetChecked(true);
  EXPECT_EQ(clicks_, 1);
  EXPECT_TRUE(toggle_->IsOn());
}

// The dotted focus cue runs along the switch's edge; without it the top row is the
// parent's colour throughout (the track and the text lie well inside).
bool CueInPicture(const Picture& picture) {
  // Counts the corner's colour in the top row alone. In a switch 200 wide, 200 matches mean a
  // plain row; fewer mean that a second colour, the dots, is present.
  return picture.Count(picture.At(0, 0), Box{0, 0, picture.All().right, 1}) != picture.All().right;
}

// The same question put to the real window: reads the top row until a pixel differs from the first
// one. It sees only what has been painted on the screen so far, so callers wait for it in a pump.
bool CueOnScreen(fw::TWinControl& control) {
  HDC dc = GetDC(control.Handle());
  const COLORREF first = GetPixel(dc, 0, 0);
  bool mixed = false;
  for (int x = 1; x < control.Width() && !mixed; ++x) mixed = GetPixel(dc, x, 0) != first;
  ReleaseDC(control.Handle(), dc);
  return mixed;
}

// The user's preference "always show keyboard cues", for the life of the object.
// Wine starts with it on; Windows with it off.
class KeyboardCuesPreference {
 public:
  // Saves the current setting before changing it, so that the destructor can put it back.
  explicit KeyboardCuesPreference(bool alwaysShown) {
    SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &saved_, 0);
    Set(alwaysShown);
  }
  ~KeyboardCuesPreference() { Set(saved_ != FALSE); }
  KeyboardCuesPreference(const KeyboardCuesPreference&) = delete;
  KeyboardCuesPreference& operator=(const KeyboardCuesPreference&) = delete;
  // Static, so that a test can change the preference while an object is alive; the object still
  // restores the saved value at its end.
  static void Set(bool alwaysShown) {
    // This action takes the value itself in the pointer argument, hence the casts. The last
    // argument of 0 neither stores the change in the user's profile nor announces it to other
    // windows.
    SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<PVOID>(static_cast<UINT_PTR>(alwaysShown)), 0);
  }

 private:
  BOOL saved_ = FALSE;
};

TEST_F(ToggleSwitchInputTest, TheFocusCueStaysHiddenAfterClicksAndShowsOnceTheKeyboardMovesTheFocus) {
  const KeyboardCuesPreference preference(false);
  // Gives the Tab and arrow keys a second place to move the focus to.
  TOstrel_ToggleSwitch* second = AddSwitch(20, 70, 200, 30);
  HWND form = form_->Handle();
  ASSERT_TRUE(toggle_->Focused());
  EXPECT_FALSE(CueInPicture(Picture(*toggle_))) << "a new window starts without cues";

  MoveTo(OnSwitch(100, 15));
  PumpFormMessages(form, 100);
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  MouseButton(MOUSEEVENTF_LEFTUP);
  PumpFormMessages(form, 3000, [&] { return clicks_ >= 1; });
  ASSERT_EQ(clicks_, 1);
  ASSERT_TRUE(toggle_->Focused());
  EXPECT_FALSE(CueInPicture(Picture(*toggle_))) << "a click shows no cue";
  EXPECT_TRUE(fw::FocusCueHidden(toggle_->Handle()));

  Key(VK_TAB, false);
  Key(VK_TAB, true);
  PumpFormMessages(form, 3000, [&] { return second->Focused(); });
  ASSERT_TRUE(second->Focused()) << "Tab moves to the next switch";
  EXPECT_TRUE(CueInPicture(Picture(*second)));
  // The picture above is painted on request, whereas the screen changes when the window handles
  // its paint message, so its pixels are awaited.
  PumpFormMessages(form, 3000, [&] { return CueOnScreen(*second); });
  EXPECT_TRUE(CueOnScreen(*second));

  // Hidden again by the program, the cue comes back with an arrow key, on the
  // switch that has the focus, painted again without a change of focus. The
  // state set up afresh names no cue and hides them all, as after the mouse.
  struct Hiding {
    WPARAM change;
    LRESULT hidden;
  };
  // MAKEWPARAM puts the action in the low word and the cue flags in the high word. The second
  // member is the state the form must then report.
  for (const Hiding& c : {Hiding{MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), UISF_HIDEFOCUS},
                          Hiding{MAKEWPARAM(UIS_INITIALIZE, 0), UISF_HIDEFOCUS | UISF_HIDEACCEL}}) {
    SCOPED_TRACE(testing::Message() << "action " << LOWORD(c.change));
    // The arrow key of the previous pass may have moved the focus, so the focused switch is looked
    // up in each pass.
    fw::TWinControl& shown = toggle_->Focused() ? static_cast<fw::TWinControl&>(*toggle_) : *second;
    SendMessageW(form, WM_CHANGEUISTATE, c.change, 0);
    EXPECT_EQ(SendMessageW(form, WM_QUERYUISTATE, 0, 0), c.hidden);
    PumpFormMessages(form, 3000, [&] { return !CueOnScreen(shown); });
    EXPECT_FALSE(CueOnScreen(shown)) << "the focused switch is painted again without it";
    Key(VK_DOWN, false);
    Key(VK_DOWN, true);
    fw::TWinControl& focused = toggle_->Focused() ? static_cast<fw::TWinControl&>(*toggle_) : *second;
    PumpFormMessages(form, 3000, [&] { return CueOnScreen(focused); });
    EXPECT_TRUE(CueOnScreen(focused));
  }
  EXPECT_EQ(clicks_, 1) << "the keys toggle nothing";
}

TEST_F(ToggleSwitchInputTest, WithCuesAlwaysShownAClickShowsTheFocusCue) {
  const KeyboardCuesPreference preference(true);
  MoveTo(OnSwitch(100, 15));
  PumpFormMessages(form_->Handle(), 100);
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  MouseButton(MOUSEEVENTF_LEFTUP);
  PumpFormMessages(form_->Handle(), 3000, [&] { return clicks_ >= 1; });
  ASSERT_TRUE(toggle_->Focused());
  EXPECT_TRUE(CueInPicture(Picture(*toggle_)));
  PumpFormMessages(form_->Handle(), 3000, [&] { return CueOnScreen(*toggle_); });
  ASSERT_TRUE(CueOnScreen(*toggle_));

  // The preference turned off while the switch has the focus: the cue goes at once.
  // (Wine announces a change only when it is also written to the registry, so the
  // test tells the window as the system's settings would.)
  KeyboardCuesPreference::Set(false);
  // Sent, not posted, so the form has handled it when the call returns and only the repainting is
  // left to wait for.
  SendMessageW(form_->Handle(), WM_SETTINGCHANGE, SPI_SETKEYBOARDCUES, 0);
  PumpFormMessages(form_->Handle(), 3000, [&] { return !CueOnScreen(*toggle_); });
  EXPECT_FALSE(CueOnScreen(*toggle_));
}

// What the user sees after the program greys a switch out: the window must be
// painted again, as nothing else about it changes.
TEST_F(ToggleSwitchInputTest, DisablingAShownSwitchRepaintsItGrey) {
  toggle_->SetFrameColor(kFrameColor);
  toggle_->SetDisabledColor(kDisabledColor);
  form_->SetFocus();  // a focused switch would be repainted for losing the focus
  PumpMessages(300);
  ASSERT_FALSE(toggle_->Focused());
  HWND window = toggle_->Handle();
  const auto frameOnScreen = [window] {
    HDC dc = GetDC(window);
    // Column 1 lies in the 2-pixel frame at the left, and row 15 is the middle of a switch 30
    // high.
    const COLORREF c = GetPixel(dc, 1, 15);
    ReleaseDC(window, dc);
    return c;
  };
  PumpMessages(3000, [&] { return frameOnScreen() == Rgb(kFrameColor); });
  // The frame must be on the screen in its normal colour first, or the change to the disabled
  // colour would prove nothing.
  ASSERT_EQ(frameOnScreen(), Rgb(kFrameColor));

  toggle_->SetEnabled(false);
  PumpMessages(1000, [&] { return frameOnScreen() == Rgb(kDisabledColor); });
  EXPECT_EQ(frameOnScreen(), Rgb(kDisabledColor));
}

// ---------------------------------------------------------------------------
// Built from a window definition


TEST(ToggleSwitchLoadingTest, StoredStateRaisesNoOnClickWhileLoadingButLaterChangesDo) {
  app::RegisterProgramClasses();
  fw::TApplication application;
  application.Initialize();
  std::unique_ptr<TTestForm, fw::ComponentDeleter> form(new TTestForm(&application));
  // The properties in the order a definition stores them.
  form->Load(R"(object Form1: TTestForm
  ClientWidth = 300
  ClientHeight = 80
  object Switch1: TOstrel_ToggleSwitch
    Left = 3
    Top = 22
    Width = 250
    Height = 25
    Alignment = taLeftJustify
    AutoSize = False
    State = tssOn
    StateCaptions.CaptionOn = 'Sound'
    StateCaptions.CaptionOff = 'Sound'
    TabOrder = 0
    OnClick = Switch1Click
    IsOn = True
    OuiNon = 'O'
    Checked = True
    Caption = 'Sound'
    ThumbOnColor = clLime
  end
end)");
  auto& toggle = fw::FindRequired<TOstrel_ToggleSwitch>(*form, L"Switch1");
  // The text sets the state four times, through State, IsOn, OuiNon and Checked, and the last
  // three follow the OnClick line. None of them may reach the handler.
  EXPECT_TRUE(form->calls.empty());
  EXPECT_TRUE(toggle.IsOn());
  // ThumbOnColor is the last line, read when the switch is already on, so the colour now shown has
  // to follow it.
  EXPECT_EQ(toggle.ThumbColor(), fw::clLime);

  toggle.SetChecked(false);
  EXPECT_EQ(form->calls, std::vector<std::string>{"Switch1Click(Switch1)"});
}

// The maker's switch: one OnClick per real change of state, from any source.

TEST(ToggleSwitchTest, OnClickOncePerRealChangeAfterTheThumbColourFollows) {
  fw::TApplication application;
  std::unique_ptr<TOstrel_ToggleSwitch, fw::ComponentDeleter> toggle(new TOstrel_ToggleSwitch(&application));
  toggle->SetThumbOnColor(fw::clLime);
  int clicks = 0;
  // The checks sit inside the handler, so they hold only if the state and the thumb's colour are
  // already new when OnClick is raised.
  toggle->OnClick = [&](fw::TComponent* sender) {
    ++clicks;
    EXPECT_EQ(sender, toggle.get());
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(toggle->ThumbColor(), fw::clLime);
  };
  toggle->SetChecked(true);
  // The switch is already on, so this call and the next one change nothing and must raise nothing.
  toggle->SetIsOn(true);
  toggle->SetOuiNon(L"O");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(toggle->OuiNon(), L"O");
}

TEST(ToggleSwitchTest, OnlyTheExactLetterOSwitchesOn) {
  fw::TApplication application;
  std::unique_ptr<TOstrel_ToggleSwitch, fw::ComponentDeleter> toggle(new TOstrel_ToggleSwitch(&application));
  const std::pair<const wchar_t*, bool> cases[] = {{L"O", true}, {L"o", false}, {L"Oui", false},
                                                   {L"O ", false}, {L"", false},  {L"N", false}};
  for (const auto& [text, on] : cases) {
    // Switches on first, so that a text meaning off has something to change. A setter that ignored
    // unknown texts would leave the switch on and fail.
    toggle->SetOuiNon(L"O");
    toggle->SetOuiNon(text);
    EXPECT_EQ(toggle->IsOn(), on) << "'" << fw::Narrow(text) << "'";
  }
}

TEST(ToggleSwitchTest, NoneAsThumbColourPaintsWindowTextAndKeepsNone) {
  fw::TApplication application;
  std::unique_ptr<TOstrel_ToggleSwitch, fw::ComponentDeleter> toggle(new TOstrel_ToggleSwitch(&application));
  toggle->SetChecked(true);
  toggle->SetThumbOnColor(fw::clNone);
  EXPECT_EQ(toggle->ThumbOnColor(), fw::clNone);
  // The stored value stays clNone; only the colour used for painting is replaced.
  EXPECT_EQ(toggle->ThumbColor(), fw::clWindowText);
}

}  // namespace
}  // namespace dorvane::test
