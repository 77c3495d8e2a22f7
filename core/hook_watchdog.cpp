#include "core/hook_watchdog.h"

#include <utility>

namespace dorvane::core {

bool WindowOutranks(const WindowLevel& window, std::optional<std::uint32_t> ownLevel) {
  if (!window.exists) return false;
  if (!window.level) return true;
  return ownLevel && *window.level > *ownLevel;
}

bool HigherWindowAround(const WindowLevel& foreground, const WindowLevel& underPointer,
                        std::optional<std::uint32_t> ownLevel) {
  return WindowOutranks(foreground, ownLevel) || WindowOutranks(underPointer, ownLevel);
}

HookJudgement JudgeHook(const HookObservation& seen) {
  if (seen.hookHeard) return HookJudgement::Healthy;
  // Before the moves and the raw input: a higher window withholds both from the hook,
  // and reading the pointer is then the only way to follow it.
  if (seen.higherAround) return HookJudgement::Deaf;
  if (!seen.rawInput) return seen.pointerMoved ? HookJudgement::MovedByAnotherProgram : HookJudgement::Silent;
  return HookJudgement::Lost;
}

void HookWatchdog::Installed(std::uint64_t hookEvents) {
  state_ = State::Hearing;
  events_ = hookEvents;
  reinstalledAt_.reset();
}

void HookWatchdog::Reinstalled(std::uint64_t hookEvents, std::uint64_t nowMs) {
  state_ = State::Hearing;
  events_ = hookEvents;
  reinstalledAt_ = nowMs;
}

void HookWatchdog::SilenceStarted(std::uint64_t hookEvents) {
  if (state_ == State::Hearing) events_ = hookEvents;
}

HookWatchStep HookWatchdog::SilenceElapsed(std::uint64_t hookEvents, bool pointerMoved, bool higherAround,
                                           std::uint64_t nowMs) {
  if (state_ != State::Hearing) return HookWatchStep::None;
  // No raw input is listened to yet: the hook is silent or deaf at worst, never lost here.
  switch (JudgeHook({hookEvents != events_, false, pointerMoved, higherAround})) {
    case HookJudgement::Healthy: reinstalledAt_.reset(); return HookWatchStep::None;
    case HookJudgement::Deaf: return StartLookUps(nowMs);
    case HookJudgement::MovedByAnotherProgram: state_ = State::Listening; return HookWatchStep::ShowMovedPointer;
    case HookJudgement::Silent:
    case HookJudgement::Lost: break;
  }
  state_ = State::Listening;
  return HookWatchStep::Listen;
}

HookWatchStep HookWatchdog::Heard() {
  reinstalledAt_.reset();
  const State was = std::exchange(state_, State::Hearing);
  switch (was) {
    case State::Hearing: return HookWatchStep::None;
    case State::LookingUp: return HookWatchStep::StopLookingUp;
    case State::Listening:
    case State::Grace: break;
  }
  return HookWatchStep::StopListening;
}

HookWatchStep HookWatchdog::RawInput(std::uint64_t hookEvents) {
  if (state_ != State::Listening) return HookWatchStep::None;
  if (hookEvents != events_) {
    // The hook's events were counted before its message arrived.
    state_ = State::Hearing;
    reinstalledAt_.reset();
    return HookWatchStep::StopListening;
  }
  // The hook may not have run yet for this very input: the grace decides.
  state_ = State::Grace;
  return HookWatchStep::StartGrace;
}

HookWatchStep HookWatchdog::GraceElapsed(std::uint64_t hookEvents, bool higherAround, std::uint64_t nowMs) {
  if (state_ != State::Grace) return HookWatchStep::None;
  switch (JudgeHook({hookEvents != events_, true, false, higherAround})) {
    case HookJudgement::Healthy:
      state_ = State::Hearing;
      reinstalledAt_.reset();
      return HookWatchStep::StopListening;
    case HookJudgement::Deaf: return StartLookUps(nowMs);
    case HookJudgement::Lost:
      if (reinstalledAt_ && nowMs - *reinstalledAt_ < times_.reinstallPauseMs) {
        // Installed again in vain: something this program cannot see withholds the
        // input. Listening goes on, and the pause ends the wait for a new hook.
        state_ = State::Listening;
        return HookWatchStep::None;
      }
      // Reinstalled follows, and starts the watch over.
      return HookWatchStep::Reinstall;
    case HookJudgement::Silent:
    case HookJudgement::MovedByAnotherProgram: break;
  }
  state_ = State::Listening;
  return HookWatchStep::None;
}

HookWatchStep HookWatchdog::ForegroundChanged(bool higher, std::uint64_t nowMs) {
  if (!higher || state_ == State::LookingUp) return HookWatchStep::None;
  return StartLookUps(nowMs);
}

HookWatchStep HookWatchdog::LookedUp(std::optional<PointerPoint> pointer, bool higherAround, std::uint64_t hookEvents,
                                     std::uint64_t nowMs) {
  if (state_ != State::LookingUp) return HookWatchStep::None;
  if (!higherAround) {
    // The hook's silence is judged as after any other silence from here on.
    state_ = State::Listening;
    events_ = hookEvents;
    return HookWatchStep::LookUpsEnded;
  }
  if (pointer && pointer != lookedUpAt_) {
    lookedUpAt_ = pointer;
    pointerMovedAt_ = nowMs;
  }
  return HookWatchStep::LookUp;
}

std::uint64_t HookWatchdog::NextLookupMs(std::uint64_t nowMs) const {
  return nowMs - pointerMovedAt_ >= times_.restAfterMs ? times_.lookupRestingMs : times_.lookupMovingMs;
}

HookWatchStep HookWatchdog::StartLookUps(std::uint64_t nowMs) {
  state_ = State::LookingUp;
  lookedUpAt_.reset();
  pointerMovedAt_ = nowMs;
  return HookWatchStep::LookUp;
}

}  // namespace dorvane::core
