// High contrast: the switches, the title strips and the link paint the theme's
// system colours instead of their own, and the window paints again when the
// setting or the colours change.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "components/Ostrel.Components.TitledPanel.h"
#include "components/Ostrel.Components.ToggleSwitch.h"
#include "picture.h"
#include "support.h"

namespace dorvane::test {
namespace {

using components::TOstrel_TitledPanel;
using components::TOstrel_ToggleSwitch;

// What the program is told of the high-contrast setting, for one test. Wine 8
// refuses to turn it on (SPI_SETHIGHCONTRAST fails with ERROR_INVALID_SPI_VALUE),
// so the test answers the program's query instead; the real query comes back at
// the end.
class HighContrastSetting {
 public:
  HighContrastSetting() : saved_(fw::HighContrastQuery) {}
  ~HighContrastSetting() {
    fw::HighContrastQuery = saved_;
    fw::RefreshHighContrast();
  }
  HighContrastSetting(const HighContrastSetting&) = delete;
  HighContrastSetting& operator=(const HighContrastSetting&) = delete;

  // Changes the answer; the program reads it at its next refresh.
  void Answer(bool on) {
    fw::HighContrastQuery = [on] { return on; };
  }
  // Changes the answer and has the program read it at once.
  void Set(bool on) {
    Answer(on);
    fw::RefreshHighContrast();
  }

 private:
  std::function<bool()> saved_;
};

// A high-contrast palette of the system's colours for one test, as a theme sets
// it; the session's colours come back at the end. None of them is a colour that
// the controls use of their own.
class HighContrastPalette {
 public:
  HighContrastPalette() {
    for (const auto& [element, colour] : kPalette) {
      elements_.push_back(element);
      saved_.push_back(GetSysColor(element));
      colours_.push_back(colour);
    }
    SetSysColors(static_cast<int>(elements_.size()), elements_.data(), colours_.data());
  }
  ~HighContrastPalette() {
    SetSysColors(static_cast<int>(elements_.size()), elements_.data(), saved_.data());
  }
  HighContrastPalette(const HighContrastPalette&) = delete;
  HighContrastPalette& operator=(const HighContrastPalette&) = delete;

  static constexpr std::pair<int, COLORREF> kPalette[] = {
      {COLOR_WINDOW, RGB(0, 0, 0)},         {COLOR_WINDOWTEXT, RGB(255, 255, 254)},
      {COLOR_HIGHLIGHT, RGB(26, 235, 255)}, {COLOR_HIGHLIGHTTEXT, RGB(1, 1, 1)},
      {COLOR_GRAYTEXT, RGB(63, 242, 63)},   {COLOR_HOTLIGHT, RGB(255, 255, 0)},
  };

 private:
  std::vector<int> elements_;
  std::vector<COLORREF> saved_;
  std::vector<COLORREF> colours_;
};

const COLORREF kLime = RGB(0, 255, 0);

COLORREF System(int element) { return GetSysColor(element); }

// ---------------------------------------------------------------------------
// What the controls paint

class HighContrastTest : public testing::Test {
 protected:
  void SetUp() override { application_.Initialize(); }
  fw::TApplication application_;
  HighContrastSetting setting_;
};

TEST_F(HighContrastTest, SwitchPaintsTheThemeColoursAndHighlightsTheThumbWhenOn) {
  HighContrastPalette palette;
  std::unique_ptr<fw::TPanel, fw::ComponentDeleter> parent(new fw::TPanel(&application_));
  parent->SetColor(fw::clBtnFace);
  auto* toggle = new TOstrel_ToggleSwitch(parent.get());
  toggle->SetParent(parent.get());
  toggle->SetBounds(0, 0, 160, 40);
  toggle->SetCaption(L"Son");
  toggle->Font().SetStyle(fw::fsBold);
  toggle->SetThumbOnColor(fw::clLime);
  // The track at the left; its frame, its fill and the thumb at either end.
  const POINT frame{1, 20};
  const POINT fill{25, 20};
  const POINT offThumb{10, 20};
  const POINT onThumb{40, 20};
  const POINT outside{100, 2};

  toggle->SetChecked(true);
  EXPECT_EQ(Picture(*toggle).At(onThumb.x, onThumb.y), kLime)
      << "without high contrast, the switch's own colour";

  setting_.Set(true);
  struct Case {
    bool enabled;
    bool on;
    COLORREF frame;
    COLORREF thumb;
    COLORREF text;
  };
  const Case cases[] = {
      {true, true, System(COLOR_WINDOWTEXT), System(COLOR_HIGHLIGHT), System(COLOR_WINDOWTEXT)},
      {true, false, System(COLOR_WINDOWTEXT), System(COLOR_WINDOWTEXT), System(COLOR_WINDOWTEXT)},
      {false, true, System(COLOR_GRAYTEXT), System(COLOR_GRAYTEXT), System(COLOR_GRAYTEXT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << ", on " << c.on);
    toggle->SetEnabled(c.enabled);
    toggle->SetChecked(c.on);
    const Picture picture(*toggle);
    EXPECT_EQ(picture.At(frame.x, frame.y), c.frame);
    EXPECT_EQ(picture.At(fill.x, fill.y), System(COLOR_WINDOW));
    const POINT thumb = c.on ? onThumb : offThumb;
    EXPECT_EQ(picture.At(thumb.x, thumb.y), c.thumb);
    EXPECT_EQ(picture.At(outside.x, outside.y), System(COLOR_WINDOW))
        << "not the parent's own colour";
    EXPECT_GT(picture.Count(c.text, Box{54, 0, 160, 40}), 0) << "the caption";
    EXPECT_EQ(picture.Count(kLime), 0);
  }
}

TEST_F(HighContrastTest, TitleStripIsWindowTextWithTheTitleInTheWindowColourAndGreyWhenDisabled) {
  HighContrastPalette palette;
  std::unique_ptr<TOstrel_TitledPanel, fw::ComponentDeleter> panel(
      new TOstrel_TitledPanel(&application_));
  panel->SetBounds(0, 0, 300, 100);
  panel->SetTitle(L"Param\u00E8trage");
  // Inside the 1-pixel bevel: a corner of the 21-pixel strip, and the strip itself.
  const POINT corner{3, 3};
  const Box strip{1, 1, 299, 22};
  EXPECT_EQ(Picture(*panel).At(corner.x, corner.y), kTitleGreen);

  setting_.Set(true);
  const Picture enabled(*panel);
  EXPECT_EQ(enabled.At(corner.x, corner.y), System(COLOR_WINDOWTEXT));
  EXPECT_GT(enabled.Count(System(COLOR_WINDOW), strip), 0) << "the title";
  EXPECT_EQ(enabled.Count(kTitleGreen), 0);

  panel->SetEnabled(false);
  const Picture disabled(*panel);
  EXPECT_EQ(disabled.At(corner.x, corner.y), System(COLOR_WINDOW));
  EXPECT_GT(disabled.Count(System(COLOR_GRAYTEXT), strip), 0) << "the title, greyed";
  EXPECT_EQ(disabled.Count(System(COLOR_WINDOWTEXT), strip), 0);
}

// ---------------------------------------------------------------------------
// The main window as it shows on the screen

// A pixel of a window as the screen shows it.
COLORREF OnScreen(HWND window, POINT at) {
  HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, at.x, at.y);
  ReleaseDC(window, dc);
  return colour;
}

TEST_F(HighContrastTest, MainWindowPaintsAgainWhenTheSettingOrTheColoursChange) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  form.Show();
  PumpMessages(100);
  // The sound switch is on: its thumb at the right end of its track.
  fw::TWinControl& sound = *form.ToggleSwitchMakeSoundOnScreenChange;
  HWND strip = form.TitledPanelParameters->Handle();
  const POINT thumb{sound.Width() - 10, sound.Height() / 2};
  const POINT stripCorner{3, 3};
  const auto shows = [&](COLORREF stripColour, COLORREF thumbColour) {
    PumpMessages(3000, [&] {
      return OnScreen(strip, stripCorner) == stripColour &&
             OnScreen(sound.Handle(), thumb) == thumbColour;
    });
    return OnScreen(strip, stripCorner) == stripColour &&
           OnScreen(sound.Handle(), thumb) == thumbColour;
  };
  ASSERT_TRUE(shows(kTitleGreen, kLime));

  // The system announces a change of setting to the top-level windows only.
  setting_.Answer(true);
  SendMessageW(form.Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
  EXPECT_TRUE(shows(System(COLOR_WINDOWTEXT), System(COLOR_HIGHLIGHT)));
  // A change of theme comes with a change of colours: the setting is read again.
  setting_.Answer(false);
  SendMessageW(form.Handle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_TRUE(shows(kTitleGreen, kLime)) << "back to the window's own colours";
  {
    HighContrastPalette palette;
    setting_.Answer(true);
    SendMessageW(form.Handle(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_TRUE(shows(HighContrastPalette::kPalette[1].second, HighContrastPalette::kPalette[2].second));

    // The link is in the theme's link colour, not in its own blue.
    const core::Rect& link = form.Label2->BoundsRect();
    RECT onScreen{link.left, link.top, link.right, link.bottom};
    MapWindowPoints(form.Panel2->Handle(), nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
    const std::vector<std::uint32_t> pixels = input::ScreenPixels(onScreen);
    const auto count = [&](std::uint32_t rgb) { return std::count(pixels.begin(), pixels.end(), rgb); };
    EXPECT_EQ(count(0x0000FFu), 0);
    EXPECT_GT(count(0xFFFF00u), 0) << "the theme's link colour, yellow here";
  }
}

}  // namespace
}  // namespace dorvane::test
