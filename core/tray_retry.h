#pragma once
// When a refused request to the shell about the notification-area icon is tried
// again: the shell refuses while it starts, while it is busy, and around a session
// change, and then takes the same request a little later. A request is tried at
// once, then again at each tick of a timer, until the shell takes it, refuses it
// for a reason that will not pass, or it has been tried kTrayRequestTries times.

#include <cstdint>

namespace dorvane::core {

// The first try included: about thirty seconds of retries at the usual interval.
inline constexpr int kTrayRequestTries = 31;
inline constexpr unsigned kTrayRetryIntervalMilliseconds = 1000;

enum class ShellAnswer {
  Done,
  Refused,         // no reason given, or the shell timed out: it may pass
  RefusedForGood,  // any other reason
};

// A request's result and the thread's last error (a Win32 code) read right after it.
ShellAnswer ClassifyShellAnswer(bool done, std::uint32_t lastError);

// The tries of the one request that waits; a new request starts over.
class TrayRequestRetry {
 public:
  // The answer to a request's first try; true when it is to be tried again later.
  bool FirstAnswer(ShellAnswer answer);
  // Whether a tick of the timer has a try to make.
  bool Waiting() const { return triesLeft_ > 0; }
  // The answer to a try made at a tick; true when yet another follows.
  bool RetryAnswer(ShellAnswer answer);
  void GiveUp() { triesLeft_ = 0; }

 private:
  int triesLeft_ = 0;
};

}  // namespace dorvane::core
