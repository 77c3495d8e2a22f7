// What the main window shows of the pointer and the hook's events, in-process, on
// the two-monitor desktop that the test session lays out: 1920x1080 primary at the
// origin, 1280x1024 to its right.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/text_format.h"
#include "picture.h"
#include "support.h"

namespace dorvane::test {
namespace {

namespace mm = core::mouse_message;

using input::MonitorNumberAt;
using input::MonitorRects;

MSLLHOOKSTRUCT Event(int x, int y, std::int16_t wheel = 0) {
  MSLLHOOKSTRUCT event{};
  event.pt = {x, y};
  event.mouseData = static_cast<DWORD>(static_cast<std::uint16_t>(wheel)) << 16;
  return event;
}

// One hook event, then what the message loop does after it: at once, or at the
// next tick of the position timer for a move while the pointer keeps moving.
void Hook(app::TFrmMain& form, unsigned message, const MSLLHOOKSTRUCT& event) {
  form.MouseEvent(message, event);
  PumpMessages(1000, [&] { return !form.HookEventsPending(); });
}

std::vector<std::wstring> LogLines(app::TFrmMain& form) {
  std::vector<std::wstring> lines;
  for (int i = 0; i < form.ListBoxLogAction->Count(); ++i) lines.push_back(form.ListBoxLogAction->Item(i));
  return lines;
}

class MainWindowTrackingTest : public TwoMonitorTest {};

TEST_F(MainWindowTrackingTest, CreationFillsTheTextsAndDetectsSilently) {
  SetCursorPos(1950, 40);
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  ASSERT_TRUE(form.ToggleSwitchMakeSoundOnScreenChange->IsOn());

  EXPECT_EQ(form.LabelCurrentMousePosition->Caption(), L"");
  EXPECT_EQ(form.ListBoxLogAction->Count(), 0);
  EXPECT_EQ(form.OldMonitorNum(), right_);
  EXPECT_EQ(form.JvTrayIcon->IconIndex(), right_);
  EXPECT_EQ(program.Sounds(), 0);

  const std::vector<std::wstring> detected = form.MemoDetectedScreen->Lines();
  ASSERT_EQ(detected.size(), 2u);
  const std::wstring primaryLine = L"Monitor " + std::to_wstring(left_) + L" : 1920x1080  96 ppi (Primary)";
  const std::wstring secondLine = L"Monitor " + std::to_wstring(right_) + L" : 1280x1024  96 ppi ";
  EXPECT_EQ(detected[static_cast<std::size_t>(left_)], primaryLine);
  EXPECT_EQ(detected[static_cast<std::size_t>(right_)], secondLine);

  const std::vector<std::wstring> info = form.Memo2->Lines();
  ASSERT_EQ(info.size(), 1u + 8u * 2u);
  EXPECT_EQ(info[0], L"Current Monitor (mdNearest) : " + std::to_wstring(right_));
  const std::size_t block = 1 + 8 * static_cast<std::size_t>(right_);
  EXPECT_EQ(info[block + 1], L"Monitor : " + std::to_wstring(right_));
  EXPECT_EQ(info[block + 2], L"Screen Width : 1920");
  EXPECT_EQ(info[block + 3], L"Screen Height : 1080");
  EXPECT_EQ(info[block + 4], L"Top : 0");
  EXPECT_EQ(info[block + 5], L"Left : 1920");
  EXPECT_EQ(info[block + 6], L"Width : 1280");
  EXPECT_EQ(info[block + 7], L"Height : 1024");
}

TEST_F(MainWindowTrackingTest, BoundaryColumnsAndSoundFollowTheOption) {
  SetCursorPos(100, 100);
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  ASSERT_EQ(form.OldMonitorNum(), left_);

  struct Step {
    int x;
    int expected;
  };
  // The pointer's 5x5 square counts for the monitor holding most of it, so the
  // last two columns of the left monitor already belong to the right one.
  const Step steps[] = {{1917, left_}, {1918, right_}, {1919, right_}, {1920, right_},
                        {1917, left_}, {1919, right_}, {0, left_},     {3199, right_}};
  int changes = 0;
  int previous = left_;
  for (const Step& step : steps) {
    Hook(form, mm::kMove, Event(step.x, 500));
    EXPECT_EQ(form.OldMonitorNum(), step.expected) << "x " << step.x;
    EXPECT_EQ(form.JvTrayIcon->IconIndex(), step.expected) << "x " << step.x;
    EXPECT_EQ(form.Memo2->Lines().at(0), L"Current Monitor (mdNearest) : " + std::to_wstring(step.expected));
    if (step.expected != previous) ++changes;
    previous = step.expected;
  }
  EXPECT_EQ(program.Sounds(), changes);

  form.ToggleSwitchMakeSoundOnScreenChange->SetChecked(false);
  Hook(form, mm::kMove, Event(10, 10));
  Hook(form, mm::kMove, Event(2000, 10));
  EXPECT_EQ(form.OldMonitorNum(), right_);
  EXPECT_EQ(program.Sounds(), changes) << "a change with the sound off stays silent";
}

// Inside the hook the cursor is still where it was before the event: a detection
// that runs while a crossing is queued reads the old position. The hook's latest
// event has the last word, whatever the order in which the two arrive.
TEST_F(MainWindowTrackingTest, ADetectionWhileACrossingIsQueuedShowsTheCrossing) {
  SetCursorPos(100, 100);
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  ASSERT_EQ(form.OldMonitorNum(), left_);
  struct Case {
    const char* what;
    std::vector<POINT> queued;  // hook events not yet applied; the cursor stays at (100, 100)
    int shown;
  };
  const Case cases[] = {
      {"one crossing", {{2500, 500}}, right_},
      {"there and back", {{2500, 500}, {300, 500}}, left_},
      {"there, then along", {{2500, 500}, {2600, 500}, {2700, 600}}, right_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hook(form, mm::kMove, Event(100, 100));
    ASSERT_EQ(form.OldMonitorNum(), left_);
    for (const POINT& p : c.queued) form.MouseEvent(mm::kMove, Event(p.x, p.y));
    form.UpdateCurrentMonitor();
    EXPECT_EQ(form.OldMonitorNum(), c.shown);
    PumpMessages(200);
    EXPECT_EQ(form.OldMonitorNum(), c.shown) << "after the loop ran";
    EXPECT_EQ(form.JvTrayIcon->IconIndex(), c.shown);
  }
}

// A hook point past the desktop's edge (pushed against an outer edge, or into the
// corner below the shorter monitor) counts as on the monitor the pointer was on,
// where the system keeps the cursor: no flip to the neighbour and back, no sound;
// the position shows the hook's own point.
TEST_F(MainWindowTrackingTest, APointPastTheDesktopsEdgeStaysOnThePointersMonitor) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  struct Case {
    const char* what;
    POINT from;  // on a monitor
    POINT past;  // on none
  };
  // The corner's point is 5 px from the left monitor and 6 px from the right one.
  const Case cases[] = {
      {"below the shorter monitor, from it", {2500, 500}, {1925, 1030}},
      {"below the shorter monitor, from the taller one", {1800, 1000}, {1925, 1030}},
      {"past the outer right edge", {3000, 500}, {3210, 500}},
      {"diagonally past the outer corner", {3100, 1000}, {3215, 1040}},
      {"past the left edge, at a negative x", {100, 500}, {-7, 500}},
      {"past the top", {2500, 10}, {2500, -3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hook(form, mm::kMove, Event(c.from.x, c.from.y));
    const int monitor = MonitorNumberAt(c.from.x, c.from.y);
    ASSERT_EQ(form.OldMonitorNum(), monitor);
    const int sounds = program.Sounds();
    Hook(form, mm::kMove, Event(c.past.x, c.past.y));
    EXPECT_EQ(form.OldMonitorNum(), monitor);
    EXPECT_EQ(form.JvTrayIcon->IconIndex(), monitor);
    EXPECT_EQ(program.Sounds(), sounds);
    EXPECT_EQ(form.LabelCurrentMousePosition->Caption(), fw::Widen(core::PositionText(c.past.x, c.past.y)));
  }
}

TEST_F(MainWindowTrackingTest, SameMonitorChangesNothing) {
  SetCursorPos(100, 100);
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  form.Memo2->SetText(L"typed by the user");
  Hook(form, mm::kMove, Event(500, 500));
  EXPECT_EQ(form.Memo2->Text(), L"typed by the user");
  EXPECT_EQ(program.Sounds(), 0);
}

TEST_F(MainWindowTrackingTest, PositionTextFollowsEveryEvent) {
  SetCursorPos(100, 100);
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  Hook(form, mm::kMove, Event(-1280, 200));
  EXPECT_EQ(form.LabelCurrentMousePosition->Caption(), L"X: -1280  Y: 200");
  Hook(form, mm::kLeftDown, Event(3199, 1023));
  EXPECT_EQ(form.LabelCurrentMousePosition->Caption(), L"X: 3199  Y: 1023");
}

TEST_F(MainWindowTrackingTest, LogFollowsTheOptionAndKeepsTheLastLineSelected) {
  SetCursorPos(100, 100);
  ProgramFixture program;
  app::TFrmMain& form = program.Form();

  Hook(form, mm::kLeftDown, Event(5, 6));
  EXPECT_EQ(form.ListBoxLogAction->Count(), 0) << "logging is off by default";

  form.ToggleSwitchLogMouseAction->SetChecked(true);
  Hook(form, mm::kMove, Event(5, 6));
  EXPECT_EQ(form.ListBoxLogAction->ItemIndex(), -1) << "a move on an empty log selects nothing";

  Hook(form, mm::kLeftDown, Event(-5, 6));
  Hook(form, mm::kLeftUp, Event(-4, 7));
  Hook(form, mm::kWheel, Event(1, 1, 120));
  Hook(form, mm::kWheel, Event(1, 1, 0));
  Hook(form, mm::kWheel, Event(1, 1, -120));
  Hook(form, mm::kExtraDown, Event(1, 1));
  Hook(form, mm::kHorizontalWheel, Event(1, 1, 120));
  Hook(form, mm::kRightDown, Event(2, 3));
  Hook(form, mm::kRightUp, Event(2, 3));
  Hook(form, mm::kMiddleDown, Event(8, 9));
  Hook(form, mm::kMiddleUp, Event(8, 9));
  Hook(form, mm::kLeftDouble, Event(8, 9));
  const std::vector<std::wstring> expected = {
      L"pressed left button (-5, 6)",   L"released left button (-4, 7)", L"scrolled wheel (up)",
      L"scrolled wheel (down)",         L"scrolled wheel (down)",        L"pressed right button (2, 3)",
      L"released right button (2, 3)",  L"pressed middle button (8, 9)", L"released middle button (8, 9)",
  };
  EXPECT_EQ(LogLines(form), expected);
  EXPECT_EQ(form.ListBoxLogAction->ItemIndex(), static_cast<int>(expected.size()) - 1);

  // A move re-selects the last line after the user picked another one.
  form.ListBoxLogAction->SetItemIndex(0);
  Hook(form, mm::kMove, Event(5, 6));
  EXPECT_EQ(form.ListBoxLogAction->ItemIndex(), static_cast<int>(expected.size()) - 1);

  // Off keeps the lines and stops both logging and re-selection; on continues.
  form.ToggleSwitchLogMouseAction->SetChecked(false);
  form.ListBoxLogAction->SetItemIndex(0);
  Hook(form, mm::kLeftDown, Event(5, 6));
  EXPECT_EQ(form.ListBoxLogAction->Count(), static_cast<int>(expected.size()));
  EXPECT_EQ(form.ListBoxLogAction->ItemIndex(), 0);
  form.ToggleSwitchLogMouseAction->SetChecked(true);
  Hook(form, mm::kLeftUp, Event(5, 6));
  EXPECT_EQ(form.ListBoxLogAction->Item(static_cast<int>(expected.size())), L"released left button (5, 6)");
}

// The hook leaves the list box alone: a visible list's scroll bar can take
// milliseconds to change, and the whole desktop's mouse waits for the hook.
TEST_F(MainWindowTrackingTest, LogLinesReachTheListAfterTheHookAndTheOldestGoBeyondTheCapacity) {
  SetCursorPos(100, 100);
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  form.ToggleSwitchLogMouseAction->SetChecked(true);

  form.MouseEvent(mm::kLeftDown, Event(1, 2));
  EXPECT_EQ(form.ListBoxLogAction->Count(), 0) << "the hook itself touched the list";
  PumpMessages(0);
  EXPECT_EQ(LogLines(form), std::vector<std::wstring>{L"pressed left button (1, 2)"});

  form.SetLogCapacity(5);
  for (int i = 2; i <= 8; ++i) form.MouseEvent(mm::kLeftUp, Event(i, 0));
  PumpMessages(0);
  const std::vector<std::wstring> newest = {
      L"released left button (4, 0)", L"released left button (5, 0)", L"released left button (6, 0)",
      L"released left button (7, 0)", L"released left button (8, 0)"};
  EXPECT_EQ(LogLines(form), newest);
  EXPECT_EQ(form.ListBoxLogAction->ItemIndex(), 4);
}

// Real input through the installed hook. Inside the hook the cursor position is
// still the one before the event, so a single jump must be judged by the event's
// own point.
TEST_F(MainWindowTrackingTest, RealInputReachesTheHookAndASingleJumpIsSeen) {
  SetCursorPos(100, 100);
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  form.ToggleSwitchLogMouseAction->SetChecked(true);
  ASSERT_TRUE(app::HookHandle);
  PumpMessages(100);

  SendMoveTo(2000, 100);  // one jump onto the right monitor
  PumpMessages(3000, [&] { return form.LabelCurrentMousePosition->Caption() == L"X: 2000  Y: 100"; });
  EXPECT_EQ(form.LabelCurrentMousePosition->Caption(), L"X: 2000  Y: 100");
  EXPECT_EQ(form.OldMonitorNum(), right_);
  EXPECT_EQ(form.Memo2->Lines().at(0), L"Current Monitor (mdNearest) : " + std::to_wstring(right_));

  SendClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  PumpMessages(3000, [&] { return form.ListBoxLogAction->Count() == 2; });
  const std::vector<std::wstring> expected = {L"pressed left button (2000, 100)", L"released left button (2000, 100)"};
  EXPECT_EQ(LogLines(form), expected);
  EXPECT_EQ(form.ListBoxLogAction->ItemIndex(), 1);
  EXPECT_TRUE(program.Reports().empty());
}

TEST_F(MainWindowTrackingTest, DestructionRemovesTheHookBeforeTheWindowGoes) {
  SetCursorPos(100, 100);
  const long windows = fw::HandleCounts::Live(fw::HandleKind::Window);
  {
    ProgramFixture program;
    ASSERT_TRUE(app::HookHandle);
  }
  EXPECT_FALSE(app::HookHandle);
  EXPECT_EQ(app::FrmMain, nullptr);
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::Hook), 0);
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::Window), windows);
}

TEST_F(MainWindowTrackingTest, FrenchTextsKeepTheirAccentsFromDefinitionToScreen) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  EXPECT_EQ(form.Caption(), L"Ostrel Informatique");
  EXPECT_EQ(form.TitledPanelDetectedScreen->Title(), L"Ecrans d\u00e9tect\u00e9s");
  EXPECT_EQ(form.TitledPanelScreenInformations->Title(), L"Informations \u00e9crans");
  EXPECT_EQ(form.TitledPanelParameters->Title(), L"Param\u00e8trage");
  EXPECT_EQ(form.TitledPanelLogAction->Title(), L"Log action");
  EXPECT_EQ(form.ToggleSwitchMakeSoundOnScreenChange->StateCaptions().CaptionOn(), L"Jouer un son au changement d'\u00e9cran");
  EXPECT_EQ(form.ToggleSwitchKeepApplicationOnTop->StateCaptions().CaptionOff(), L"Garder l'application au dessus");
  EXPECT_EQ(form.ToggleSwitchLogMouseAction->Caption(), L"\"Loguer\" les actions de la souris");
  const std::wstring note = L"(Peut ralentir l\u00e9g\u00e8rement la r\u00e9activit\u00e9 de la souris)";
  ASSERT_EQ(form.Label1->Caption(), note);

  // The note as the panel paints it, against the same text drawn here: the accents
  // are real glyphs, not bytes of another encoding.
  const Picture painted(*form.TitledPanelParameters);
  const core::Rect at = form.Label1->BoundsRect();
  HDC screen = GetDC(nullptr);
  HDC drawn = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, at.Width(), at.Height());
  HGDIOBJ previousBitmap = SelectObject(drawn, bitmap);
  HGDIOBJ previousFont = SelectObject(drawn, form.Label1->Font().Handle());
  RECT all{0, 0, at.Width(), at.Height()};
  FillRect(drawn, &all, GetSysColorBrush(COLOR_WINDOW));
  SetBkMode(drawn, TRANSPARENT);
  SetTextColor(drawn, GetSysColor(COLOR_WINDOWTEXT));
  DrawTextW(drawn, note.c_str(), -1, &all, DT_SINGLELINE | DT_NOPREFIX);
  const std::vector<std::uint32_t> expected = input::DcPixels(drawn, RECT{0, 0, at.Width(), at.Height()});
  SelectObject(drawn, previousFont);
  SelectObject(drawn, previousBitmap);
  DeleteObject(bitmap);
  DeleteDC(drawn);
  ReleaseDC(nullptr, screen);
  int differing = 0;
  for (int y = 0; y < at.Height(); ++y) {
    for (int x = 0; x < at.Width(); ++x) {
      const COLORREF p = painted.At(at.left + x, at.top + y);  // 0x00BBGGRR
      const std::uint32_t rgb = (GetRValue(p) << 16) | (GetGValue(p) << 8) | GetBValue(p);
      differing += rgb != expected[static_cast<std::size_t>(y * at.Width() + x)];
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(at.Width(), 200) << "the label sized itself to its text";
}

}  // namespace
}  // namespace dorvane::test
