#include "app/hook_watch.h"

#include <exception>
#include <utility>

#include "framework/application.h"
#include "framework/controls.h"
#include "framework/integrity.h"

namespace dorvane::app {
namespace {

constexpr wchar_t kWindowClass[] = L"Dorvane.HookWatch";

// The watch whose foreground events arrive: they come on the thread that asked for
// them, through its message loop, and name only the event hook.
HookWatch* foregroundReceiver = nullptr;

std::uint64_t Now() { return GetTickCount64(); }

core::PointerPoint ToPointer(POINT point) { return core::PointerPoint{point.x, point.y}; }

}  // namespace

std::function<bool(POINT&)> ReadCursorPos = [](POINT& point) { return GetCursorPos(&point) != FALSE; };
std::function<std::optional<std::uint32_t>(HWND)> ReadWindowIntegrity = [](HWND window) {
  return fw::WindowIntegrityLevel(window);
};
std::function<std::optional<std::uint32_t>()> ReadOwnIntegrity = [] { return fw::OwnIntegrityLevel(); };
core::HookWatchTimes WatchTimes;

HookWatch::HookWatch(HookWatchHost host) : host_(std::move(host)), watchdog_(WatchTimes) {}

HookWatch::~HookWatch() { Stop(); }

bool HookWatch::Start(std::uint64_t hookEvents) {
  Stop();
  watchdog_ = core::HookWatchdog(WatchTimes);
  if (!fw::RegisterPlainWindowClass(kWindowClass, &HookWatch::WindowProc)) return false;
  window_.reset(
      CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this));
  if (!window_) return false;
  ownLevel_ = ReadOwnIntegrity();
  // Wakes the program only when another program's window comes to the front, so
  // that a higher one is known before the hook's silence ends.
  foregroundHook_.reset(SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                        &HookWatch::ForegroundEvent, 0, 0,
                                        WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS));
  foregroundReceiver = this;
  watchdog_.Installed(hookEvents);
  PointerStopped();
  return true;
}

void HookWatch::Stop() noexcept {
  if (foregroundReceiver == this) foregroundReceiver = nullptr;
  foregroundHook_.reset();
  rawInput_.Stop();
  // Its timers go with it.
  window_.reset();
  levels_.clear();
}

void HookWatch::HookHeard() { Do(watchdog_.Heard()); }

void HookWatch::PointerMoving() { Disarm(Timer::Silence); }

void HookWatch::PointerStopped() {
  if (Arm(Timer::Silence, watchdog_.Times().silenceMs)) watchdog_.SilenceStarted(host_.hookEvents());
}

void HookWatch::PointerSeenAt(POINT point) {
  seenAt_ = point;
  seenAtEvents_ = host_.hookEvents();
}

bool HookWatch::Arm(Timer timer, std::uint64_t milliseconds) {
  return window_ &&
         SetTimer(window_.get(), static_cast<UINT_PTR>(timer), static_cast<UINT>(milliseconds), nullptr) != 0;
}

void HookWatch::Disarm(Timer timer) {
  if (window_) KillTimer(window_.get(), static_cast<UINT_PTR>(timer));
}

void HookWatch::TimerElapsed(Timer timer) {
  // Every timer of the watch goes off once: each is armed again where it is needed.
  Disarm(timer);
  switch (timer) {
    case Timer::Silence: SilenceElapsed(); return;
    case Timer::Grace: GraceElapsed(); return;
    case Timer::LookUp: LookUp(); return;
  }
}

void HookWatch::SilenceElapsed() {
  POINT cursor{};
  const std::optional<POINT> at = ReadCursorPos(cursor) ? std::optional<POINT>(cursor) : std::nullopt;
  Do(watchdog_.SilenceElapsed(host_.hookEvents(), PointerMovedUnheard(at), HigherWindowAround(at), Now()));
}

void HookWatch::RawInputArrived() {
  if (!rawInput_.Listening() || !watchdog_.AwaitsRawInput()) return;
  Do(watchdog_.RawInput(host_.hookEvents()));
}

void HookWatch::GraceElapsed() {
  POINT cursor{};
  const std::optional<POINT> at = ReadCursorPos(cursor) ? std::optional<POINT>(cursor) : std::nullopt;
  Do(watchdog_.GraceElapsed(host_.hookEvents(), HigherWindowAround(at), Now()));
}

void HookWatch::LookUp() {
  if (!watchdog_.LookingUp()) return;
  // A change of monitor found so is a real one, with its sound, as the hook's.
  const std::optional<POINT> point = host_.detect(core::DetectionCause::PointerLookedUp);
  if (point && (point->x != shownAt_.x || point->y != shownAt_.y || !shown_)) {
    host_.showPosition(*point);
    shownAt_ = *point;
    shown_ = true;
  }
  const std::optional<core::PointerPoint> read = point ? std::optional(ToPointer(*point)) : std::nullopt;
  Do(watchdog_.LookedUp(read, HigherWindowAround(point), host_.hookEvents(), Now()));
}

void HookWatch::ForegroundChanged(HWND window) {
  Do(watchdog_.ForegroundChanged(core::WindowOutranks(LevelOf(window), ownLevel_), Now()));
}

void HookWatch::Do(core::HookWatchStep step) {
  using S = core::HookWatchStep;
  switch (step) {
    case S::None: return;
    case S::ShowMovedPointer:
      // Listening first: the detection shows what the hook handed over meanwhile,
      // and a hook heard then ends the listening it would otherwise leave behind.
      rawInput_.Listen(window_.get());
      // Through the detection a rebuilt list uses: the hook's next event reports its
      // own monitor, whatever the hook saw before.
      host_.detect(core::DetectionCause::MovedUnheard);
      return;
    case S::Listen: rawInput_.Listen(window_.get()); return;
    case S::StopListening:
      rawInput_.Stop();
      Disarm(Timer::Grace);
      return;
    case S::StartGrace: Arm(Timer::Grace, watchdog_.Times().graceMs); return;
    case S::LookUp:
      // The look-ups replace the raw input, which a higher window withholds too.
      rawInput_.Stop();
      Disarm(Timer::Grace);
      Arm(Timer::LookUp, watchdog_.NextLookupMs(Now()));
      return;
    case S::StopLookingUp:
      Disarm(Timer::LookUp);
      shown_ = false;
      levels_.clear();
      return;
    case S::LookUpsEnded:
      Disarm(Timer::LookUp);
      shown_ = false;
      levels_.clear();
      rawInput_.Listen(window_.get());
      return;
    case S::Reinstall: Reinstall(); return;
  }
}

void HookWatch::Reinstall() {
  ++losses_;
  host_.reinstallHook();
  rawInput_.Stop();
  Disarm(Timer::Grace);
  watchdog_.Reinstalled(host_.hookEvents(), Now());
  PointerStopped();
  // The moves the lost hook missed: looked up, silently.
  host_.detect(core::DetectionCause::HookReinstalled);
}

bool HookWatch::HigherWindowAround(std::optional<POINT> pointer) {
  const core::WindowLevel foreground = LevelOf(GetForegroundWindow());
  const core::WindowLevel underPointer =
      pointer ? LevelOf(GetAncestor(WindowFromPoint(*pointer), GA_ROOT)) : core::WindowLevel{};
  return core::HigherWindowAround(foreground, underPointer, ownLevel_);
}

core::WindowLevel HookWatch::LevelOf(HWND window) {
  if (window == nullptr) return {};
  DWORD processId = 0;
  // A window that has gone with its process, as the foreground may name for a while.
  if (GetWindowThreadProcessId(window, &processId) == 0) return {};
  if (processId == GetCurrentProcessId()) return {true, ownLevel_};
  // Kept only while the look-ups run, which ask ten times a second; any other look reads afresh.
  if (!watchdog_.LookingUp()) return {true, ReadWindowIntegrity(window)};
  if (const auto known = levels_.find(processId); known != levels_.end()) return {true, known->second};
  const std::optional<std::uint32_t> level = ReadWindowIntegrity(window);
  levels_.emplace(processId, level);
  return {true, level};
}

bool HookWatch::PointerMovedUnheard(std::optional<POINT> cursor) const {
  if (!cursor) return false;
  const POINT known = host_.hookEvents() != seenAtEvents_ ? host_.lastHookPoint() : seenAt_;
  return cursor->x != known.x || cursor->y != known.y;
}

LRESULT CALLBACK HookWatch::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* watch = reinterpret_cast<HookWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (watch != nullptr) {
    try {
      switch (message) {
        case WM_TIMER:
          if (wParam >= static_cast<WPARAM>(Timer::Silence) && wParam <= static_cast<WPARAM>(Timer::LookUp)) {
            watch->TimerElapsed(static_cast<Timer>(wParam));
            return 0;
          }
          break;
        case WM_INPUT:
          // Then on to the default handling, which the system needs for its clean-up.
          watch->RawInputArrived();
          break;
        case WM_NCDESTROY: SetWindowLongPtrW(window, GWLP_USERDATA, 0); break;
        default: break;
      }
    } catch (...) {
      fw::ReportException(std::current_exception());
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void CALLBACK HookWatch::ForegroundEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG, LONG, DWORD,
                                         DWORD) noexcept {
  HookWatch* watch = foregroundReceiver;
  if (watch == nullptr || hook != watch->foregroundHook_.get()) return;
  if (event != EVENT_SYSTEM_FOREGROUND || window == nullptr) return;
  try {
    watch->ForegroundChanged(window);
  } catch (...) {
    fw::ReportException(std::current_exception());
  }
}

}  // namespace dorvane::app
