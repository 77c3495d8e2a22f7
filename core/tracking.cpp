#include "core/tracking.h"

#include "core/text_format.h"

namespace dorvane::core {

bool SameMonitor(const MonitorIdentity& a, const MonitorIdentity& b) {
  if (a.handle != 0 && a.handle == b.handle) return true;
  const bool empty = a.bounds.Width() <= 0 || a.bounds.Height() <= 0;
  return !empty && a.bounds == b.bounds;
}

MonitorVerdict JudgeSighting(const MonitorSighting& last, const MonitorSighting& seen, DetectionCause cause,
                             bool soundOn) {
  if (seen.number < 0) return {};
  if (last.number < 0) return {true, false};
  const bool sameMonitor = SameMonitor(last.monitor, seen.monitor);
  MonitorVerdict verdict;
  verdict.show = seen.number != last.number || !sameMonitor;
  verdict.sound = verdict.show && !sameMonitor && soundOn && cause != DetectionCause::HookReinstalled;
  return verdict;
}

bool HookEventNeedsRecord(unsigned message, bool crossing) { return crossing || IsLoggedMessage(message); }

bool HookEventWakesLoop(unsigned message, bool crossing, bool positionTimerRunning, std::uint64_t positionShownMsAgo) {
  const bool timerShowsIt =
      message == mouse_message::kMove && !crossing && positionTimerRunning && positionShownMsAgo < kPositionTimerLostMs;
  return !timerShowsIt;
}

bool LogSelectionMoves(bool logging, bool linesAdded, bool eventsArrived, bool lastLineSelected) {
  return logging && (linesAdded || (eventsArrived && !lastLineSelected));
}

SightingsOutcome JudgeSightings(const MonitorSighting& last, std::span<const MonitorSighting> seen,
                                DetectionCause cause, bool soundOn) {
  SightingsOutcome outcome;
  MonitorSighting shown = last;
  for (const MonitorSighting& sighting : seen) {
    const MonitorVerdict verdict = JudgeSighting(shown, sighting, cause, soundOn);
    if (!verdict.show) continue;
    shown = sighting;
    outcome.show = sighting;
    outcome.sounds += verdict.sound ? 1 : 0;
  }
  return outcome;
}

HookJudgement JudgeHook(const HookObservation& seen) {
  if (seen.hookHeard) return HookJudgement::Healthy;
  if (!seen.rawInput) return seen.pointerMoved ? HookJudgement::MovedByAnotherProgram : HookJudgement::Silent;
  return seen.foregroundHigher ? HookJudgement::Elevated : HookJudgement::Lost;
}

bool ForegroundOutranks(bool foregroundWindow, std::optional<std::uint32_t> foregroundLevel,
                        std::optional<std::uint32_t> ownLevel) {
  if (!foregroundWindow) return false;
  if (!foregroundLevel) return true;
  return ownLevel && *foregroundLevel > *ownLevel;
}

void HookWatchdog::Installed(std::uint64_t hookEvents) {
  state_ = State::Hearing;
  events_ = hookEvents;
}

void HookWatchdog::SilenceStarted(std::uint64_t hookEvents) {
  if (state_ == State::Hearing) events_ = hookEvents;
}

HookWatchStep HookWatchdog::SilenceElapsed(std::uint64_t hookEvents, bool pointerMoved) {
  if (state_ != State::Hearing) return HookWatchStep::None;
  // No raw input is listened to yet: the hook is silent at worst, never lost here.
  if (JudgeHook({hookEvents != events_, false, pointerMoved, false}) == HookJudgement::Healthy) {
    return HookWatchStep::None;
  }
  state_ = State::Listening;
  return HookWatchStep::Listen;
}

HookWatchStep HookWatchdog::Heard() {
  if (state_ == State::Hearing) return HookWatchStep::None;
  state_ = State::Hearing;
  return HookWatchStep::StopListening;
}

HookWatchStep HookWatchdog::RawInput(std::uint64_t hookEvents, bool foregroundHigher) {
  if (state_ == State::Hearing || state_ == State::Grace) return HookWatchStep::None;
  const HookJudgement judgement = JudgeHook({hookEvents != events_, true, false, foregroundHigher});
  // The hook may not have run yet for this very input: the grace decides.
  if (judgement == HookJudgement::Lost) {
    state_ = State::Grace;
    return HookWatchStep::StartGrace;
  }
  return Judged(judgement);
}

HookWatchStep HookWatchdog::GraceElapsed(std::uint64_t hookEvents, bool pointerMoved, bool foregroundHigher) {
  if (state_ != State::Grace) return HookWatchStep::None;
  return Judged(JudgeHook({hookEvents != events_, true, pointerMoved, foregroundHigher}));
}

HookWatchStep HookWatchdog::Judged(HookJudgement judgement) {
  switch (judgement) {
    case HookJudgement::Healthy: state_ = State::Hearing; return HookWatchStep::StopListening;
    case HookJudgement::Elevated: state_ = State::Elevated; return HookWatchStep::FollowPointer;
    case HookJudgement::Lost:
      // Installed follows, and starts the watch over.
      return HookWatchStep::Reinstall;
    case HookJudgement::Silent:
    case HookJudgement::MovedByAnotherProgram: break;
  }
  return HookWatchStep::None;
}

bool SessionChangeChecksTrayIcon(unsigned wtsCode) {
  constexpr unsigned kConsoleConnect = 0x1;  // WTS_CONSOLE_CONNECT
  constexpr unsigned kRemoteConnect = 0x3;   // WTS_REMOTE_CONNECT
  constexpr unsigned kLogon = 0x5;           // WTS_SESSION_LOGON
  constexpr unsigned kUnlock = 0x8;          // WTS_SESSION_UNLOCK
  return wtsCode == kConsoleConnect || wtsCode == kRemoteConnect || wtsCode == kLogon || wtsCode == kUnlock;
}

}  // namespace dorvane::core
