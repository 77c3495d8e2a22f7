#pragma once
// The decisions of pointer and monitor tracking that need no window system: what
// finding the pointer on a monitor shows and when the change sound is owed, and
// when the mouse hook is taken for lost.

#include <cstdint>
#include <optional>
#include <span>

#include "core/layout.h"

namespace dorvane::core {

// What tells one monitor from another whatever number a rebuilt monitor list gives
// it: the system's handle and, for a system that hands out new handles when the
// display configuration changes, the monitor's rectangle.
struct MonitorIdentity {
  std::uintptr_t handle = 0;
  Rect bounds;
};

// The same handle, or the same rectangle (an empty one, a monitor that has gone,
// matches none).
bool SameMonitor(const MonitorIdentity& a, const MonitorIdentity& b);

// One finding of the pointer's monitor.
struct MonitorSighting {
  std::int32_t number = -1;  // in the monitor list as it was at the finding; -1: none
  MonitorIdentity monitor;
  std::int32_t monitorsCounted = 0;  // the list's length before the lookup, which may rebuild it
};

enum class DetectionCause {
  // The pointer was seen there: by the hook, or by the detection at start.
  PointerSeen,
  // Looked up again because the monitor list was rebuilt: numbers may have been
  // given anew, so a new number alone is no change of monitor.
  ListRebuilt,
  // Looked up again after moves went unseen (the hook was installed anew after a
  // loss, or the system resumed): nothing is heard for them.
  HookReinstalled,
};

struct MonitorVerdict {
  bool show = false;   // the tray digit and the monitor information must show the sighting
  bool sound = false;  // a change of monitor that owes the change sound
};

// `seen` against the sighting shown last. A different number or another monitor is
// shown; the first sighting is shown silently. The sound is owed when the pointer is
// really on another monitor than before, the option is on, and the cause is not a
// reinstalled hook. A sighting without a monitor changes nothing.
MonitorVerdict JudgeSighting(const MonitorSighting& last, const MonitorSighting& seen, DetectionCause cause,
                             bool soundOn);

struct SightingsOutcome {
  std::optional<MonitorSighting> show;  // the last sighting that changed what is shown
  int sounds = 0;                       // one per change of monitor that owes it
};

// Sightings made one after the other, each judged against the one shown before it:
// what the screen must show once they are all applied. A burst A, B, A owes two
// sounds and shows A.
SightingsOutcome JudgeSightings(const MonitorSighting& last, std::span<const MonitorSighting> seen,
                                DetectionCause cause, bool soundOn);

// What the hook's thread does with one event is decided from what it already holds,
// so the mouse never waits for it. `crossing`: the event is on another monitor than
// the hook's event before it.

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

// Watches a low-level hook that may stop receiving events without notice: the
// system removes a hook that answered too late, some session changes drop hooks,
// and input aimed at a window of a process of a higher integrity level never
// reaches a hook of a normal process. Nothing is asked at intervals: a pointer at
// rest wakes nothing.
//
// Once the hook has been silent for kHookSilenceMs, the device's own reports (raw
// input) are listened to; the hook's next event ends the listening, so a mouse in
// use costs nothing more. Raw input that the hook does not follow within
// kHookGraceMs means the hook is lost, unless the foreground window outranks this
// process. A pointer moved by another program (SetCursorPos) brings neither hook
// events nor raw input on any system: it is never taken for a loss.

inline constexpr std::uint64_t kHookSilenceMs = 2000;
// The system may queue the raw report before it calls the hook, and both threads
// wake together: the hook gets this long to be heard.
inline constexpr std::uint64_t kHookGraceMs = 150;
// While the foreground outranks this process, the pointer's monitor is looked up
// this long after raw input, once for a burst, and after the pointer has moved.
inline constexpr std::uint64_t kFollowPointerMs = 30;

// What is known about the hook when it is judged.
struct HookObservation {
  bool hookHeard = false;         // the hook had an event since its silence began
  bool rawInput = false;          // the device reported input meanwhile
  bool pointerMoved = false;      // the pointer is not where the hook saw it last
  bool foregroundHigher = false;  // see ForegroundOutranks
};

enum class HookJudgement {
  Healthy,                // the hook hears
  Silent,                 // nothing happened: no input, or none that reaches this session
  MovedByAnotherProgram,  // the pointer moved, but no device reported it
  Elevated,               // input went to a window the hook may not see
  Lost,                   // the device reported input that the hook missed
};

HookJudgement JudgeHook(const HookObservation& seen);

// Whether the foreground window belongs to a process that outranks this one, so
// that the hook's silence is expected. No foreground window (the lock screen, the
// secure desktop, a desktop switch) is not higher: no input reaches the program
// then, and nothing is judged. A process whose level cannot be read (its token
// cannot be opened for a query) counts as higher: a normal process can read any
// process's level at or below its own. `ownLevel` unknown compares with nothing.
bool ForegroundOutranks(bool foregroundWindow, std::optional<std::uint32_t> foregroundLevel,
                        std::optional<std::uint32_t> ownLevel);

// What the window does after a step of the watchdog.
enum class HookWatchStep {
  None,
  Listen,         // register for raw input
  StopListening,  // unregister, and forget a grace or a pending look-up
  StartGrace,     // a one-shot timer of kHookGraceMs, then GraceElapsed
  FollowPointer,  // a one-shot timer of kFollowPointerMs, then look the monitor up
  Reinstall,      // install the hook again, then Installed
};

// The watchdog's states, driven by one-shot timers and by events only.
class HookWatchdog {
 public:
  // The hook was installed, at start or again, after `hookEvents` events in all;
  // the window stops listening and starts the silence timer.
  void Installed(std::uint64_t hookEvents);
  // The silence timer was started, the hook having had `hookEvents` events.
  void SilenceStarted(std::uint64_t hookEvents);
  // The silence timer went off: Listen when the hook had no event since it started.
  HookWatchStep SilenceElapsed(std::uint64_t hookEvents, bool pointerMoved);
  // The hook's events reached the window.
  HookWatchStep Heard();
  // Raw input arrived.
  HookWatchStep RawInput(std::uint64_t hookEvents, bool foregroundHigher);
  // The grace started by StartGrace is over.
  HookWatchStep GraceElapsed(std::uint64_t hookEvents, bool pointerMoved, bool foregroundHigher);

  bool Listening() const { return state_ != State::Hearing; }
  // Whether raw input is judged now (not while a grace runs, nor while not listening).
  bool AwaitsRawInput() const { return state_ == State::Listening || state_ == State::Elevated; }
  bool FollowingPointer() const { return state_ == State::Elevated; }

 private:
  enum class State { Hearing, Listening, Grace, Elevated };
  HookWatchStep Judged(HookJudgement judgement);
  State state_ = State::Hearing;
  std::uint64_t events_ = 0;  // the hook's events when its silence began
};

// Session changes after which the tray icon is put back if the shell lost it:
// unlock, a console or remote connection, a log-on. (WTS_* codes.)
bool SessionChangeChecksTrayIcon(unsigned wtsCode);

}  // namespace dorvane::core
