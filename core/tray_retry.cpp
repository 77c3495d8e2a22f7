/*
 * Sorts the shell's answers by whether a retry can help, and counts down the tries left for the
 * waiting request. That count is the only state: above zero means waiting.
 */
#include "core/tray_retry.h"

namespace dorvane::core {

ShellAnswer ClassifyShellAnswer(bool done, std::uint32_t lastError) {
  constexpr std::uint32_t kTimeout = 1460;  // ERROR_TIMEOUT
  if (done) return ShellAnswer::Done;
  return lastError == 0 || lastError == kTimeout ? ShellAnswer::Refused : ShellAnswer::RefusedForGood;
}

bool TrayRequestRetry::FirstAnswer(ShellAnswer answer) {
  // The first try is already spent, so a refusal leaves 30 of the 31.
  triesLeft_ = answer == ShellAnswer::Refused ? kTrayRequestTries - 1 : 0;
  return Waiting();
}

bool TrayRequestRetry::RetryAnswer(ShellAnswer answer) {
  // A tick that comes after the request was settled or given up must not push the count below
  // zero.
  if (!Waiting()) return false;
  --triesLeft_;
  if (answer != ShellAnswer::Refused) triesLeft_ = 0;
  return Waiting();
}

}  // namespace dorvane::core
