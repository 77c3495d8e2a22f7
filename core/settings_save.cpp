/*
 * Turns counts of refusals and elapsed milliseconds into pauses, ordered moves and retry budgets,
 * without touching a file or a clock itself. The free functions are stateless, so the caller keeps
 * the counts. EndOfSessionSave alone remembers something: Queried stores how the save went, and
 * the next Ended consumes it.
 */
#include "core/settings_save.h"

#include <algorithm>

namespace dorvane::core {

std::optional<std::uint32_t> ReplacePause(int refusals, std::uint64_t elapsed, std::uint32_t limit) {
  if (refusals < 1 || elapsed >= limit) return std::nullopt;
  // Doubled at each refusal; the shift stops growing long before it could overflow.
  const int doublings = std::min(refusals - 1, 16);
  // Refusals 1, 2 and 3 give 1, 2 and 4 ms; the eighth would give 128 and is held at 100.
  const std::uint64_t grown = std::min<std::uint64_t>(std::uint64_t{kFirstReplacePauseMilliseconds} << doublings,
                                                      kLongestReplacePauseMilliseconds);
  // With a limit of 2000 and 1950 ms elapsed, a grown pause of 100 is cut to 50.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(grown, limit - elapsed));
}

std::vector<ReplaceStep> ReplaceSteps(SaveOccasion occasion, std::uint32_t budgetMilliseconds) {
  if (occasion == SaveOccasion::Change) return {{ReplaceMove::Rename, 0}, {ReplaceMove::ReplaceFile, 0}};
  // The comparison keeps the unsigned subtraction from wrapping: a budget of 2000 retries renames
  // until 1700, one of 300 or less gives a single try.
  const std::uint32_t renames =
      budgetMilliseconds > kLastResortReserveMilliseconds ? budgetMilliseconds - kLastResortReserveMilliseconds : 0;
  return {{ReplaceMove::Rename, renames}, {ReplaceMove::ReplaceFile, 0}, {ReplaceMove::WriteInPlace, 0}};
}

std::uint32_t ChangeSavePause(int refusals) {
  if (refusals <= 0) return kChangeSaveDelayMilliseconds;
  const int doublings = std::min(refusals - 1, 16);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{kFirstChangeRetryMilliseconds} << doublings,
                                                            kLongestChangeRetryMilliseconds));
}

bool ChangedSince(const FileStamp& before, const FileStamp& now) {
  if (before.exists != now.exists) return true;
  return before.exists && (before.lastWritten != now.lastWritten || before.size != now.size);
}

void EndOfSessionSave::Queried(SaveResult result, std::uint64_t spentMilliseconds) {
  pending_ = result != SaveResult::Saved;
  errorHeld_ = result == SaveResult::Failed;
  spent_ = spentMilliseconds;
}

EndOfSessionStep EndOfSessionSave::Ended(bool ending) {
  EndOfSessionStep step;
  if (ending) {
    // The test also guards the subtraction below: 3000 ms spent leaves 1500.
    if (pending_ && spent_ < kEndOfSessionMilliseconds) {
      step.saveAgainWithin = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(kReplaceRetryMilliseconds, kEndOfSessionMilliseconds - spent_));
    }
  } else {
    step.reportHeldError = errorHeld_;
  }
  pending_ = false;
  errorHeld_ = false;
  spent_ = 0;
  return step;
}

}  // namespace dorvane::core
