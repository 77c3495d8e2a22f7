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
  const bool unheard =
      cause == DetectionCause::Start || cause == DetectionCause::HookReinstalled || cause == DetectionCause::Resumed;
  verdict.crossed = verdict.show && !sameMonitor && !unheard;
  verdict.sound = verdict.crossed && soundOn;
  return verdict;
}

std::optional<PointerPoint> DetectionPoint(DetectionCause cause, std::optional<PointerPoint> read) {
  if (read) return read;
  if (cause == DetectionCause::Start) return PointerPoint{0, 0};
  return std::nullopt;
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
    outcome.crossed = outcome.crossed || verdict.crossed;
  }
  return outcome;
}

bool SessionChangeChecksTrayIcon(unsigned wtsCode) {
  constexpr unsigned kConsoleConnect = 0x1;  // WTS_CONSOLE_CONNECT
  constexpr unsigned kRemoteConnect = 0x3;   // WTS_REMOTE_CONNECT
  constexpr unsigned kLogon = 0x5;           // WTS_SESSION_LOGON
  constexpr unsigned kUnlock = 0x8;          // WTS_SESSION_UNLOCK
  return wtsCode == kConsoleConnect || wtsCode == kRemoteConnect || wtsCode == kLogon || wtsCode == kUnlock;
}

}  // namespace dorvane::core
