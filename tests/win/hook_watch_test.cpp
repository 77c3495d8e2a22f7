// What the hook's watch does where Windows keeps input from the hook or the pointer
// cannot be read, in-process on the two-monitor desktop of the test session:
// 1920x1080 primary at the origin, 1280x1024 to its right. Wine has no integrity
// levels, no secure desktop and no real sleep: seams answer the level of another
// process's window and make the pointer unreadable, and the hook is removed behind
// the program's back where Windows would keep input from it.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/text_format.h"
#include "framework/handles.h"
#include "framework/screen.h"
#include "support.h"

namespace dorvane::test {
namespace {


// Shorter waits than the program's, so that a test waits out a silence in a second.
struct ShortWaits : ScopedOverride<core::HookWatchTimes> {
  explicit ShortWaits(core::HookWatchTimes times) : ScopedOverride(app::WatchTimes, times) {}
};

core::HookWatchTimes Times(std::uint64_t silenceMs, std::uint64_t reinstallPauseMs = 60000) {
  core::HookWatchTimes times;
  times.silenceMs = silenceMs;
  times.reinstallPauseMs = reinstallPauseMs;
  return times;
}

class HookWatchTest : public TwoMonitorTest {
 protected:
  void SetUp() override {
    TwoMonitorTest::SetUp();
    SetCursorPos(100, 100);
  }
  void TearDown() override { SetCursorPos(100, 100); }
  static bool Shows(app::TFrmMain& form, int monitor) {
    const std::vector<std::wstring> memo = form.Memo2->Lines();
    return form.OldMonitorNum() == monitor && form.JvTrayIcon->IconIndex() == monitor && !memo.empty() &&
           memo[0] == L"Current Monitor (mdNearest) : " + std::to_wstring(monitor);
  }
  static std::wstring Position(POINT p) { return fw::Widen(core::PositionText(p.x, p.y)); }
  // Wine hands raw input to no window while none is in front, as after the end of
  // another test's window; Windows hands it to a listener in the background anyway.
  static void BringToFront(app::TFrmMain& form) {
    form.Show();
    SetForegroundWindow(form.Handle());
    PumpMessages(200);
  }
};

// An elevated window in front keeps every input from the hook (removed here, as
// Windows withholds the input): the pointer is read instead, each crossing shows
// and sounds as the hook's would, the log gets nothing, and the hook is never
// installed again in vain. Once the window has gone, the silence is a loss again.
TEST_F(HookWatchTest, AHigherWindowInFrontIsFollowedByReadingThePointerAndNothingIsReinstalled) {
  const ShortWaits waits(Times(800));
  OtherWindow other(RECT{700, 700, 900, 800}, OtherWindow::Place::Front);
  ASSERT_NE(other.Window(), nullptr);
  const HigherProcess higher(other);
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  form.ToggleSwitchLogMouseAction->SetIsOn(true);
  ASSERT_TRUE(Shows(form, left_));
  const int installs = app::HookHandle.Installs();
  ASSERT_TRUE(UnhookWindowsHookEx(app::HookHandle.get()));
  SetForegroundWindow(other.Window());
  PumpMessages(3000, [&] { return form.Watch().LookingUp(); });
  ASSERT_TRUE(form.Watch().LookingUp()) << "the higher window in front was not found";

  const POINT route[] = {{2500, 300}, {600, 500}, {3000, 900}};
  for (const POINT p : route) {
    SendMoveTo(p.x, p.y);
    const int expected = input::MonitorNumberAt(p.x, p.y);
    PumpMessages(1500,
                 [&] { return Shows(form, expected) && form.LabelCurrentMousePosition->Caption() == Position(p); });
    EXPECT_TRUE(Shows(form, expected)) << p.x;
    EXPECT_EQ(form.LabelCurrentMousePosition->Caption(), Position(p));
  }
  // A click on the elevated window, which keeps it in front.
  SendMoveTo(800, 750);
  PumpMessages(1500, [&] { return Shows(form, left_); });
  SendClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  PumpMessages(500);
  EXPECT_TRUE(form.Watch().LookingUp());
  EXPECT_EQ(program.Sounds(), 4) << "each crossing is a real one";
  EXPECT_EQ(form.ListBoxLogAction->Count(), 0) << "no button is seen while the hook is deaf";
  EXPECT_EQ(app::HookHandle.Installs(), installs);
  EXPECT_EQ(form.Watch().Losses(), 0);
  EXPECT_FALSE(form.Watch().ListeningForRawInput()) << "the look-ups replace the raw input";

  other.End();
  BringToFront(form);
  SendMoveTo(2600, 400);
  PumpMessages(1500, [&] { return !form.Watch().LookingUp(); });
  EXPECT_FALSE(form.Watch().LookingUp()) << "the look-ups go on with nothing higher around";
  SendMoveTo(2700, 500);
  PumpMessages(3000, [&] { return app::HookHandle.Installs() == installs + 1; });
  EXPECT_EQ(app::HookHandle.Installs(), installs + 1) << "with nothing higher around, the deaf hook is lost";
  EXPECT_FALSE(form.Watch().LookingUp());
}

// Windows tells of a new foreground window at once: the look-ups start well before
// the hook's silence would have ended. Wine calls a foreground event's hooks only in
// the process whose window comes to the front, so the test hands the event on as
// the event hook does.
TEST_F(HookWatchTest, AHigherWindowComingToTheFrontStartsTheLookUpsBeforeTheSilenceEnds) {
  const ShortWaits waits(Times(6000));
  OtherWindow plain(RECT{700, 500, 900, 600}, OtherWindow::Place::Behind);
  OtherWindow other(RECT{700, 700, 900, 800}, OtherWindow::Place::Behind);
  ASSERT_NE(other.Window(), nullptr);
  const HigherProcess higher(other);
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  SendMoveTo(300, 300);
  PumpMessages(1000, [&] { return form.LabelCurrentMousePosition->Caption() == Position({300, 300}); });
  const ULONGLONG moved = GetTickCount64();
  ASSERT_NE(plain.Window(), nullptr);
  SetForegroundWindow(plain.Window());
  form.Watch().ForegroundChanged(plain.Window());
  EXPECT_FALSE(form.Watch().LookingUp()) << "a window of the same level";

  SetForegroundWindow(other.Window());
  form.Watch().ForegroundChanged(other.Window());
  EXPECT_TRUE(form.Watch().LookingUp()) << "the higher window coming to the front was not heard";
  EXPECT_LT(GetTickCount64() - moved, 6000u);
  const int installs = app::HookHandle.Installs();
  SendMoveTo(2500, 300);
  PumpMessages(1500, [&] { return Shows(form, right_); });
  EXPECT_TRUE(Shows(form, right_));
  EXPECT_EQ(app::HookHandle.Installs(), installs);
}

// The hook goes deaf while the pointer is over an elevated window that is not in
// front: found when the silence ends, by the window under the pointer.
TEST_F(HookWatchTest, AHigherWindowUnderThePointerIsFollowedWhileAnotherHasTheFocus) {
  const ShortWaits waits(Times(800));
  OtherWindow other(RECT{1500, 200, 2500, 800}, OtherWindow::Place::Behind);
  ASSERT_NE(other.Window(), nullptr);
  const HigherProcess higher(other);
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  ASSERT_NE(GetForegroundWindow(), other.Window());
  SendMoveTo(1600, 500);
  PumpMessages(1500, [&] { return form.LabelCurrentMousePosition->Caption() == Position({1600, 500}); });
  const int installs = app::HookHandle.Installs();
  ASSERT_TRUE(UnhookWindowsHookEx(app::HookHandle.get()));
  PumpMessages(3000, [&] { return form.Watch().LookingUp(); });
  ASSERT_TRUE(form.Watch().LookingUp()) << "the higher window under the pointer was not found";

  for (const POINT p : {POINT{2400, 600}, POINT{1700, 300}}) {
    SendMoveTo(p.x, p.y);
    const int expected = input::MonitorNumberAt(p.x, p.y);
    PumpMessages(1500, [&] { return Shows(form, expected); });
    EXPECT_TRUE(Shows(form, expected)) << p.x;
  }
  EXPECT_EQ(program.Sounds(), 2);
  EXPECT_EQ(app::HookHandle.Installs(), installs);
  EXPECT_NE(GetForegroundWindow(), other.Window());
}

// Another program moves the pointer (a pointer tool's "next monitor"): shown when
// the hook's silence ends, with its sound, without a reinstall; the hook's next
// event reports its own monitor.
TEST_F(HookWatchTest, APointerMovedByAnotherProgramIsShownWhenTheSilenceEnds) {
  const ShortWaits waits(Times(1000));
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  const int installs = app::HookHandle.Installs();
  SendMoveTo(300, 300);
  PumpMessages(300);
  SetCursorPos(2500, 500);
  const ULONGLONG moved = GetTickCount64();
  PumpMessages(3000, [&] { return Shows(form, right_); });
  EXPECT_TRUE(Shows(form, right_));
  EXPECT_GE(GetTickCount64() - moved, 600u) << "shown before the silence ended";
  EXPECT_EQ(program.Sounds(), 1);
  EXPECT_EQ(app::HookHandle.Installs(), installs);
  EXPECT_EQ(form.Watch().Losses(), 0);

  SendMoveTo(400, 400);
  PumpMessages(1500, [&] { return Shows(form, left_); });
  EXPECT_TRUE(Shows(form, left_));
  EXPECT_EQ(program.Sounds(), 2);
  EXPECT_EQ(app::HookHandle.Installs(), installs);
}

// Pushed against the desktop's edge, the hook's point lies past it while the
// system keeps the cursor on the desktop: at the end of the silence the pointer
// read is where the clamped point says, which is no move by another program. Only
// a real move makes the watch look again (one more read of the pointer).
TEST_F(HookWatchTest, APointPastTheEdgeIsNoMoveByAnotherProgramWhenTheSilenceEnds) {
  struct Case {
    const char* what;
    POINT hook;    // the last event's point
    POINT cursor;  // where the system keeps the cursor
    bool moved;
  };
  const Case cases[] = {
      {"at rest inside", {2500, 500}, {2500, 500}, false},
      {"below the shorter monitor, where the neighbour is nearer", {1925, 1030}, {1925, 1023}, false},
      {"moved by another program", {2500, 500}, {300, 300}, true},
  };
  const ShortWaits waits(Times(300));
  int restingReads = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCursorPos(2500, 500);
    ProgramFixture program;
    app::TFrmMain& form = program.Form();
    ASSERT_TRUE(Shows(form, right_));
    int reads = 0;
    const ScopedOverride<decltype(app::ReadCursorPos)> clipped(app::ReadCursorPos, [&](POINT& p) {
      ++reads;
      p = c.cursor;
      return true;
    });
    MSLLHOOKSTRUCT event{};
    event.pt = c.hook;
    form.MouseEvent(core::mouse_message::kMove, event);
    PumpMessages(1000, [&] { return !form.HookEventsPending(); });
    reads = 0;
    PumpMessages(800);
    EXPECT_GT(reads, 0) << "the silence did not end";
    if (!c.moved) {
      if (restingReads < 0) restingReads = reads;
      EXPECT_EQ(reads, restingReads) << "taken for a move by another program";
      EXPECT_TRUE(Shows(form, right_));
      EXPECT_EQ(program.Sounds(), 0);
    } else {
      EXPECT_GT(reads, restingReads) << "the case shows nothing: a real move is not looked at either";
      EXPECT_TRUE(Shows(form, left_));
      EXPECT_EQ(program.Sounds(), 1);
    }
  }
}

// The lock screen, the sign-in screen after a resume, another user's session: the
// pointer cannot be read, and no look made then shows anything or plays a sound.
TEST_F(HookWatchTest, ALookThatCannotReadThePointerChangesNothing) {
  struct Case {
    const char* what;
    void (*look)(app::TFrmMain& form);
  };
  const Case cases[] = {
      {"locked", [](app::TFrmMain&) { SendMessageW(fw::Application->Handle(), WM_WTSSESSION_CHANGE, 7, 1); }},
      {"disconnected", [](app::TFrmMain&) { SendMessageW(fw::Application->Handle(), WM_WTSSESSION_CHANGE, 2, 1); }},
      {"resumed",
       [](app::TFrmMain& form) { SendMessageW(form.Handle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0); }},
      {"a lookup missed",
       [](app::TFrmMain&) {
         fw::Screen->FindMonitor(reinterpret_cast<HMONITOR>(static_cast<std::intptr_t>(0x7654321)));
       }},
      {"the hook's silence ended", [](app::TFrmMain&) { PumpMessages(1500); }},
  };
  const ShortWaits waits(Times(600));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCursorPos(2500, 500);
    ProgramFixture program;
    app::TFrmMain& form = program.Form();
    ASSERT_TRUE(Shows(form, right_));
    const std::vector<std::wstring> memo = form.Memo2->Lines();
    {
      const ScopedOverride<decltype(app::ReadCursorPos)> unreadable(app::ReadCursorPos, [](POINT&) { return false; });
      c.look(form);
      PumpMessages(300);
      EXPECT_TRUE(Shows(form, right_));
      EXPECT_EQ(form.Memo2->Lines(), memo);
      EXPECT_EQ(program.Sounds(), 0);
    }
    // Back at the desktop, the pointer where it was: still nothing to show.
    SendMessageW(fw::Application->Handle(), WM_WTSSESSION_CHANGE, 8 /* WTS_SESSION_UNLOCK */, 1);
    PumpMessages(300);
    EXPECT_TRUE(Shows(form, right_));
    EXPECT_EQ(program.Sounds(), 0);
  }
}

// The first look at start shows a digit even where the pointer cannot be read: the
// origin's monitor, silently.
TEST_F(HookWatchTest, AtStartAnUnreadablePointerCountsAsAtTheOrigin) {
  SetCursorPos(2500, 500);
  const ScopedOverride<decltype(app::ReadCursorPos)> unreadable(app::ReadCursorPos, [](POINT&) { return false; });
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  EXPECT_TRUE(Shows(form, left_));
  EXPECT_EQ(program.Sounds(), 0);
}

// A hook that stays deaf right after it was installed again is not installed again
// at every move, only once the pause is over.
TEST_F(HookWatchTest, AReinstallInVainIsNotRepeatedBeforeThePauseEnds) {
  const ShortWaits waits(Times(600, 4000));
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  BringToFront(form);
  const int installs = app::HookHandle.Installs();
  PumpMessages(3000, [&] { return form.Watch().ListeningForRawInput(); });
  ASSERT_TRUE(UnhookWindowsHookEx(app::HookHandle.get()));
  SendMoveTo(2500, 300);
  PumpMessages(2000, [&] { return app::HookHandle.Installs() == installs + 1; });
  ASSERT_EQ(app::HookHandle.Installs(), installs + 1)
      << "listening " << form.Watch().ListeningForRawInput() << ", looking up " << form.Watch().LookingUp();
  const ULONGLONG reinstalled = GetTickCount64();
  // Deaf again at once, as behind something this program cannot see.
  ASSERT_TRUE(UnhookWindowsHookEx(app::HookHandle.get()));
  PumpMessages(1500, [&] { return form.Watch().ListeningForRawInput(); });
  for (int i = 0; GetTickCount64() - reinstalled < 3000; ++i) {
    SendMoveTo(300 + 40 * (i % 10), 400);
    PumpMessages(250);
  }
  EXPECT_EQ(app::HookHandle.Installs(), installs + 1) << "installed again before the pause was over";
  PumpMessages(static_cast<int>(4000 - std::min<ULONGLONG>(GetTickCount64() - reinstalled, 4000)) + 100);
  SendMoveTo(2600, 300);
  PumpMessages(2000, [&] { return app::HookHandle.Installs() == installs + 2; });
  EXPECT_EQ(app::HookHandle.Installs(), installs + 2) << "not installed again once the pause was over";
  EXPECT_EQ(form.Watch().Losses(), 2);
}

}  // namespace
}  // namespace dorvane::test
