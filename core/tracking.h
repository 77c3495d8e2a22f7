#pragma once
// The decisions of pointer and monitor tracking that need no window system: what
// finding the pointer on a monitor shows and when the change sound is owed, and
// when the mouse hook is taken for lost.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/hook_watchdog.h"
#include "core/layout.h"

namespace dorvane::core {

// What tells one monitor from another whatever number a rebuilt monitor list gives
// it: the system's device name (MONITORINFOEX's szDevice, "\\.\DISPLAY2"), which a
// change of resolution or position keeps; where a name is missing, the system's
// handle and, for a system that hands out new handles when the display
// configuration changes, the monitor's rectangle.
struct MonitorIdentity {
  std::uintptr_t handle = 0;
  Rect bounds;
  std::u16string device;
};

// When both have a device name, the same name, whatever the handle or the
// rectangle; otherwise the same handle, or the same rectangle (an empty one, a
// monitor that has gone, matches none).
bool SameMonitor(const MonitorIdentity& a, const MonitorIdentity& b);

// One finding of the pointer's monitor.
struct MonitorSighting {
  std::int32_t number = -1;  // in the monitor list as it was at the finding; -1: none
  MonitorIdentity monitor;
  std::int32_t monitorsCounted = 0;  // the list's length before the lookup, which may rebuild it
};

enum class DetectionCause {
  // The first look at start: the icon must show a digit, so a pointer that cannot be
  // read counts as at the origin.
  Start,
  // The hook saw the pointer there.
  PointerSeen,
  // Read while a higher window keeps the hook from hearing: as the hook's own.
  PointerLookedUp,
  // Looked up again because the monitor list was rebuilt: numbers may have been
  // given anew, so a new number alone is no change of monitor.
  ListRebuilt,
  // At the end of the hook's silence the pointer was elsewhere: another program
  // moved it. Judged as after a rebuilt list.
  MovedUnheard,
  // Looked up again after moves went unseen (the hook was installed anew after a
  // loss, or the system resumed): nothing is heard for them.
  HookReinstalled,
  Resumed,
  // The display configuration changed (a resolution, a monitor docked or gone): what
  // is shown follows the new list and geometry at once, silently, since the pointer
  // did not cross.
  DisplayChanged,
};

// Where a detection looks: the point read, or, when the pointer cannot be read (the
// input desktop is not the user's: the lock screen, the sign-in screen after a
// resume, another user's session), nowhere: nothing new is shown and the next hook
// event or successful look-up decides. Only the first detection at start takes the
// origin instead.
std::optional<PointerPoint> DetectionPoint(DetectionCause cause, std::optional<PointerPoint> read);

struct MonitorVerdict {
  bool show = false;     // the tray digit and the monitor information must show the sighting
  bool crossed = false;  // a crossing the user made: the sound would be owed with the option on
  bool sound = false;    // a change of monitor that owes the change sound
};

// `seen` against the sighting shown last. A different number or another monitor is
// shown; the first sighting is shown silently. The sound is owed when the pointer is
// really on another monitor than before, the option is on, and the cause is not a
// reinstalled hook, a resume or the start. A sighting without a monitor changes nothing.
// The screen plate follows `crossed`, the sound's rule with the option taken as on.
MonitorVerdict JudgeSighting(const MonitorSighting& last, const MonitorSighting& seen, DetectionCause cause,
                             bool soundOn);

struct SightingsOutcome {
  std::optional<MonitorSighting> show;  // the last sighting that changed what is shown
  int sounds = 0;                       // one per change of monitor that owes it
  bool crossed = false;                 // one of them was a crossing the user made
};

// Sightings made one after the other, each judged against the one shown before it:
// what the screen must show once they are all applied. A burst A, B, A owes two
// sounds and shows A.
SightingsOutcome JudgeSightings(const MonitorSighting& last, std::span<const MonitorSighting> seen,
                                DetectionCause cause, bool soundOn);

// What the hook's thread does with one event is decided from what it already holds,
// so the mouse never waits for it. `crossing`: the event is on another monitor than
// the hook's event before it.

// Where a hook event's point is taken to be for the detection. A low-level hook gets
// the point before the system clips the cursor to the desktop, so pushing against
// an outer edge, or into the corner beside a shorter monitor, gives a point on no
// monitor, whose nearest monitor may be the neighbour. Such a point is clamped into
// the monitor the pointer was on (`previous`, an index into `monitors`), as the
// system clips the cursor; a point on a monitor, or one with no previous monitor
// known, stays as it is. Monitors are half-open: right and bottom lie outside.
PointerPoint PointOnDesktop(PointerPoint point, std::span<const Rect> monitors, std::optional<std::size_t> previous);

// Whether the loop needs the event's record: a crossing, or a line for the log.
bool HookEventNeedsRecord(unsigned message, bool crossing);

// While the position timer runs, a plain move waits for its tick; a timer that has
// not shown a position for this long is taken for stopped, and the move wakes the loop.
inline constexpr std::uint64_t kPositionTimerLostMs = 200;

// Whether the event must wake the loop, or is left to the position timer's tick.
// `positionShownMsAgo`: how long ago the position timer last showed a position.
bool HookEventWakesLoop(unsigned message, bool crossing, bool positionTimerRunning, std::uint64_t positionShownMsAgo);

// Every event selects the log's last line, moves and unlogged kinds too, so after a
// turn of the loop the selection moves when lines were added, or when events arrived
// and the last line is not the one selected (the user selected another).
bool LogSelectionMoves(bool logging, bool linesAdded, bool eventsArrived, bool lastLineSelected);

// Session changes after which the tray icon is put back if the shell lost it:
// unlock, a console or remote connection, a log-on. (WTS_* codes.)
bool SessionChangeChecksTrayIcon(unsigned wtsCode);

}  // namespace dorvane::core
