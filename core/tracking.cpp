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

bool HookEventWakesLoop(unsigned message, bool crossing, bool positionTimerRunning,
                        std::uint64_t positionShownMsAgo) {
  const bool timerShowsIt = message == mouse_message::kMove && !crossing && positionTimerRunning &&
                            positionShownMsAgo < kPositionTimerLostMs;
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

void HookWatchdog::Installed(Point cursor, std::uint64_t hookEvents) {
  events_ = hookEvents;
  settled_ = cursor;
}

bool HookWatchdog::Tick(Point cursor, std::uint64_t hookEvents, std::optional<Point> hookPoint) {
  const bool eventsArrived = hookEvents != events_;
  events_ = hookEvents;
  if (eventsArrived) return false;
  if (hookPoint && *hookPoint == cursor) return false;
  if (cursor == settled_) return false;
  settled_ = cursor;
  return true;
}

}  // namespace dorvane::core
