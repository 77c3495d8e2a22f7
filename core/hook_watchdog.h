#pragma once
// Watches a low-level mouse hook that may stop receiving events without notice,
// and decides how the pointer is followed while the hook cannot hear it. None of it
// needs a window: the window's side (app/hook_watch.cpp) carries the steps out.
//
// Why a hook goes silent:
// - the system removes a hook that answered too late, and some session changes
//   drop hooks: the hook is lost, and installing it again brings it back;
// - input aimed at a window of a process of a higher integrity level (an elevated
//   console, Task Manager) reaches neither the hook nor the raw input of a normal
//   process, and neither does input while the pointer is over such a window: no
//   reinstall helps, so the pointer is followed by reading its position;
// - a pointer moved by another program (SetCursorPos) reaches neither the hook nor
//   raw input: never a loss, but its monitor is shown once the silence ends.
//
// Nothing is asked at intervals while nothing higher is around: a pointer at rest
// wakes nothing. Once the hook has been silent for `silenceMs`, the device's own
// reports (raw input) are listened to; the hook's next event ends the listening.
// Raw input that the hook does not follow within `graceMs` means the hook is lost.

#include <cstdint>
#include <optional>

namespace dorvane::core {

// Every wait of the watchdog, in milliseconds. Tests shorten them.
struct HookWatchTimes {
  std::uint64_t silenceMs = 2000;
  // The system may queue the raw report before it calls the hook, and both threads
  // wake together: the hook gets this long to be heard.
  std::uint64_t graceMs = 150;
  // Look-ups of the pointer while a higher window keeps the hook deaf: this often
  // while it moves, and at most this often once it has rested `restAfterMs`.
  std::uint64_t lookupMovingMs = 100;
  std::uint64_t lookupRestingMs = 1000;
  std::uint64_t restAfterMs = 5000;
  // A hook that stays deaf right after it was installed again is not installed
  // again before this long, unless it was heard in between.
  std::uint64_t reinstallPauseMs = 60000;
};

inline constexpr HookWatchTimes kHookWatchTimes{};

struct PointerPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PointerPoint&, const PointerPoint&) = default;
};

// A window that matters to the hook: the foreground window, or the top-level window
// under the pointer. `level`: its process's integrity level (SECURITY_MANDATORY_*_RID:
// 0x2000 medium, 0x3000 high), none when it cannot be read.
struct WindowLevel {
  bool exists = false;
  std::optional<std::uint32_t> level;
};

// Whether the window belongs to a process that outranks this one, so that input to
// it never reaches this process's hook. No window (the lock screen, the secure
// desktop, a desktop switch) is not higher: no input reaches the program then. A
// process whose level cannot be read (its token cannot be opened for a query)
// counts as higher: a normal process can read the level of any process at or below
// its own. `ownLevel` unknown compares with nothing.
bool WindowOutranks(const WindowLevel& window, std::optional<std::uint32_t> ownLevel);

// Whether a higher window is in front or under the pointer.
bool HigherWindowAround(const WindowLevel& foreground, const WindowLevel& underPointer,
                        std::optional<std::uint32_t> ownLevel);

// What is known about the hook when it is judged.
struct HookObservation {
  bool hookHeard = false;     // the hook had an event since its silence began
  bool rawInput = false;      // the device reported input meanwhile
  bool pointerMoved = false;  // the pointer is not where it was seen last
  bool higherAround = false;  // see HigherWindowAround
};

enum class HookJudgement {
  Healthy,                // the hook hears
  Silent,                 // nothing happened: no input, or none that reaches this session
  MovedByAnotherProgram,  // the pointer moved, but no device reported it
  Deaf,                   // a higher window keeps the input from the hook
  Lost,                   // the device reported input that the hook missed
};

HookJudgement JudgeHook(const HookObservation& seen);

// What the window does after a step of the watchdog.
enum class HookWatchStep {
  None,
  Listen,            // register for raw input
  ShowMovedPointer,  // look the pointer's monitor up (another program moved it), then Listen
  StopListening,     // unregister, and forget a grace
  StartGrace,        // a one-shot timer of graceMs, then GraceElapsed
  LookUp,            // stop listening; the next look-up in NextLookupMs, then LookedUp
  StopLookingUp,     // forget the look-up's timer: the hook hears again
  LookUpsEnded,      // nothing higher around any more: forget the look-up's timer, Listen
  Reinstall,         // install the hook again, then Reinstalled
};

// The watchdog's states, driven by one-shot timers and by events only. `nowMs`: a
// steady clock's milliseconds.
class HookWatchdog {
 public:
  explicit HookWatchdog(const HookWatchTimes& times = kHookWatchTimes) : times_(times) {}

  // The hook was installed at start, after `hookEvents` events in all.
  void Installed(std::uint64_t hookEvents);
  // The hook was installed again after a loss; the window stops listening and
  // starts the silence timer.
  void Reinstalled(std::uint64_t hookEvents, std::uint64_t nowMs);
  // The silence timer was started, the hook having had `hookEvents` events.
  void SilenceStarted(std::uint64_t hookEvents);
  // The silence timer went off.
  HookWatchStep SilenceElapsed(std::uint64_t hookEvents, bool pointerMoved, bool higherAround, std::uint64_t nowMs);
  // The hook's events reached the window.
  HookWatchStep Heard();
  // Raw input arrived.
  HookWatchStep RawInput(std::uint64_t hookEvents);
  // The grace started by StartGrace is over.
  HookWatchStep GraceElapsed(std::uint64_t hookEvents, bool higherAround, std::uint64_t nowMs);
  // Another window came to the front; `higher`: WindowOutranks for it.
  HookWatchStep ForegroundChanged(bool higher, std::uint64_t nowMs);
  // A look-up asked for by LookUp read the pointer at `pointer` (none: it could not
  // be read) and found a higher window around or not.
  HookWatchStep LookedUp(std::optional<PointerPoint> pointer, bool higherAround, std::uint64_t hookEvents,
                         std::uint64_t nowMs);

  // How long until the next look-up: short while the pointer moves, long once it rests.
  std::uint64_t NextLookupMs(std::uint64_t nowMs) const;

  bool Listening() const { return state_ == State::Listening || state_ == State::Grace; }
  // Whether raw input is judged now (not during a grace, nor while not listening).
  bool AwaitsRawInput() const { return state_ == State::Listening; }
  bool LookingUp() const { return state_ == State::LookingUp; }
  const HookWatchTimes& Times() const { return times_; }

 private:
  enum class State { Hearing, Listening, Grace, LookingUp };
  HookWatchStep StartLookUps(std::uint64_t nowMs);
  HookWatchTimes times_;
  State state_ = State::Hearing;
  std::uint64_t events_ = 0;  // the hook's events when its silence began
  // Set by a reinstall, cleared when the hook is heard: a loss found meanwhile is
  // not installed again before the pause is over.
  std::optional<std::uint64_t> reinstalledAt_;
  std::optional<PointerPoint> lookedUpAt_;  // the point of the last look-up
  std::uint64_t pointerMovedAt_ = 0;        // when a look-up last found it moved
};

}  // namespace dorvane::core
