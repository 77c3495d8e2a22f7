/*
 * Turns sightings, hook events and session codes into decisions without keeping state: the caller
 * passes in what was shown last and stores what comes back. JudgeSightings runs a batch through
 * JudgeSighting, which relies on SameMonitor to tell a real crossing from a mere renumbering. The
 * hook's side uses PointOnDesktop to correct a point, then the two HookEvent functions to decide
 * whether an event is recorded and whether it wakes the loop.
 */
#include "core/tracking.h"

#include <algorithm>

#include "core/text_format.h"

namespace dorvane::core {

bool SameMonitor(const MonitorIdentity& a, const MonitorIdentity& b) {
  // With two names the answer is final here, even if the handles are equal. One missing name is
  // enough to fall through to the handle and the rectangle.
  if (!a.device.empty() && !b.device.empty()) return a.device == b.device;
  // Zero stands for no handle, so two identities without one do not match by it.
  if (a.handle != 0 && a.handle == b.handle) return true;
  // Testing one rectangle is enough, since a match needs the other to be equal.
  const bool empty = a.bounds.Width() <= 0 || a.bounds.Height() <= 0;
  return !empty && a.bounds == b.bounds;
}

MonitorVerdict JudgeSighting(const MonitorSighting& last, const MonitorSighting& seen, DetectionCause cause,
                             bool soundOn) {
  if (seen.number < 0) return {};
  // With nothing shown before there is nothing to cross from: shown, but neither crossed nor
  // sounded.
  if (last.number < 0) return {true, false};
  const bool sameMonitor = SameMonitor(last.monitor, seen.monitor);
  MonitorVerdict verdict;
  // Number and identity count separately. The same monitor renumbered from 1 to 0 is shown again,
  // yet is no crossing.
  verdict.show = seen.number != last.number || !sameMonitor;
  // The geometry may have changed under the same number and monitor: it is shown anew.
  if (cause == DetectionCause::DisplayChanged) verdict.show = true;
  // Causes under which a change of monitor is shown but not taken for the user's crossing.
  const bool unheard = cause == DetectionCause::Start || cause == DetectionCause::HookReinstalled ||
                       cause == DetectionCause::Resumed || cause == DetectionCause::DisplayChanged;
  verdict.crossed = verdict.show && !sameMonitor && !unheard;
  verdict.sound = verdict.crossed && soundOn;
  return verdict;
}

std::optional<PointerPoint> DetectionPoint(DetectionCause cause, std::optional<PointerPoint> read) {
  if (read) return read;
  if (cause == DetectionCause::Start) return PointerPoint{0, 0};
  return std::nullopt;
}

namespace {

bool Contains(const Rect& r, PointerPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

PointerPoint PointOnDesktop(PointerPoint point, std::span<const Rect> monitors, std::optional<std::size_t> previous) {
  for (const Rect& monitor : monitors) {
    if (Contains(monitor, point)) return point;
  }
  if (!previous || *previous >= monitors.size()) return point;
  const Rect& r = monitors[*previous];
  // The clamp below also needs this: its lower bound must not exceed right - 1 or bottom - 1.
  if (r.Width() <= 0 || r.Height() <= 0) return point;  // a monitor that has gone
  // One less than the edge because right and bottom lie outside: on a monitor from 0 to 1920, x =
  // 1925 becomes 1919.
  return PointerPoint{std::clamp(point.x, r.left, r.right - 1), std::clamp(point.y, r.top, r.bottom - 1)};
}

bool HookEventNeedsRecord(unsigned message, bool crossing) { return crossing || IsLoggedMessage(message); }

bool HookEventWakesLoop(unsigned message, bool crossing, bool positionTimerRunning, std::uint64_t positionShownMsAgo) {
  // A move is left to the timer only if all four conditions hold. At exactly 200 ms the timer
  // already counts as lost and the event wakes the loop.
  const bool timerShowsIt =
      message == mouse_message::kMove && !crossing && positionTimerRunning && positionShownMsAgo < kPositionTimerLostMs;
  return !timerShowsIt;
}

bool LogSelectionMoves(bool logging, bool linesAdded, bool eventsArrived, bool lastLineSelected) {
  // Added lines move the selection even if the old last line was selected, because it is no longer
  // the last.
  return logging && (linesAdded || (eventsArrived && !lastLineSelected));
}

SightingsOutcome JudgeSightings(const MonitorSighting& last, std::span<const MonitorSighting> seen,
                                DetectionCause cause, bool soundOn) {
  SightingsOutcome outcome;
  // Advances only with sightings that are shown, so one without a monitor between two others does
  // not hide a crossing from the first to the third.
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
