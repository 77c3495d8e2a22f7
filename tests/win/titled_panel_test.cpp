// The titled panel: its title strip, the close glyph, the events around hiding,
// and how its Enabled reaches the controls inside it.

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

#include "components/Ostrel.Components.TitledPanel.h"
#include "framework/forms.h"
#include "framework/stdctrls.h"
#include "picture.h"
#include "support.h"

namespace dorvane::test {
namespace {

using components::TOstrel_TitledPanel;



using PanelPtr = std::unique_ptr<TOstrel_TitledPanel, fw::ComponentDeleter>;

// Gives each test an initialised application that owns its panels. A PanelPtr local to a test
// frees its panel before the fixture's application goes, so a test must not keep one beyond that.
class TitledPanelTest : public testing::Test {
 protected:
  void SetUp() override { application_.Initialize(); }
  PanelPtr NewPanel(int width = 300, int height = 100) {
    PanelPtr panel(new TOstrel_TitledPanel(&application_));
    // At the origin and without a parent: the tests that only paint or measure need no form around
    // the panel.
    panel->SetBounds(0, 0, width, height);
    return panel;
  }
  fw::TApplication application_;
};

// ---------------------------------------------------------------------------
// The picture

// The raised 1-pixel bevel of a panel keeps the outermost ring: the strip lies inside it.
constexpr int kEdge = 1;

// Paints the same panel three times, without a title, with one, and with a plain font, so that
// each picture is judged against the one before. The panel keeps its default size, which is why
// the strip is worked out from Width().
TEST_F(TitledPanelTest, NewPanelPaintsAGreenStripWithItsTitleCentredInBoldWindowColour) {
  PanelPtr panel(new TOstrel_TitledPanel(&application_));
  const int width = panel->Width();
  // Right and bottom lie just outside the box. On a panel 300 wide the strip covers columns 1 to
  // 298 and rows 1 to 21, so row 22, `strip.bottom`, is already the body.
  const Box strip{kEdge, kEdge, width - kEdge, kEdge + 21};
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  // Whatever is not green counts as text, including the blended pixels at the edges of letters.
  // That holds only within the strip, so the counts are limited to it.
  const auto isText = [&](COLORREF c) { return c != kTitleGreen; };

  const Picture untitled(*panel);
  EXPECT_EQ(untitled.Around(kTitleGreen), strip);
  EXPECT_EQ(untitled.Count(isText, strip), 0) << "no title, no text";
  EXPECT_EQ(untitled.At(width / 2, strip.bottom), GetSysColor(COLOR_BTNFACE)) << "the body starts below the strip";
  EXPECT_EQ(untitled.At(width / 2, panel->Height() - 10), GetSysColor(COLOR_BTNFACE));

  panel->SetTitle(L"Monitors");
  const Picture titled(*panel);
  EXPECT_EQ(titled.Around(kTitleGreen), strip);
  // One pixel of the pure window colour is enough, since smoothing may blend many of the others
  // with the green.
  EXPECT_GT(titled.Count([&](COLORREF c) { return c == window; }, strip), 0);
  const Box text = titled.Around(isText, strip);
  ASSERT_FALSE(text.Empty());
  // Twice the centres, so that odd sizes need no rounding.
  EXPECT_LE(std::abs((text.left + text.right) - (strip.left + strip.right)), 4) << "text " << text;
  // The limits are doubled like the centres: 6 allows 3 pixels off vertically, 4 allows 2
  // horizontally. A strip from 1 to 22 sums to 23; text from 5 to 19 sums to 24, half a pixel off.
  EXPECT_LE(std::abs((text.top + text.bottom) - (strip.top + strip.bottom)), 6) << "text " << text;
  const int boldInk = titled.Count(isText, strip);

  // Style 0 takes the bold away. The same title must then cover fewer pixels, which shows the
  // weight without asking the font for it.
  panel->TitleFont().SetStyle(0);
  EXPECT_LT(Picture(*panel).Count(isText, strip), boldInk) << "the default title is bold";
}

TEST_F(TitledPanelTest, ResizingAPanelWithoutAWindowRedocksTheTitleStrip) {
  PanelPtr panel(new TOstrel_TitledPanel(&application_));
  // Were the default width already 300, the call below would change nothing and the test would
  // prove nothing.
  ASSERT_NE(panel->Width(), 300);
  panel->SetWidth(300);
  EXPECT_EQ(Picture(*panel).Around(kTitleGreen), (Box{kEdge, kEdge, 300 - kEdge, kEdge + 21}));
  // The label loses one bevel pixel on each side: 300 - 2 = 298.
  EXPECT_EQ(panel->LabelTitle()->Width(), 300 - 2 * kEdge);
}

TEST_F(TitledPanelTest, HiddenTitleLeavesNoStrip) {
  PanelPtr panel = NewPanel();
  panel->SetTitle(L"Options");
  panel->SetTitleVisible(false);
  const Picture picture(*panel);
  EXPECT_TRUE(picture.Around(kTitleGreen).Empty());
  // Row 6 would be inside the strip, so the body's colour there shows that the space was given
  // back, not merely painted differently.
  EXPECT_EQ(picture.At(150, kEdge + 5), GetSysColor(COLOR_BTNFACE));
}

TEST_F(TitledPanelTest, FillChildStartsRightBelowTheStripOrAtTheTopWithoutOne) {
  struct Case {
    bool titleVisible;
    int titleHeight;
    int childTop;
  };
  // The hidden cases use both heights to show that a hidden title takes no room whatever its
  // height. At height 35 the child starts at 36 and is 120 - 1 - 36 = 83 high; without a title it
  // starts at 1 and is 118 high.
  const Case cases[] = {{true, 21, kEdge + 21}, {true, 35, kEdge + 35}, {false, 21, kEdge}, {false, 35, kEdge}};
  for (const Case& c : cases) {
    PanelPtr panel = NewPanel(300, 120);
    auto* child = new fw::TPanel(panel.get());
    child->SetParent(panel.get());
    child->SetAlign(fw::TAlign::alClient);
    // The child is aligned before the title changes, so both setters must lay it out again;
    // setting them first would test only the initial layout.
    panel->SetTitleHeight(c.titleHeight);
    panel->SetTitleVisible(c.titleVisible);
    EXPECT_EQ(child->Top(), c.childTop) << "visible " << c.titleVisible << ", height " << c.titleHeight;
    EXPECT_EQ(child->Height(), 120 - kEdge - c.childTop);
  }
}

// ---------------------------------------------------------------------------
// The close glyph

TEST_F(TitledPanelTest, HiddenCloseGlyphHasNoTextButTakesTheColour) {
  PanelPtr panel = NewPanel();
  fw::TLabel& glyph = *panel->LabelCloseButton();
  EXPECT_FALSE(glyph.Visible());
  EXPECT_EQ(glyph.Caption(), L"");

  // The colour is set while the glyph is hidden: it must be kept for later, but neither show the
  // glyph nor give it its text.
  panel->SetCloseButtonColor(fw::clBlue);
  EXPECT_FALSE(glyph.Visible());
  EXPECT_EQ(glyph.Caption(), L"");
  EXPECT_EQ(glyph.Font().Color(), fw::clBlue);

  // Showing the glyph brings its text and must not put the default colour back.
  panel->SetShowCloseButton(true);
  EXPECT_TRUE(glyph.Visible());
  EXPECT_EQ(glyph.Caption(), L"x");
  EXPECT_EQ(glyph.Font().Color(), fw::clBlue);

  panel->SetShowCloseButton(false);
  EXPECT_FALSE(glyph.Visible());
  EXPECT_EQ(glyph.Caption(), L"");
}

TEST_F(TitledPanelTest, CloseGlyphIsPlacedFromThePanelAndGlyphWidthsAtEachChange) {
  PanelPtr panel = NewPanel(300, 100);
  fw::TLabel& glyph = *panel->LabelCloseButton();
  // Placed before it gets its text, so with the width of the empty label.
  const int widthBefore = glyph.Width();
  panel->SetShowCloseButton(true);
  EXPECT_EQ(glyph.Top(), 0);
  // The glyph ends 3 pixels before the panel's right edge, measured with the width it had when it
  // was placed.
  EXPECT_EQ(glyph.Left(), 300 - widthBefore - 3);

  const int glyphWidth = glyph.Width();
  // With equal widths the checks below could not tell a position worked out anew from one using
  // the old width.
  ASSERT_NE(glyphWidth, widthBefore) << "the text must change the width for the next steps to tell";
  // A resize places the glyph again, now with the width of its text: were that 8, it would stand
  // at 400 - 8 - 3 = 389.
  panel->SetWidth(400);
  EXPECT_EQ(glyph.Left(), 400 - glyphWidth - 3);
  EXPECT_EQ(glyph.Top(), 0);
  // The panel's own position of (20, 30) must not enter into it, as the glyph's coordinates are
  // relative to the panel.
  panel->SetBounds(20, 30, 250, 60);
  EXPECT_EQ(glyph.Left(), 250 - glyphWidth - 3);
  EXPECT_EQ(glyph.Top(), 0);
}

// Runs the four combinations of a close handler and hiding. The expected events fix the order as
// well: the close handler still sees the panel visible, and the visible change comes once it is
// hidden.
TEST_F(TitledPanelTest, CloseClickRunsTheHandlerForThePanelThenHidesIt) {
  struct Case {
    bool handler;
    bool hide;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {true, true, {"close by panel, visible", "visible change by panel, hidden"}},
      {true, false, {"close by panel, visible"}},
      {false, true, {"visible change by panel, hidden"}},
      {false, false, {}},
  };
  for (const Case& c : cases) {
    PanelPtr panel = NewPanel();
    panel->SetShowCloseButton(true);
    std::vector<std::string> events;
    const auto record = [&](const char* what) {
      // `what` is copied because it is a parameter of `record`, gone by the time the handler runs;
      // `events` outlives the click and is taken by reference. Visible() is read during the event,
      // so the text holds the state at that moment.
      return [&events, what, p = panel.get()](fw::TComponent* sender) {
        events.push_back(std::string(what) + (sender == p ? " by panel" : " by another") +
                         (p->Visible() ? ", visible" : ", hidden"));
      };
    };
    if (c.handler) panel->OnCloseButtonClick = record("close");
    panel->OnVisibleChange = record("visible change");
    panel->SetHideOnCloseButtonClick(c.hide);
    // Calls the label's click directly, without mouse input; the real click has a test of its own
    // below.
    panel->LabelCloseButton()->Click();
    EXPECT_EQ(events, c.events) << "handler " << c.handler << ", hide " << c.hide;
    EXPECT_EQ(panel->Visible(), !c.hide);
  }
}

// Sends the click through the input queue, so it must find the glyph by position even though the
// title strip lies under the same point. This needs a shown form, unlike the tests that call
// Click().
TEST_F(TitledPanelTest, RealClickOnTheCloseGlyphReachesItOverTheTitle) {
  std::unique_ptr<fw::TForm, fw::ComponentDeleter> form(new fw::TForm(&application_));
  form->SetBounds(200, 150, 400, 250);
  form->SetClientSize(360, 200);
  auto* panel = new TOstrel_TitledPanel(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(10, 10, 300, 120);
  panel->SetTitle(L"Log");
  panel->SetShowCloseButton(true);
  panel->SetWidth(320);  // places the glyph from its real width, inside the panel
  panel->SetHideOnCloseButtonClick(true);
  int closes = 0;
  panel->OnCloseButtonClick = [&](fw::TComponent*) { ++closes; };
  form->Show();
  SetForegroundWindow(form->Handle());
  // The click goes to whatever window is on top at that point, so the form is given up to three
  // seconds to come to the front.
  PumpMessages(3000, [&] { return GetForegroundWindow() == form->Handle(); });

  const fw::TLabel& glyph = *panel->LabelCloseButton();
  // The centre is in the panel's coordinates, and a label has no window of its own, so the panel's
  // handle converts it to the screen.
  POINT p{(glyph.BoundsRect().left + glyph.BoundsRect().right) / 2, (glyph.BoundsRect().top + glyph.BoundsRect().bottom) / 2};
  ClientToScreen(panel->Handle(), &p);
  MoveTo(p);
  // Lets the move be handled before the button goes down at the new position.
  PumpMessages(100);
  SendClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  PumpMessages(3000, [&] { return !panel->Visible(); });
  // Keeps pumping after the panel has hidden, so that a second close from the same click would
  // still be counted below.
  PumpMessages(100);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(panel->Visible());
  // Checks the real window too, since the property alone could change while the window stayed on
  // the screen.
  EXPECT_FALSE(IsWindowVisible(panel->Handle()));
}

// ---------------------------------------------------------------------------
// Visible and Enabled

TEST_F(TitledPanelTest, VisibleChangeRunsOnlyForRealChanges) {
  PanelPtr panel = NewPanel();
  std::vector<bool> seen;
  panel->OnVisibleChange = [&](fw::TComponent*) { seen.push_back(panel->Visible()); };
  // A new panel is visible already, so this must not run the handler.
  panel->SetVisible(true);
  EXPECT_TRUE(seen.empty());
  panel->SetVisible(false);
  panel->SetVisible(false);
  panel->SetVisible(true);
  // Four calls but two changes: the first true and the second false repeat the current state. The
  // handler reads Visible() itself, so the values also show that it runs after the change.
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

// The panel with a panel inside, holding a label and a memo.
class TitledPanelEnabledTest : public TitledPanelTest {
 protected:
  void SetUp() override {
    // Must come first: it initialises the application that NewPanel makes the owner.
    TitledPanelTest::SetUp();
    panel_ = NewPanel();
    panel_->SetShowCloseButton(true);
    inner_ = new fw::TPanel(panel_.get());
    inner_->SetParent(panel_.get());
    label_ = new fw::TLabel(panel_.get());
    // Owned by the panel but placed in the inner one, like the memo, so these two are reached only
    // by going down through the children, not by looking at the panel's direct children.
    label_->SetParent(inner_);
    memo_ = new fw::TMemo(panel_.get());
    memo_->SetParent(inner_);
  }
  // The Enabled of title, close glyph, inner panel, label and memo, in that order.
  std::vector<bool> Descendants() const {
    return {panel_->LabelTitle()->Enabled(), panel_->LabelCloseButton()->Enabled(), inner_->Enabled(),
            label_->Enabled(), memo_->Enabled()};
  }
  // The 5 must match the number of controls Descendants lists, or the comparisons fail whatever
  // the states are.
  static std::vector<bool> All(bool value) { return std::vector<bool>(5, value); }

  // As a member of the derived fixture it is destroyed before the base's application, and it takes
  // the controls it owns with it.
  PanelPtr panel_;
  fw::TPanel* inner_ = nullptr;
  fw::TLabel* label_ = nullptr;
  fw::TMemo* memo_ = nullptr;
};

TEST_F(TitledPanelEnabledTest, WithChildControlDisablingReachesEveryDescendantAndEnablingAllOfThem) {
  panel_->SetChildEnabledControl(true);
  // Shows that the earlier state is not remembered: enabling the panel enables the memo too,
  // although it was disabled separately.
  memo_->SetEnabled(false);  // on its own, before the panel
  panel_->SetEnabled(false);
  EXPECT_EQ(Descendants(), All(false));
  panel_->SetEnabled(true);
  EXPECT_EQ(Descendants(), All(true));
}

TEST_F(TitledPanelEnabledTest, WithoutChildControlDisablingGreysOnlyTheTitle) {
  panel_->SetEnabled(false);
  // The first entry is the title. The close glyph stays enabled, as do the inner panel and what it
  // holds.
  EXPECT_EQ(Descendants(), (std::vector<bool>{false, true, true, true, true}));
  panel_->SetEnabled(true);
  EXPECT_EQ(Descendants(), All(true));
}

TEST_F(TitledPanelEnabledTest, TurningChildControlOnActsAtOnceAndTurningItOffChangesNothing) {
  panel_->SetEnabled(false);
  // The panel is disabled already, so turning the option on must pass that state down without
  // waiting for the next SetEnabled.
  panel_->SetChildEnabledControl(true);
  EXPECT_EQ(Descendants(), All(false));

  panel_->SetChildEnabledControl(false);
  // Turning it off does not give the controls their earlier states back.
  EXPECT_EQ(Descendants(), All(false));

  panel_->SetChildEnabledControl(true);
  panel_->SetEnabled(true);
  // Disabled on its own while the panel is enabled, so the label differs from the panel; turning
  // the option off must leave that difference alone.
  label_->SetEnabled(false);
  panel_->SetChildEnabledControl(false);
  EXPECT_EQ(Descendants(), (std::vector<bool>{true, true, true, false, true}));
}

// ---------------------------------------------------------------------------
// The title and the name

TEST_F(TitledPanelTest, TitleFollowsTheNameUntilGivenATextOfItsOwn) {
  PanelPtr panel = NewPanel();
  EXPECT_EQ(panel->Title(), L"");
  // The title is tested after two names in a row, since a title copied only from the first name
  // would pass with one.
  panel->SetName(L"First");
  EXPECT_EQ(panel->Title(), L"First");
  panel->SetName(L"Second");
  EXPECT_EQ(panel->Title(), L"Second");

  panel->SetTitle(L"Own");
  // A title set explicitly is kept when the name changes.
  panel->SetName(L"Third");
  EXPECT_EQ(panel->Title(), L"Own");

  panel->SetTitle(L"");
  panel->SetName(L"Fourth");
  EXPECT_EQ(panel->Title(), L"Fourth");
}

}  // namespace
}  // namespace dorvane::test
