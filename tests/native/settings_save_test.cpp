#include "core/settings_save.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace dorvane::core {
namespace {

TEST(ReplacePause, PausesDoubleUpToTheLongestAndTheLastEndsAtTheLimit) {
  struct Case {
    int refusals;
    std::uint64_t elapsed;
    std::uint32_t limit;
    std::optional<std::uint32_t> pause;
  };
  const Case cases[] = {
      {1, 0, 2000, 1},
      {2, 1, 2000, 2},
      {3, 3, 2000, 4},
      {7, 63, 2000, 64},
      {8, 127, 2000, 100},  // would be 128: the longest pause
      {40, 1500, 2000, 100},
      {1000, 1500, 2000, 100},  // no overflow of the doubling however many refusals
      {30, 1950, 2000, 50},     // the last pause ends at the limit
      {30, 1999, 2000, 1},
      {30, 2000, 2000, std::nullopt},  // the limit reached: given up
      {30, 2600, 2000, std::nullopt},  // a try that itself took long
      {1, 0, 0, std::nullopt},         // no time at all: the first refusal gives up
      {3, 5, 7, 2},                    // a short limit cuts even an early pause
      {0, 0, 2000, std::nullopt},      // no refusal: nothing to wait for
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.refusals << " refusals, " << c.elapsed << " of " << c.limit << " ms");
    EXPECT_EQ(ReplacePause(c.refusals, c.elapsed, c.limit), c.pause);
  }
}

TEST(ReplaceSteps, RenamesUntilTheReserveThenReplaceFileThenInPlaceExceptForASaveOnChange) {
  using M = ReplaceMove;
  struct Case {
    const char* what;
    SaveOccasion occasion;
    std::uint32_t budget;
    std::vector<ReplaceStep> steps;
  };
  const Case cases[] = {
      {"the close", SaveOccasion::Close, 2000, {{M::Rename, 1700}, {M::ReplaceFile, 0}, {M::WriteInPlace, 0}}},
      {"the end of a session, after a query that took 1 s", SaveOccasion::Close, 3500,
       {{M::Rename, 3200}, {M::ReplaceFile, 0}, {M::WriteInPlace, 0}}},
      {"less left than the reserve: one rename", SaveOccasion::Close, 120,
       {{M::Rename, 0}, {M::ReplaceFile, 0}, {M::WriteInPlace, 0}}},
      {"just the reserve left", SaveOccasion::Close, 300, {{M::Rename, 0}, {M::ReplaceFile, 0}, {M::WriteInPlace, 0}}},
      // Once each and never in place, whatever the budget: a timer tries again.
      {"a save on change", SaveOccasion::Change, 2000, {{M::Rename, 0}, {M::ReplaceFile, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReplaceSteps(c.occasion, c.budget), c.steps);
  }
}

TEST(ChangeSavePause, GathersHalfASecondThenDoublesFromOneSecondUpToAMinute) {
  struct Case {
    int refusals;
    std::uint32_t pause;
  };
  const Case cases[] = {{0, 500},   {1, 1000},  {2, 2000},  {3, 4000},    {6, 32000},
                        {7, 60000}, {8, 60000}, {-1, 500}, {1000, 60000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusals);
    EXPECT_EQ(ChangeSavePause(c.refusals), c.pause);
  }
}

// A file refused for ever, each try taking no time: the tries and pauses as the
// schedule spreads them over the two seconds.
TEST(ReplacePause, AFileRefusedForEverIsGivenUpAfterTwoSecondsAndTwentySevenTries) {
  std::uint64_t elapsed = 0;
  int tries = 1;
  std::vector<std::uint32_t> pauses;
  while (const std::optional<std::uint32_t> pause = ReplacePause(tries, elapsed)) {
    pauses.push_back(*pause);
    elapsed += *pause;
    ++tries;
    ASSERT_LT(tries, 1000) << "never given up";
  }
  EXPECT_EQ(elapsed, kReplaceRetryMilliseconds);
  EXPECT_EQ(tries, 27);
  ASSERT_GE(pauses.size(), 8u);
  EXPECT_EQ(std::vector<std::uint32_t>(pauses.begin(), pauses.begin() + 8),
            (std::vector<std::uint32_t>{1, 2, 4, 8, 16, 32, 64, 100}));
  EXPECT_EQ(pauses.back(), 73u) << "the last pause is cut to end at the limit";
}

// A hold of 0.8 s, as a scanner's: the replacement goes through at most one
// longest pause after the hold ends.
TEST(ReplacePause, AHoldOfEightHundredMillisecondsIsOutlastedSoonAfterItEnds) {
  constexpr std::uint64_t kHold = 800;
  std::uint64_t elapsed = 0;
  int refusals = 0;
  while (elapsed < kHold) {
    const std::optional<std::uint32_t> pause = ReplacePause(++refusals, elapsed);
    ASSERT_TRUE(pause.has_value()) << "given up at " << elapsed << " ms";
    elapsed += *pause;
  }
  EXPECT_LE(elapsed, kHold + kLongestReplacePauseMilliseconds);
}

TEST(ChangedSince, TimeOrSizeOrPresenceDifferingIsAChange) {
  const FileStamp file{true, 1000, 40};
  struct Case {
    const char* what;
    FileStamp before;
    FileStamp now;
    bool changed;
  };
  const Case cases[] = {
      {"the same", file, file, false},
      {"written later", file, {true, 2000, 40}, true},
      {"rewritten in the same tick, another length", file, {true, 1000, 52}, true},
      {"removed", file, {}, true},
      {"created", {}, file, true},
      {"still absent", {}, {}, false},
      {"absent: what a failed look left in the other fields does not count", {false, 5, 6}, {false, 7, 8}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChangedSince(c.before, c.now), c.changed);
  }
}

TEST(EndOfSessionSave, WhatTheEndOfTheSessionDoesWithTheSaveAtTheQuery) {
  struct Case {
    const char* what;
    SaveResult atQuery;
    std::uint64_t spent;  // at the query
    bool ending;
    std::optional<std::uint32_t> saveAgainWithin;
    bool report;
  };
  const Case cases[] = {
      {"saved, the session ends", SaveResult::Saved, 30, true, std::nullopt, false},
      {"saved, the session goes on", SaveResult::Saved, 30, false, std::nullopt, false},
      {"not saved: once more, with the whole retry time", SaveResult::NotSaved, 2030, true, 2000, false},
      {"failed: once more, the error dropped", SaveResult::Failed, 5, true, 2000, false},
      {"not saved, the session goes on: nothing written, nothing to show", SaveResult::NotSaved, 2030, false,
       std::nullopt, false},
      {"failed, the session goes on: the error shown", SaveResult::Failed, 5, false, std::nullopt, true},
      {"a slow query leaves the last try less time", SaveResult::NotSaved, 3500, true, 1000, false},
      {"a query that used the whole time leaves no try", SaveResult::NotSaved, 4500, true, std::nullopt, false},
      {"nor one that took even longer", SaveResult::Failed, 6000, true, std::nullopt, false},
      {"a query that used almost all", SaveResult::NotSaved, 4499, true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EndOfSessionSave session;
    session.Queried(c.atQuery, c.spent);
    const EndOfSessionStep step = session.Ended(c.ending);
    EXPECT_EQ(step.saveAgainWithin, c.saveAgainWithin);
    EXPECT_EQ(step.reportHeldError, c.report);
    if (step.saveAgainWithin) {
      EXPECT_LE(c.spent + *step.saveAgainWithin, kEndOfSessionMilliseconds) << "past Windows' patience";
    }
    const EndOfSessionStep again = session.Ended(c.ending);
    EXPECT_FALSE(again.saveAgainWithin.has_value()) << "a second end of the session tries nothing";
    EXPECT_FALSE(again.reportHeldError) << "the error is reported once";
  }
}

TEST(EndOfSessionSave, OnlyTheLastQueryCountsAndNoQueryLeavesNothingToDo) {
  EndOfSessionSave session;
  EndOfSessionStep step = session.Ended(true);
  EXPECT_FALSE(step.saveAgainWithin.has_value());
  EXPECT_FALSE(session.Ended(false).reportHeldError);

  // A session that went on, then a second query whose save went through: the
  // first one's error is not reported again, and nothing is tried.
  session.Queried(SaveResult::Failed, 10);
  session.Queried(SaveResult::Saved, 10);
  EXPECT_FALSE(session.Ended(false).reportHeldError);
  session.Queried(SaveResult::Failed, 10);
  session.Queried(SaveResult::Saved, 10);
  EXPECT_FALSE(session.Ended(true).saveAgainWithin.has_value());

  // A query answered after a cancelled end holds its own error.
  session.Queried(SaveResult::Failed, 10);
  EXPECT_TRUE(session.Ended(false).reportHeldError);
  session.Queried(SaveResult::Failed, 10);
  EXPECT_TRUE(session.Ended(false).reportHeldError);
}

}  // namespace
}  // namespace dorvane::core
