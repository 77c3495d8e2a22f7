/*
 * Runs the decisions about monitors, detections, hook events and the log selection on plain
 * values, without a real pointer or hook. Sightings carry the identities that SameMonitor tells
 * apart; JudgeSighting weighs a new sighting against the last one and its cause, and
 * JudgeSightings does so through a burst, where each sighting becomes the last one for the next.
 * DetectionPoint and PointOnDesktop settle which point counts. The monitor constants are shared by
 * several tables, so a change to one of them touches many expected results.
 */
#include "core/tracking.h"

#include "core/text_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace dorvane::core {
namespace {

// Two monitors side by side, as the system knows them.
const MonitorIdentity kLeft{0x1001, {0, 0, 1920, 1080}, u"\\\\.\\DISPLAY1"};
// Rectangles are left, top, right, bottom, and the right and bottom edges lie outside: 1920 to
// 3200 is 1280 pixels wide, and x = 1920 belongs to this monitor, not to kLeft.
const MonitorIdentity kRight{0x1002, {1920, 0, 3200, 1024}, u"\\\\.\\DISPLAY2"};
// As a system without device names reports them.
const MonitorIdentity kLeftUnnamed{0x1001, {0, 0, 1920, 1080}, u""};
// Handle and rectangle equal those of kRight, so that the absent name is the one difference.
const MonitorIdentity kRightUnnamed{0x1002, {1920, 0, 3200, 1024}, u""};

// The 2 is the number of monitors counted, in keeping with the pair above; the test of the long
// burst reads it back.
MonitorSighting Seen(std::int32_t number, const MonitorIdentity& monitor) { return {number, monitor, 2}; }

// Two names decide alone, whatever the handles and rectangles say. If even one name is absent, an
// equal handle or an equal rectangle is enough, so 0x2001 without a name matches the named kLeft
// by its bounds. Neither two zero handles nor two empty rectangles count as equal.
TEST(SameMonitor, ByDeviceNameElseByHandleOrByANonEmptyRectangle) {
  struct Case {
    MonitorIdentity a, b;
    bool same;
  };
  const Case cases[] = {
      {kLeft, kLeft, true},
      {kLeft, kRight, false},
      // A change of resolution: a new rectangle, maybe a new handle, the same device.
      {{0x2002, {1920, 0, 3520, 900}, kRight.device}, kRight, true},
      // A handle the system gave again to another device, or another device where
      // the gone one was: the names tell them apart.
      {{kLeft.handle, kRight.bounds, kRight.device}, kLeft, false},
      {{0x2001, kLeft.bounds, kRight.device}, kLeft, false},
      // Without names on both sides: the handle, or the rectangle.
      {{0x2001, kLeft.bounds, u""}, kLeftUnnamed, true},
      {{kLeft.handle, {-1920, 0, 0, 1080}, u""}, kLeftUnnamed, true},
      {kLeftUnnamed, kRight, false},
      {{0x2001, kLeft.bounds, u""}, kLeft, true},
      // Two monitors that have gone both read as empty rectangles: not the same.
      {{0x3001, {}, u""}, {0x3002, {}, u""}, false},
      {{0, {}, u""}, {0, {}, u""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.handle << " vs " << c.b.handle);
    EXPECT_EQ(SameMonitor(c.a, c.b), c.same);
    // The answer must not depend on the order, which matters most where just one side has a name.
    EXPECT_EQ(SameMonitor(c.b, c.a), c.same);
  }
}

// A sound needs an earlier sighting, a monitor that is not the same one, a cause that allows it
// and the option on. Showing needs less: a new number or another monitor will do, and a display
// change shows any monitor found. So 0 to 1 on kLeft shows the new digit in silence, while kLeft
// to kRight, both numbered 0 after a rebuild, sounds.
TEST(JudgeSighting, WhatIsShownAndWhenTheSoundIsOwed) {
  using C = DetectionCause;
  struct Case {
    const char* what;
    MonitorSighting last, seen;
    C cause;
    bool soundOn;
    bool show, sound;
  };
  // A default sighting means no monitor. As the last one it says that nothing was shown yet, so
  // the next is shown silently; as the seen one it says that no monitor was found, so nothing is
  // shown.
  const MonitorSighting none;
  // Start, HookReinstalled, Resumed and DisplayChanged stay silent even when the monitor differs.
  // PointerSeen, PointerLookedUp, MovedUnheard and ListRebuilt may sound.
  const Case cases[] = {
      {"first detection is silent", none, Seen(1, kRight), C::PointerSeen, true, true, false},
      {"first detection after a rebuild is silent", none, Seen(0, kLeft), C::ListRebuilt, true, true, false},
      {"same monitor", Seen(0, kLeft), Seen(0, kLeft), C::PointerSeen, true, false, false},
      {"crossing", Seen(0, kLeft), Seen(1, kRight), C::PointerSeen, true, true, true},
      {"crossing, sound off", Seen(0, kLeft), Seen(1, kRight), C::PointerSeen, false, true, false},
      {"missed move found after a reinstall", Seen(0, kLeft), Seen(1, kRight), C::HookReinstalled, true, true, false},
      {"nothing missed after a reinstall", Seen(0, kLeft), Seen(0, kLeft), C::HookReinstalled, true, false, false},
      // A rebuilt list numbers the same monitor anew: the digit follows, silently.
      {"renumbered by a rebuild", Seen(0, kLeft), Seen(1, kLeft), C::ListRebuilt, true, true, false},
      {"renumbered, seen by the hook", Seen(0, kLeft), Seen(1, kLeft), C::PointerSeen, true, true, false},
      {"another monitor after a rebuild", Seen(0, kLeft), Seen(0, kRight), C::ListRebuilt, true, true, true},
      {"another monitor with the same number", Seen(1, kLeft), Seen(1, kRight), C::PointerSeen, true, true, true},
      {"rebuilt, same number, same monitor", Seen(1, kRight), Seen(1, kRight), C::ListRebuilt, true, false, false},
      {"new handles, same place", Seen(0, kLeftUnnamed), Seen(0, {0x2001, kLeft.bounds, u""}), C::ListRebuilt, true,
       false, false},
      // A display change shows the new geometry whatever it finds, and never sounds:
      // the pointer did not cross.
      {"resolution changed under the pointer", Seen(1, kRight), Seen(1, {0x1002, {1920, 0, 3520, 900}, kRight.device}),
       C::DisplayChanged, true, true, false},
      {"display changed, nothing moved", Seen(1, kRight), Seen(1, kRight), C::DisplayChanged, true, true, false},
      {"the pointer's monitor went", Seen(1, kRight), Seen(0, kLeft), C::DisplayChanged, true, true, false},
      {"renumbered by a display change", Seen(1, kRight), Seen(0, kRight), C::DisplayChanged, true, true, false},
      {"display changed, no monitor found", Seen(1, kRight), none, C::DisplayChanged, true, false, false},
      {"new handle and rectangle, seen by the hook", Seen(1, kRight),
       Seen(1, {0x2002, {1920, 0, 3520, 900}, kRight.device}), C::PointerSeen, true, false, false},
      {"no monitor found", Seen(0, kLeft), none, C::PointerSeen, true, false, false},
      // While a higher window keeps the hook deaf, a look-up stands for the hook.
      {"crossing found by a look-up", Seen(0, kLeft), Seen(1, kRight), C::PointerLookedUp, true, true, true},
      {"another program moved it across", Seen(0, kLeft), Seen(1, kRight), C::MovedUnheard, true, true, true},
      {"another program moved it within", Seen(0, kLeft), Seen(0, kLeft), C::MovedUnheard, true, false, false},
      {"renumbered when found moved", Seen(0, kLeft), Seen(1, kLeft), C::MovedUnheard, true, true, false},
      {"moved while asleep", Seen(0, kLeft), Seen(1, kRight), C::Resumed, true, true, false},
      {"the start's look, whatever was shown", Seen(0, kLeft), Seen(1, kRight), C::Start, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MonitorVerdict verdict = JudgeSighting(c.last, c.seen, c.cause, c.soundOn);
    EXPECT_EQ(verdict.show, c.show);
    EXPECT_EQ(verdict.sound, c.sound);
    // The screen plate is owed exactly where the sound would be with the option on,
    // whatever the option says.
    const bool owedWithSoundOn = JudgeSighting(c.last, c.seen, c.cause, true).sound;
    EXPECT_EQ(verdict.crossed, owedWithSoundOn);
    // Asks again with the option turned round, so each row checks the crossing under both
    // settings.
    EXPECT_EQ(JudgeSighting(c.last, c.seen, c.cause, !c.soundOn).crossed, owedWithSoundOn);
  }
}

// The lock screen and the sign-in screen make GetCursorPos fail: only the first
// look at start falls back on the origin, so that the icon shows a digit.
TEST(DetectionPoint, AnUnreadablePointerIsTheOriginAtStartAndNowhereOtherwise) {
  using C = DetectionCause;
  // Away from the origin, so that a point read cannot be mistaken for the fallback.
  const PointerPoint read{2500, 300};
  // The causes are listed by hand: a cause added to the enumeration is tested only once it is
  // added here too.
  const C causes[] = {C::Start,        C::PointerSeen,     C::PointerLookedUp, C::ListRebuilt,
                      C::MovedUnheard, C::HookReinstalled, C::Resumed,         C::DisplayChanged};
  for (const C cause : causes) {
    SCOPED_TRACE(static_cast<int>(cause));
    EXPECT_EQ(DetectionPoint(cause, read), read) << "a point read is always taken";
    const std::optional<PointerPoint> unreadable = DetectionPoint(cause, std::nullopt);
    if (cause == C::Start) {
      // The parentheses keep the macro from taking the comma between the braces as the end of an
      // argument.
      EXPECT_EQ(unreadable, (PointerPoint{0, 0}));
    } else {
      EXPECT_FALSE(unreadable.has_value());
    }
  }
}

// 1920x1080 at the origin beside 1280x1024 on its right, and a monitor left of and
// above the primary, in negative coordinates.
TEST(PointOnDesktop, APointOnNoMonitorIsClampedIntoThePreviousMonitor) {
  // The order matters, as the previous monitor is given by its index here. The third touches the
  // primary only at the corner: its last pixel is (-1, -1), and the primary starts at (0, 0).
  const Rect monitors[] = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}, {-1280, -1024, 0, 0}};
  constexpr std::optional<std::size_t> kNone;
  struct Case {
    const char* what;
    PointerPoint point;
    // An index into the list of monitors. None, or one past the end such as 7, leaves the point as
    // it came.
    std::optional<std::size_t> previous;
    PointerPoint expected;
  };
  // A point inside any monitor is kept, even if it is not the previous one. Otherwise each
  // coordinate is clamped by itself, to one less than the right or bottom edge at most. From
  // monitor 0, (1925, 1030) becomes (1919, 1030), since 1030 is still above 1080; from monitor 1
  // it becomes (1925, 1023), since 1925 is already inside.
  const Case cases[] = {
      {"inside the first", {100, 200}, 0, {100, 200}},
      {"inside another than the previous: a crossing", {2500, 500}, 0, {2500, 500}},
      {"the last pixel of a monitor", {3199, 1023}, 1, {3199, 1023}},
      {"past the outer right edge", {3205, 500}, 1, {3199, 500}},
      {"past the bottom edge", {800, 1090}, 0, {800, 1079}},
      {"below the shorter monitor, from it", {1925, 1030}, 1, {1925, 1023}},
      {"below the shorter monitor, from the taller one", {1925, 1030}, 0, {1919, 1030}},
      {"diagonally past the outer corner", {3210, 1040}, 1, {3199, 1023}},
      {"past the top of the primary: left of the monitor above", {100, -5}, 0, {100, 0}},
      {"inside the monitor in negative coordinates", {-5, -5}, 0, {-5, -5}},
      {"past its left edge", {-1290, -500}, 2, {-1280, -500}},
      {"past its bottom, beside the primary's top", {-10, 3}, 2, {-10, -1}},
      {"no previous monitor: left to the nearest", {3205, 500}, kNone, {3205, 500}},
      {"a previous monitor the list no longer has", {3205, 500}, 7, {3205, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PointOnDesktop(c.point, monitors, c.previous), c.expected);
  }
  // An empty rectangle has no pixel to clamp into, so the point must come back unchanged although
  // the index is in range.
  const Rect gone[] = {{0, 0, 1920, 1080}, {}};
  EXPECT_EQ(PointOnDesktop({2500, 500}, gone, 1), (PointerPoint{2500, 500})) << "a monitor that has gone";
}

// From left, the burst right, left sounds twice and shows 0, although it ends on the monitor where
// it began: what is shown is not judged by comparing the two ends.
TEST(JudgeSightings, EveryCrossingOfABurstOwesItsSoundAndTheLastMonitorIsShown) {
  const MonitorSighting left = Seen(0, kLeft);
  const MonitorSighting right = Seen(1, kRight);
  const MonitorSighting none;
  struct Case {
    const char* what;
    MonitorSighting last;
    std::vector<MonitorSighting> seen;
    bool soundOn;
    // The number of the last sighting that called for showing, or nothing when none did. With
    // right three times, the first one calls for it and the repeats do not take it back.
    std::optional<std::int32_t> shown;
    int sounds;
  };
  // In the last row kLeft first becomes number 1, which is shown but silent; then kRight as number
  // 0 is a true crossing. That makes one sound, and 0 is shown.
  const Case cases[] = {
      {"there and back", left, {right, left}, true, 0, 2},
      {"there, back and there", left, {right, left, right}, true, 1, 3},
      {"the same monitor again and again", left, {right, right, right}, true, 1, 1},
      {"never left", left, {left, left}, true, std::nullopt, 0},
      {"nothing seen", left, {}, true, std::nullopt, 0},
      {"the first of a burst is the start's, silent", none, {right, left}, true, 0, 1},
      {"sound off", left, {right, left, right}, false, 1, 0},
      {"only the first detection", none, {right}, true, 1, 0},
      {"a renumbered monitor between two crossings", left, {Seen(1, kLeft), Seen(0, kRight)}, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SightingsOutcome outcome = JudgeSightings(c.last, c.seen, DetectionCause::PointerSeen, c.soundOn);
    // Has to stop the test on a mismatch, because the number is read from the optional below.
    ASSERT_EQ(outcome.show.has_value(), c.shown.has_value());
    if (c.shown) {
      EXPECT_EQ(outcome.show->number, *c.shown);
    }
    EXPECT_EQ(outcome.sounds, c.sounds);
    // Whether a crossing took place is told even with the sound off, so it is compared with the
    // count that the option would give when on.
    EXPECT_EQ(outcome.crossed, JudgeSightings(c.last, c.seen, DetectionCause::PointerSeen, true).sounds > 0);
  }
}

TEST(JudgeSightings, AHundredAndFiftyNineCrossingsOweAsManySounds) {
  std::vector<MonitorSighting> seen;
  // Starting from left, even steps go right and odd steps go left, so every step crosses. The last
  // step is 158, an even one, which is why number 1 is shown at the end.
  for (int i = 0; i < 159; ++i) seen.push_back(i % 2 == 0 ? Seen(1, kRight) : Seen(0, kLeft));
  const SightingsOutcome outcome = JudgeSightings(Seen(0, kLeft), seen, DetectionCause::PointerSeen, true);
  EXPECT_EQ(outcome.sounds, 159);
  ASSERT_TRUE(outcome.show.has_value());
  EXPECT_EQ(outcome.show->number, 1);
  EXPECT_EQ(outcome.show->monitorsCounted, 2) << "the shown sighting keeps what it counted";
}

// Connecting, logging on and unlocking ask for the check; leaving, locking and remote control do
// not. The code 0, which is not in the list below, must give no check either.
TEST(SessionChange, TheTrayIconIsCheckedWhenTheUserComesBack) {
  struct Case {
    unsigned code;
    bool checks;
  };
  // WTS_* codes: 1 console connect, 2 console disconnect, 3 remote connect, 4 remote
  // disconnect, 5 log-on, 6 log-off, 7 lock, 8 unlock, 9 remote control.
  const Case cases[] = {{1, true},  {2, false}, {3, true},  {4, false}, {5, true},
                        {6, false}, {7, false}, {8, true},  {9, false}, {0, false}};
  for (const Case& c : cases) EXPECT_EQ(SessionChangeChecksTrayIcon(c.code), c.checks) << c.code;
}

// A record is made for a logged message or a crossing. The loop is woken for everything except a
// plain move that a running timer will show by itself, so a double click wakes it without leaving
// a record.
TEST(HookEvent, WhatTheHookHandsOverAndWhenItWakesTheLoop) {
  namespace m = mouse_message;
  struct Case {
    const char* what;
    unsigned message;
    bool crossing;
    bool timerRunning;
    // Counts only while the timer runs. At kPositionTimerLostMs exactly the timer is taken for
    // stopped and a move wakes the loop; one millisecond less does not.
    std::uint64_t shownMsAgo;
    bool record;
    bool wake;
  };
  const Case cases[] = {
      {"a move with the timer showing positions", m::kMove, false, true, 15, false, false},
      {"a move just before the timer is taken for stopped", m::kMove, false, true, kPositionTimerLostMs - 1, false,
       false},
      {"a move when the timer seems stopped", m::kMove, false, true, kPositionTimerLostMs, false, true},
      {"a move without the timer", m::kMove, false, false, 0, false, true},
      {"a move onto another monitor", m::kMove, true, true, 15, true, true},
      {"a press while the timer runs", m::kLeftDown, false, true, 15, true, true},
      {"a wheel turn", m::kWheel, false, false, 0, true, true},
      // Not logged, yet the position must still follow.
      {"a double click", m::kLeftDouble, false, true, 15, false, true},
      {"a horizontal wheel turn onto another monitor", m::kHorizontalWheel, true, true, 15, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HookEventNeedsRecord(c.message, c.crossing), c.record);
    EXPECT_EQ(HookEventWakesLoop(c.message, c.crossing, c.timerRunning, c.shownMsAgo), c.wake);
  }
}

// Logging and an arrived event are both needed. Then the selection moves if lines were added or if
// the last line is not selected; if it is selected and nothing was added, there is nothing to
// move.
TEST(LogSelection, MovesToTheLastLineAfterEveryEventWhileLogging) {
  struct Case {
    const char* what;
    bool logging, linesAdded, eventsArrived, lastLineSelected;
    bool moves;
  };
  const Case cases[] = {
      {"new lines", true, true, true, true, true},
      {"moves after the user selected another line", true, false, true, false, true},
      {"moves with the last line selected", true, false, true, true, false},
      {"no events: the user's selection stays", true, false, false, false, false},
      {"not logging", false, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LogSelectionMoves(c.logging, c.linesAdded, c.eventsArrived, c.lastLineSelected), c.moves);
  }
}

}  // namespace
}  // namespace dorvane::core
