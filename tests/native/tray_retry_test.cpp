#include "core/tray_retry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace dorvane::core {
namespace {

TEST(ClassifyShellAnswer, OnlyARefusalWithoutReasonOrATimeOutMayPass) {
  struct Case {
    bool done;
    std::uint32_t lastError;
    ShellAnswer answer;
  };
  const Case cases[] = {
      {true, 0, ShellAnswer::Done},
      {true, 1460, ShellAnswer::Done},  // an error left over from before says nothing
      {false, 0, ShellAnswer::Refused},
      {false, 1460, ShellAnswer::Refused},         // ERROR_TIMEOUT
      {false, 5, ShellAnswer::RefusedForGood},     // ERROR_ACCESS_DENIED
      {false, 1400, ShellAnswer::RefusedForGood},  // ERROR_INVALID_WINDOW_HANDLE
      {false, 1461, ShellAnswer::RefusedForGood},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.done << ", " << c.lastError);
    EXPECT_EQ(ClassifyShellAnswer(c.done, c.lastError), c.answer);
  }
}

// Plays one request against the shell's answers, the first try's first; answers
// past the end of the list are refusals that may pass. The number of tries made.
int Tries(TrayRequestRetry& retry, const std::vector<ShellAnswer>& answers) {
  const auto answer = [&](int i) {
    return i < static_cast<int>(answers.size()) ? answers[static_cast<std::size_t>(i)] : ShellAnswer::Refused;
  };
  int tries = 1;
  bool again = retry.FirstAnswer(answer(0));
  while (again) {
    EXPECT_TRUE(retry.Waiting()) << "a tick after a refusal has its try";
    again = retry.RetryAnswer(answer(tries++));
    EXPECT_LE(tries, 100) << "the tries never end";
    if (tries > 100) break;
  }
  EXPECT_FALSE(retry.Waiting()) << "a tick after the last try makes none";
  EXPECT_FALSE(retry.RetryAnswer(ShellAnswer::Refused)) << "nor does a stray tick";
  return tries;
}

TEST(TrayRequestRetry, TriesUntilTakenRefusedForGoodOrThirtyOneTimes) {
  using A = ShellAnswer;
  struct Case {
    const char* what;
    std::vector<ShellAnswer> answers;
    int tries;
  };
  const std::vector<ShellAnswer> thirtyRefusalsThenDone = [] {
    std::vector<ShellAnswer> answers(30, ShellAnswer::Refused);
    answers.push_back(ShellAnswer::Done);
    return answers;
  }();
  const Case cases[] = {
      {"taken at once", {A::Done}, 1},
      {"refused for good at once: no retry", {A::RefusedForGood}, 1},
      {"taken at the third try", {A::Refused, A::Refused, A::Done}, 3},
      {"refused for good at a retry", {A::Refused, A::RefusedForGood, A::Refused}, 2},
      {"taken at the last try", thirtyRefusalsThenDone, kTrayRequestTries},
      {"refused every time: given up", {}, kTrayRequestTries},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrayRequestRetry retry;
    EXPECT_EQ(Tries(retry, c.answers), c.tries);
  }
}

TEST(TrayRequestRetry, ANewRequestStartsOverAndAGivenUpOneWaitsNoMore) {
  TrayRequestRetry retry;
  ASSERT_TRUE(retry.FirstAnswer(ShellAnswer::Refused));
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(retry.RetryAnswer(ShellAnswer::Refused));
  // Another request replaces the one that waited, with all its tries.
  EXPECT_EQ(Tries(retry, {}), kTrayRequestTries);

  ASSERT_TRUE(retry.FirstAnswer(ShellAnswer::Refused));
  retry.GiveUp();
  EXPECT_FALSE(retry.Waiting());
  // A request taken at once leaves nothing waiting from the one before.
  ASSERT_TRUE(retry.FirstAnswer(ShellAnswer::Refused));
  EXPECT_FALSE(retry.FirstAnswer(ShellAnswer::Done));
  EXPECT_FALSE(retry.Waiting());
}

}  // namespace
}  // namespace dorvane::core
