/*
 * Checks how the program decides whether its input hook still hears the user, and what it does
 * when it does not. WindowOutranks, HigherWindowAround and JudgeHook are tested with tables of
 * inputs and answers. HookWatchdog keeps state between calls, so it is driven by scripts of
 * WatchStep values, which RunWatchdog plays on a new watchdog, comparing the answer to each step
 * and the two state flags at the end. Event counts and clock times come from the script, so no
 * hook, window or timer takes part and the order of the steps is the order of events.
 */
#include "core/hook_watchdog.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace dorvane::core {
namespace {

// The tests rely on the order of these levels: a larger number outranks a smaller one.
constexpr std::uint32_t kLow = 0x1000;
constexpr std::uint32_t kMedium = 0x2000;
constexpr std::uint32_t kHigh = 0x3000;
constexpr std::uint32_t kSystem = 0x4000;

TEST(WindowOutranks, OnlyAWindowOfAHigherOrUnreadableLevel) {
  struct Case {
    const char* what;
    WindowLevel window;
    std::optional<std::uint32_t> own;
    bool higher;
  };
  // There must be a window, and its level must be strictly above this program's or unreadable. The
  // case with a level left over shows that a missing window wins over whatever level is stored.
  // With its own level unknown and the other readable, the answer is false, since there is nothing
  // to compare with.
  const Case cases[] = {
      {"an elevated console", {true, kHigh}, kMedium, true},
      {"a service's window", {true, kSystem}, kMedium, true},
      {"a window of the same level", {true, kMedium}, kMedium, false},
      {"a sandboxed browser", {true, kLow}, kMedium, false},
      {"a token that cannot be opened", {true, std::nullopt}, kMedium, true},
      {"no window: lock screen, secure desktop", {false, std::nullopt}, kMedium, false},
      {"no window, a level left over", {false, kSystem}, kMedium, false},
      {"this program elevated too", {true, kHigh}, kHigh, false},
      {"own level unknown, the other readable", {true, kHigh}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WindowOutranks(c.window, c.own), c.higher);
  }
}

TEST(HigherWindowAround, InFrontUnderThePointerBothOrNeither) {
  // A default WindowLevel stands for no window and so outranks nothing.
  const WindowLevel none;
  const WindowLevel plain{true, kMedium};
  const WindowLevel elevated{true, kHigh};
  const WindowLevel unreadable{true, std::nullopt};
  struct Case {
    const char* what;
    WindowLevel foreground, underPointer;
    bool higher;
  };
  // One higher window is enough, whichever of the two places it is in, and a missing window in one
  // place does not hide the other.
  const Case cases[] = {
      {"an elevated window in front, the pointer over a plain one", elevated, plain, true},
      {"a plain window in front, the pointer over an elevated one", plain, elevated, true},
      {"both elevated", elevated, elevated, true},
      {"neither", plain, plain, false},
      {"in front, unreadable", unreadable, plain, true},
      {"under the pointer, unreadable", plain, unreadable, true},
      {"nothing in front, nothing under the pointer", none, none, false},
      {"nothing in front (the lock screen), a plain window under the pointer", none, plain, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HigherWindowAround(c.foreground, c.underPointer, kMedium), c.higher);
  }
}

// The order of precedence matters when several flags are set. A hook that heard is Healthy
// whatever else is true; then a higher window means Deaf, then raw input means Lost, then a moved
// pointer means another program, and the rest is Silent. So {false, true, true, true} is Deaf and
// not Lost.
TEST(JudgeHook, AHigherWindowMakesItDeafAndOnlyRawInputItMissedIsALoss) {
  using J = HookJudgement;
  struct Case {
    const char* what;
    HookObservation seen;
    J judgement;
  };
  // The flags are, in order: the hook heard, raw input arrived, the pointer moved, a higher window
  // is around.
  const Case cases[] = {
      {"the hook heard", {true, false, false, false}, J::Healthy},
      {"the hook heard the raw input too", {true, true, true, false}, J::Healthy},
      {"heard while a higher window is around", {true, true, false, true}, J::Healthy},
      {"nothing at all: the user is away", {false, false, false, false}, J::Silent},
      // SetCursorPos reaches neither the hook nor raw input.
      {"a program moved the pointer", {false, false, true, false}, J::MovedByAnotherProgram},
      {"moved over a higher window: no raw input reaches this process either", {false, false, true, true}, J::Deaf},
      {"a higher window in front, the pointer still", {false, false, false, true}, J::Deaf},
      {"input the hook missed", {false, true, true, false}, J::Lost},
      {"a click the hook missed, the pointer still", {false, true, false, false}, J::Lost},
      {"raw input, but the pointer over a higher window", {false, true, true, true}, J::Deaf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JudgeHook(c.seen), c.judgement);
  }
}

// One step of the watchdog as the window drives it: what happened, the hook's count
// of events then, the clock, and what the window must do next.
enum class On {
  // Passes on just the event count. The scripts follow it directly with SilenceElapsed, so an
  // installation also begins a silence.
  Installed,
  // Passes the clock as well, because the pause before another reinstall runs from this moment.
  Reinstalled,
  // Gives the count that SilenceElapsed is measured against: started at 3 and elapsed at 4 means
  // the hook heard something in between.
  SilenceStarted,
  SilenceElapsed,
  // The call takes no arguments, so the count and time written in such a step are there for the
  // reader.
  Heard,
  Raw,
  GraceElapsed,
  Foreground,
  LookedUp
};

struct WatchStep {
  // The two bools stand side by side and are easily swapped: in `S::LookUp, true, false, a` a
  // higher window is around, the pointer has not moved, and it was read at a. Steps leave out
  // trailing arguments that do not matter to them.
  WatchStep(On on, std::uint64_t events = 0, std::uint64_t now = 0, HookWatchStep expected = HookWatchStep::None,
            bool higher = false, bool moved = false, std::optional<PointerPoint> pointer = std::nullopt,
            std::uint64_t nextLookup = 0)
      : on(on),
        events(events),
        now(now),
        expected(expected),
        higher(higher),
        moved(moved),
        pointer(pointer),
        nextLookup(nextLookup) {}
  On on;
  // The running total of the hook's events, not the number since the last step; an unchanged total
  // is what tells that the hook heard nothing.
  std::uint64_t events;
  // In milliseconds, on a clock that exists only in the script.
  std::uint64_t now;
  HookWatchStep expected;
  bool higher;  // a higher window in front or under the pointer
  bool moved;   // at a silence's end: the pointer is not where it was seen
  // Empty when the position could not be read.
  std::optional<PointerPoint> pointer;
  std::uint64_t nextLookup;  // after a LookUp: the wait until the next look-up
};

// The watchdog's state after the last step. Listening and looking up exclude each other in these
// scripts, so no script ends with both set.
struct WatchEnd {
  bool listening = false;
  bool lookingUp = false;
};

// The trace names the script in each failure, and the checks are non-fatal, so one wrong step does
// not hide the later ones.
void RunWatchdog(const char* what, const std::vector<WatchStep>& steps, WatchEnd end) {
  SCOPED_TRACE(what);
  HookWatchdog watchdog;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const WatchStep& s = steps[i];
    // Stays None for the three calls that return nothing, which matches the default expectation of
    // their steps.
    HookWatchStep got = HookWatchStep::None;
    switch (s.on) {
      case On::Installed: watchdog.Installed(s.events); break;
      case On::Reinstalled: watchdog.Reinstalled(s.events, s.now); break;
      case On::SilenceStarted: watchdog.SilenceStarted(s.events); break;
      case On::SilenceElapsed: got = watchdog.SilenceElapsed(s.events, s.moved, s.higher, s.now); break;
      case On::Heard: got = watchdog.Heard(); break;
      case On::Raw: got = watchdog.RawInput(s.events); break;
      case On::GraceElapsed: got = watchdog.GraceElapsed(s.events, s.higher, s.now); break;
      case On::Foreground: got = watchdog.ForegroundChanged(s.higher, s.now); break;
      case On::LookedUp: got = watchdog.LookedUp(s.pointer, s.higher, s.events, s.now); break;
    }
    EXPECT_EQ(got, s.expected) << "step " << i;
    // The wait is read only after a LookUp, and a nextLookup of 0 means that the script does not
    // care about it.
    if (got == HookWatchStep::LookUp && s.nextLookup != 0) {
      EXPECT_EQ(watchdog.NextLookupMs(s.now), s.nextLookup) << "step " << i;
    }
  }
  EXPECT_EQ(watchdog.Listening(), end.listening);
  EXPECT_EQ(watchdog.LookingUp(), end.lookingUp);
}

using S = HookWatchStep;

TEST(HookWatchdog, ListensOnlyAfterASilenceAndReinstallsOnlyForMissedInput) {
  RunWatchdog("at rest: one look after the silence, then nothing",
              {{On::Installed, 0}, {On::SilenceElapsed, 0, 2000, S::Listen}}, {true, false});
  // Hearing the hook once is enough to stop listening, with no grace in between.
  RunWatchdog("a move after the silence is heard: listening ends",
              {{On::Installed, 0}, {On::SilenceElapsed, 0, 2000, S::Listen}, {On::Heard, 1, 2100, S::StopListening}},
              {false, false});
  // The first raw report starts the grace and the second, 10 ms later, does not start another.
  // Once the hook is heard, the grace that runs out at 2250 finds nothing to judge and must be
  // ignored.
  RunWatchdog("the raw report comes first, the hook within the grace",
              {{On::Installed, 0},
               {On::SilenceElapsed, 0, 2000, S::Listen},
               {On::Raw, 0, 2100, S::StartGrace},
               {On::Raw, 0, 2110, S::None},
               {On::Heard, 2, 2120, S::StopListening},
               {On::GraceElapsed, 2, 2250, S::None}},
              {false, false});
  // The count has gone from 0 to 1 by the time the raw report is handled, so the hook is known to
  // work and no grace is started.
  RunWatchdog("the hook's events counted before its message arrived",
              {{On::Installed, 0}, {On::SilenceElapsed, 0, 2000, S::Listen}, {On::Raw, 1, 2100, S::StopListening}},
              {false, false});
  RunWatchdog("the grace ends with the hook heard",
              {{On::Installed, 5},
               {On::SilenceElapsed, 5, 2000, S::Listen},
               {On::Raw, 5, 2100, S::StartGrace},
               {On::GraceElapsed, 6, 2250, S::StopListening}},
              {false, false});
  // The count is still 5 when the grace ends, so the input was missed. After the reinstall the
  // watchdog no longer listens: raw input and hook messages get no answer until the next silence,
  // which starts at 9 events and ends with the same 9.
  RunWatchdog("lost: reinstalled once, then the silence starts over",
              {{On::Installed, 5},
               {On::SilenceElapsed, 5, 2000, S::Listen},
               {On::Raw, 5, 2100, S::StartGrace},
               {On::Raw, 5, 2110, S::None},
               {On::GraceElapsed, 5, 2250, S::Reinstall},
               {On::Reinstalled, 5, 2250},
               {On::Raw, 5, 2260, S::None},
               {On::Heard, 9, 2270, S::None},
               {On::SilenceStarted, 9},
               {On::SilenceElapsed, 9, 4300, S::Listen}},
              {true, false});
  RunWatchdog("events after the silence started: no listening yet",
              {{On::Installed, 0}, {On::SilenceStarted, 3}, {On::SilenceElapsed, 4, 2000, S::None}}, {false, false});
  // No silence has elapsed, so the watchdog is not listening and neither the raw input nor the end
  // of a grace may lead to a reinstall.
  RunWatchdog("raw input left in the queue after listening ended",
              {{On::Installed, 0}, {On::Raw, 0, 100, S::None}, {On::GraceElapsed, 0, 250, S::None}}, {false, false});
}

// A reinstall that does not help is not repeated at every move: only once the hook
// was heard, or the pause is over.
TEST(HookWatchdog, AReinstallInVainIsNotRepeatedForAMinuteUnlessTheHookWasHeard) {
  // Brings the watchdog to a second possible loss: reinstalled at 2250, listening again since
  // 4250, and in a grace that began at 4300. The pause therefore ends at 62250.
  const std::vector<WatchStep> lostOnce = {
      {On::Installed, 5},
      {On::SilenceElapsed, 5, 2000, S::Listen},
      {On::Raw, 5, 2100, S::StartGrace},
      {On::GraceElapsed, 5, 2250, S::Reinstall},
      {On::Reinstalled, 5, 2250},
      {On::SilenceStarted, 5},
      {On::SilenceElapsed, 5, 4250, S::Listen},
      {On::Raw, 5, 4300, S::StartGrace},
  };
  // Appends to a copy, so that each script starts from the same beginning.
  auto then = [&](std::vector<WatchStep> more) {
    std::vector<WatchStep> steps = lostOnce;
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
  };
  // The second loss comes 2200 ms after the reinstall and is passed over. Listening goes on, which
  // is why the raw input at 5000 can start a new grace.
  RunWatchdog("deaf again at once: no second reinstall, listening goes on",
              then({{On::GraceElapsed, 5, 4450, S::None},
                    {On::Raw, 5, 5000, S::StartGrace},
                    {On::GraceElapsed, 5, 5150, S::None}}),
              {true, false});
  // 62249 is 59999 ms after the reinstall at 2250, one short of the minute; the next script ends
  // its grace at 62250 and gets the reinstall.
  RunWatchdog("deaf again just before the minute is over",
              then({{On::GraceElapsed, 5, 4450, S::None},
                    {On::Raw, 5, 62200, S::StartGrace},
                    {On::GraceElapsed, 5, 62249, S::None}}),
              {true, false});
  RunWatchdog("deaf a minute after the reinstall: once more",
              then({{On::GraceElapsed, 5, 4450, S::None},
                    {On::Raw, 5, 62200, S::StartGrace},
                    {On::GraceElapsed, 5, 62250, S::Reinstall}}),
              {true, false});
  // The count of 6 shows that the reinstalled hook worked, which lifts the pause: the loss at 6750
  // is answered at once although only 4500 ms have passed.
  RunWatchdog("heard in between: the next loss is reinstalled at once",
              then({{On::GraceElapsed, 6, 4450, S::StopListening},
                    {On::SilenceStarted, 6},
                    {On::SilenceElapsed, 6, 6500, S::Listen},
                    {On::Raw, 6, 6600, S::StartGrace},
                    {On::GraceElapsed, 6, 6750, S::Reinstall}}),
              {true, false});
  RunWatchdog("a higher window found at the grace's end: looked up, not reinstalled",
              then({{On::GraceElapsed, 5, 4450, S::LookUp, true}}), {false, true});
}

// Another program moved the pointer (a pointer tool, a remote-control program): its
// monitor is shown when the silence ends, and nothing is installed.
TEST(HookWatchdog, APointerMovedByAnotherProgramIsShownWhenTheSilenceEnds) {
  RunWatchdog("moved during the silence",
              {{On::Installed, 7}, {On::SilenceElapsed, 7, 2000, S::ShowMovedPointer, false, true}}, {true, false});
  // The second elapsed silence arrives while the watchdog is already listening, so the pointer is
  // shown once per silence.
  RunWatchdog("moved again after the silence ended: nothing until the next input",
              {{On::Installed, 7},
               {On::SilenceElapsed, 7, 2000, S::ShowMovedPointer, false, true},
               {On::SilenceElapsed, 7, 4000, S::None, false, true}},
              {true, false});
  // The count went from 7 to 8, so the user was at work and the moved pointer needs no
  // explanation.
  RunWatchdog("moved, then the hook heard the user",
              {{On::Installed, 7}, {On::SilenceElapsed, 8, 2000, S::None, false, true}}, {false, false});
  RunWatchdog("moved over a higher window: looked up instead",
              {{On::Installed, 7}, {On::SilenceElapsed, 7, 2000, S::LookUp, true, true}}, {false, true});
}

TEST(HookWatchdog, WhileAHigherWindowIsAroundThePointerIsLookedUpAndNothingReinstalled) {
  const PointerPoint a{300, 300};
  const PointerPoint b{2500, 300};
  // Point b is first seen at 2200. At 7199 it has rested for 4999 ms and the wait is still 100; at
  // 7200 the 5000 ms are full and the wait grows to 1000. Moving back to a brings it down to 100
  // again.
  RunWatchdog("found at the silence's end; moving, then resting, then moving again",
              {{On::Installed, 3},
               {On::SilenceElapsed, 3, 2000, S::LookUp, true, false, std::nullopt, 100},
               {On::LookedUp, 3, 2100, S::LookUp, true, false, a, 100},
               {On::LookedUp, 3, 2200, S::LookUp, true, false, b, 100},
               {On::LookedUp, 3, 7199, S::LookUp, true, false, b, 100},
               {On::LookedUp, 3, 7200, S::LookUp, true, false, b, 1000},
               {On::LookedUp, 3, 60000, S::LookUp, true, false, b, 1000},
               {On::LookedUp, 3, 61000, S::LookUp, true, false, a, 100}},
              {false, true});
  // The rest counts from 2100, when a was seen. The unreadable position at 7100 does not start it
  // afresh, so 5000 ms are reached and the wait is 1000.
  RunWatchdog("a pointer that cannot be read counts as resting",
              {{On::Installed, 3},
               {On::SilenceElapsed, 3, 2000, S::LookUp, true},
               {On::LookedUp, 3, 2100, S::LookUp, true, false, a},
               {On::LookedUp, 3, 7100, S::LookUp, true, false, std::nullopt, 1000}},
              {false, true});
  // A look-up that was already under way may still report after the stop. It is answered with
  // None, or the look-ups would start again on their own.
  RunWatchdog("the hook heard again: the look-ups stop",
              {{On::Installed, 3},
               {On::SilenceElapsed, 3, 2000, S::LookUp, true},
               {On::LookedUp, 3, 2100, S::LookUp, true, false, a},
               {On::Heard, 4, 2150, S::StopLookingUp},
               {On::LookedUp, 4, 2200, S::None, true, false, a}},
              {false, false});
  // Ending the look-ups puts the watchdog back to listening with the count still at 3, so raw
  // input starts a grace and an unchanged count ends in a reinstall.
  RunWatchdog("nothing higher any more: the silence is judged as any other",
              {{On::Installed, 3},
               {On::SilenceElapsed, 3, 2000, S::LookUp, true},
               {On::LookedUp, 3, 2100, S::LookUpsEnded, false, false, a},
               {On::Raw, 3, 2200, S::StartGrace},
               {On::GraceElapsed, 3, 2350, S::Reinstall}},
              {true, false});
  RunWatchdog("ended, then the hook's events counted before the raw input",
              {{On::Installed, 3},
               {On::SilenceElapsed, 3, 2000, S::LookUp, true},
               {On::LookedUp, 3, 2100, S::LookUpsEnded, false},
               {On::Raw, 4, 2200, S::StopListening}},
              {false, false});
  // The higher window is noticed only when the grace ends, and it turns the reinstall into a
  // look-up. From then on raw input starts no grace, and a late end of one changes nothing.
  RunWatchdog("no reinstall for raw input while a higher window is around",
              {{On::Installed, 3},
               {On::SilenceElapsed, 3, 2000, S::Listen},
               {On::Raw, 3, 2100, S::StartGrace},
               {On::GraceElapsed, 3, 2250, S::LookUp, true},
               {On::Raw, 3, 2300, S::None},
               {On::GraceElapsed, 3, 2450, S::None, true}},
              {false, true});
}

// The foreground's change is heard at once, not only when the silence ends.
TEST(HookWatchdog, AHigherWindowComingToTheFrontStartsTheLookUpsBeforeTheSilenceEnds) {
  // The call gets the higher flag and the time but not the count of 3 in the step. The look-ups
  // begin at 500, with no silence elapsed before them.
  RunWatchdog("while the hook hears",
              {{On::Installed, 3}, {On::Foreground, 3, 500, S::LookUp, true, false, std::nullopt, 100}}, {false, true});
  // The look-ups take the place of listening, so Listening is false at the end.
  RunWatchdog(
      "while listening",
      {{On::Installed, 3}, {On::SilenceElapsed, 3, 2000, S::Listen}, {On::Foreground, 3, 2500, S::LookUp, true}},
      {false, true});
  RunWatchdog("a plain window comes to the front", {{On::Installed, 3}, {On::Foreground, 3, 500, S::None, false}},
              {false, false});
  // Both the second foreground change and the end of the silence are answered with None, so the
  // look-ups already running are not started a second time.
  RunWatchdog("a second higher window while looking up: the look-ups go on as they were",
              {{On::Installed, 3},
               {On::Foreground, 3, 500, S::LookUp, true},
               {On::Foreground, 3, 600, S::None, true},
               {On::SilenceElapsed, 3, 2500, S::None, true}},
              {false, true});
}

}  // namespace
}  // namespace dorvane::core
