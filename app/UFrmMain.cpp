#include "app/UFrmMain.h"

#include <shellapi.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/UDmMain.h"
#include "app/start_with_windows.h"
#include "core/screen_plate.h"
#include "core/text_format.h"
#include "framework/com_apartment.h"
#include "framework/screen.h"

namespace dorvane::app {
namespace {

using fw::FindRequired;

constexpr UINT kHookEvents = WM_APP + 1;
constexpr UINT kDetectAgain = WM_APP + 2;
constexpr UINT_PTR kPositionTimer = 1;
constexpr UINT kPositionInterval = 15;

// The form the hook's events go to, from its FormCreate until the hook's thread
// ended: the thread starts before the form is fully made, so it cannot rely on
// FrmMain, which is set after the form's constructor returns.
std::atomic<TFrmMain*> hookReceiver{nullptr};
// The form whose constructor began the hook's thread, which its destruction stops
// (the user-interface thread's own).
const TFrmMain* hookStarter = nullptr;

std::uint64_t PackPoint(POINT p) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) | static_cast<std::uint32_t>(p.y);
}

POINT UnpackPoint(std::uint64_t packed) {
  return POINT{static_cast<LONG>(static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32))),
               static_cast<LONG>(static_cast<std::int32_t>(static_cast<std::uint32_t>(packed)))};
}

// The monitor under the 5x5 square at the pointer's top-left corner.
HMONITOR MonitorAt(POINT point) {
  const RECT area{point.x, point.y, point.x + 5, point.y + 5};
  return MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST);
}

// Counts the rebuilds of the monitor list: a monitor's rectangle known from before
// the last one may be stale, as a new resolution keeps the monitor's handle.
std::atomic<unsigned> layoutGeneration{0};

// Whether `point` lies on `monitor`. The rectangle is asked of the system once per
// monitor and layout, and kept by the thread that asked (the hook's, mostly): each
// lookup costs the hook's event as much as the whole rest of its work under Wine.
bool OnMonitor(HMONITOR monitor, POINT point) noexcept {
  struct Known {
    unsigned generation = 0;
    HMONITOR monitor = nullptr;
    RECT rect{};
  };
  thread_local Known known;
  const unsigned generation = layoutGeneration.load(std::memory_order_acquire);
  if (known.monitor != monitor || known.generation != generation) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return false;
    known = Known{generation, monitor, info.rcMonitor};
  }
  return point.x >= known.rect.left && point.x < known.rect.right && point.y >= known.rect.top &&
         point.y < known.rect.bottom;
}

core::MonitorIdentity Identity(const fw::TMonitor& monitor) {
  const RECT r = monitor.BoundsRect();
  const std::wstring device = monitor.DeviceName();
  return core::MonitorIdentity{reinterpret_cast<std::uintptr_t>(monitor.Handle()),
                               core::Rect{r.left, r.top, r.right, r.bottom},
                               std::u16string(device.begin(), device.end())};
}

// The hook's point as the detection takes it: on a monitor, or clamped into the
// one the pointer was on (core::PointOnDesktop); `under` is set to the monitor the
// point is on, null for a point past the edge. Runs on the hook's thread: a point
// on a monitor costs one lookup; only a point past the desktop's edge lists them.
POINT PointOnDesktop(POINT point, HMONITOR previous, HMONITOR& under) {
  under = MonitorFromPoint(point, MONITOR_DEFAULTTONULL);
  if (under != nullptr) return point;
  struct Found {
    std::vector<core::Rect> rects;
    std::optional<std::size_t> previous;
    HMONITOR wanted;
  } found{{}, std::nullopt, previous};
  try {
    found.rects.reserve(16);
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT area, LPARAM data) noexcept -> BOOL {
          auto* list = reinterpret_cast<Found*>(data);
          if (list->rects.size() == list->rects.capacity()) return FALSE;  // never allocates here
          if (monitor == list->wanted) list->previous = list->rects.size();
          list->rects.push_back(core::Rect{area->left, area->top, area->right, area->bottom});
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
  } catch (...) {
    return point;  // no room for the list: the nearest monitor decides, as before
  }
  const core::PointerPoint on = core::PointOnDesktop({point.x, point.y}, found.rects, found.previous);
  return POINT{on.x, on.y};
}

core::MonitorFacts Facts(const fw::TMonitor& monitor, bool withDensity) {
  const RECT r = monitor.BoundsRect();
  core::MonitorFacts facts;
  facts.left = r.left;
  facts.top = r.top;
  facts.width = r.right - r.left;
  facts.height = r.bottom - r.top;
  if (withDensity) {
    facts.pixelsPerInch = monitor.PixelsPerInch();
    facts.primary = monitor.Primary();
  }
  return facts;
}

}  // namespace

TFrmMain* FrmMain = nullptr;
std::function<void()> ScreenChangeSound = [] { MessageBeep(MB_ICONINFORMATION); };
std::function<void(const wchar_t*)> ShellOpen = [](const wchar_t* address) {
  // The shell may hand the request to extensions that need COM on this thread.
  const fw::ComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof request;
  // No error box or "open with" choice for an address no program takes: nobody
  // asked for one, and the program may be gone before the user answers. The
  // thread ends after the call, so the shell finishes its work inside it.
  request.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  request.lpVerb = L"open";
  request.lpFile = address;
  request.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&request);
};
fw::MouseHookThread HookHandle;

const wchar_t* const TFrmMain::kMakerAddress = L"https://www.ostrel-informatique.example";

const fw::ClassInfo TFrmMain::kClassInfo{"TFrmMain", &fw::TForm::kClassInfo, nullptr, {}};

const wchar_t* const TFrmMain::kHookProperty = L"Dorvane.Hook";
const wchar_t* const TFrmMain::kHookInstallsProperty = L"Dorvane.HookInstalls";

TFrmMain::TFrmMain(fw::TComponent* owner) : fw::TForm(owner) {
  // The hook's thread starts and installs while the windows are made, rather than
  // holding the first show; FormCreate waits for it.
  BeginHook();
  try {
    LoadParts();
  } catch (...) {
    StopHook();
    throw;
  }
}

void TFrmMain::BeginHook() {
  HookHandle.Begin(&LowLevelMouseCallback);
  hookStarter = this;
}

void TFrmMain::StopHook() noexcept {
  HookHandle.Stop();
  hookStarter = nullptr;
  if (hookReceiver.load() == this) hookReceiver.store(nullptr);
}

void TFrmMain::LoadParts() {
  LoadDefinition(L"TFRMMAIN", *this);
  LabelCurrentMousePosition = &FindRequired<fw::TLabel>(*this, L"LabelCurrentMousePosition");
  Label2 = &FindRequired<fw::TLabel>(*this, L"Label2");
  ListBoxLogAction = &FindRequired<fw::TListBox>(*this, L"ListBoxLogAction");
  PanelLeft = &FindRequired<fw::TPanel>(*this, L"PanelLeft");
  MemoDetectedScreen = &FindRequired<fw::TMemo>(*this, L"MemoDetectedScreen");
  Memo2 = &FindRequired<fw::TMemo>(*this, L"Memo2");
  TitledPanelDetectedScreen = &FindRequired<TOstrel_TitledPanel>(*this, L"TitledPanelDetectedScreen");
  JvTrayIcon = &FindRequired<fw::TJvTrayIcon>(*this, L"JvTrayIcon");
  TitledPanelParameters = &FindRequired<TOstrel_TitledPanel>(*this, L"TitledPanelParameters");
  TitledPanelScreenInformations = &FindRequired<TOstrel_TitledPanel>(*this, L"TitledPanelScreenInformations");
  Panel2 = &FindRequired<fw::TPanel>(*this, L"Panel2");
  TitledPanelLogAction = &FindRequired<TOstrel_TitledPanel>(*this, L"TitledPanelLogAction");
  Bevel2 = &FindRequired<fw::TBevel>(*this, L"Bevel2");
  ToggleSwitchMakeSoundOnScreenChange =
      &FindRequired<TOstrel_ToggleSwitch>(*this, L"ToggleSwitchMakeSoundOnScreenChange");
  ToggleSwitchLogMouseAction = &FindRequired<TOstrel_ToggleSwitch>(*this, L"ToggleSwitchLogMouseAction");
  Label1 = &FindRequired<fw::TLabel>(*this, L"Label1");
  ToggleSwitchKeepApplicationOnTop = &FindRequired<TOstrel_ToggleSwitch>(*this, L"ToggleSwitchKeepApplicationOnTop");
  ImageListTrayIcon = &FindRequired<fw::TImageList>(*this, L"ImageListTrayIcon");
  PopupMenuTrayIcon = &FindRequired<fw::TPopupMenu>(*this, L"PopupMenuTrayIcon");
  ActionListMain = &FindRequired<fw::TActionList>(*this, L"ActionListMain");
  ActionClose = &FindRequired<fw::TAction>(*this, L"ActionClose");
  ActionClose1 = &FindRequired<fw::TMenuItem>(*this, L"ActionClose1");
  ActionRestore = &FindRequired<fw::TAction>(*this, L"ActionRestore");
  N1 = &FindRequired<fw::TMenuItem>(*this, L"N1");
  Restaurelapplication1 = &FindRequired<fw::TMenuItem>(*this, L"Restaurelapplication1");
  MenuItemShowScreenReached = &FindRequired<fw::TMenuItem>(*this, L"MenuItemShowScreenReached");
  MenuItemStartWithWindows = &FindRequired<fw::TMenuItem>(*this, L"MenuItemStartWithWindows");
  N2 = &FindRequired<fw::TMenuItem>(*this, L"N2");
  JvFormStorageMain = &FindRequired<fw::TJvFormStorage>(*this, L"JvFormStorageMain");
}

TFrmMain::~TFrmMain() {
  // Normally done by FormDestroy already; the hook's thread must not outlive the
  // form it reaches.
  if (hookStarter == this || hookReceiver.load() == this) StopHook();
  if (FrmMain == this) FrmMain = nullptr;
}

fw::TNotifyEvent TFrmMain::FindNotifyHandler(std::string_view name) {
  using Handler = void (TFrmMain::*)(fw::TComponent*);
  static const std::pair<std::string_view, Handler> handlers[] = {
      {"FormCreate", &TFrmMain::FormCreate},
      {"FormDestroy", &TFrmMain::FormDestroy},
      {"Label2Click", &TFrmMain::Label2Click},
      {"ToggleSwitchKeepApplicationOnTopClick", &TFrmMain::ToggleSwitchKeepApplicationOnTopClick},
      {"ActionCloseExecute", &TFrmMain::ActionCloseExecute},
      {"JvTrayIconDblClick", &TFrmMain::JvTrayIconDblClick},
      {"ActionRestoreExecute", &TFrmMain::ActionRestoreExecute},
      {"PopupMenuTrayIconPopup", &TFrmMain::PopupMenuTrayIconPopup},
      {"MenuItemStartWithWindowsClick", &TFrmMain::MenuItemStartWithWindowsClick},
  };
  for (const auto& entry : handlers) {
    if (entry.first == name)
      return [this, handler = entry.second](fw::TComponent* sender) { (this->*handler)(sender); };
  }
  throw std::runtime_error("TFrmMain has no handler " + std::string(name));
}

fw::TComponent* TFrmMain::FindComponentReference(std::string_view name) {
  if (name.find('.') != std::string_view::npos) return fw::FindGlobalComponent(name);
  return FindComponent(fw::Widen(name));
}

void TFrmMain::FormCreate(fw::TComponent*) {
  FOldMonitorNum = -1;
  LabelCurrentMousePosition->SetCaption(L"");
  Memo2->Clear();
  ListBoxLogAction->Clear();
  inbox_.window.store(Handle());
  monitorsRebuilt_ = fw::Screen->SubscribeRebuild([this](fw::RebuildReason reason) { OnMonitorsRebuilt(reason); });
  if (!HookHandle.Running()) BeginHook();
  HookHandle.AwaitStarted();
  // From here on the hook's events reach this form; where the pointer is now is
  // asked after, so no move goes unseen.
  hookReceiver.store(this);
  ShowDetectedScreens();
  // The watch first, so that it knows where the start's look found the pointer.
  watch_.Start(inbox_.events.load());
  UpdateCurrentMonitor();
  ApplyKeepOnTop();
  PublishHook();
}

void TFrmMain::FormDestroy(fw::TComponent*) {
  StopHook();
  watch_.Stop();
  if (HandleAllocated()) {
    KillTimer(Handle(), kPositionTimer);
    RemovePropW(Handle(), kHookProperty);
    RemovePropW(Handle(), kHookInstallsProperty);
  }
  monitorsRebuilt_.Unsubscribe();
}

void TFrmMain::Label2Click(fw::TComponent*) {
  // One opening at a time: a second click while the browser starts adds nothing.
  if (linkOpening_->exchange(true)) return;
  try {
    // Detached: the exit must never wait on the shell. The thread holds nothing of
    // the form, and ends with the process if the shell never answers.
    std::thread([opening = linkOpening_, open = ShellOpen]() noexcept {
      try {
        open(kMakerAddress);
      } catch (...) {
        // Nothing to tell: the shell was asked to show nothing, and the window
        // that could report it may be gone.
      }
      opening->store(false);
    }).detach();
  } catch (...) {
    linkOpening_->store(false);
    throw;
  }
}

void TFrmMain::ToggleSwitchKeepApplicationOnTopClick(fw::TComponent*) { ApplyKeepOnTop(); }

void TFrmMain::ActionCloseExecute(fw::TComponent*) { Close(); }

void TFrmMain::JvTrayIconDblClick(fw::TComponent*) { RestoreApplication(); }

void TFrmMain::ActionRestoreExecute(fw::TComponent*) { RestoreApplication(); }

void TFrmMain::PopupMenuTrayIconPopup(fw::TComponent*) {
  const core::StartItem item = CurrentStartItem();
  MenuItemStartWithWindows->SetChecked(item.checked);
  MenuItemStartWithWindows->SetEnabled(item.enabled);
  MenuItemStartWithWindows->SetCaption(fw::Widen(item.caption));
}

void TFrmMain::MenuItemStartWithWindowsClick(fw::TComponent*) { ChooseStartWithWindows(); }

void TFrmMain::RestoreApplication() {
  Show();
  fw::Application->Restore();
  // The application's window is never shown: zero-sized as it is, restored it
  // would stand visible (an empty taskbar entry, a window in Alt+Tab) for the run.
  ShowWindow(Handle(), SW_RESTORE);
  SetForegroundWindow(Handle());
}

void TFrmMain::ApplyKeepOnTop() {
  SetFormStyle(ToggleSwitchKeepApplicationOnTop->IsOn() ? fw::TFormStyle::fsStayOnTop : fw::TFormStyle::fsNormal);
}

void TFrmMain::ShowDetectedScreens() {
  std::string text;
  const int count = fw::Screen->MonitorCount();
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += "\r\n";
    text += core::DetectedScreenLine(i, Facts(*fw::Screen->Monitors(i), true));
  }
  MemoDetectedScreen->SetText(fw::Widen(text));
}

void TFrmMain::UpdateCurrentMonitor() { DetectCurrentMonitor(core::DetectionCause::Start); }

core::MonitorSighting TFrmMain::LastSighting() const {
  return core::MonitorSighting{FOldMonitorNum, oldMonitorIdentity_, 0};
}

core::MonitorSighting TFrmMain::SightingOf(HMONITOR handle) const {
  core::MonitorSighting sighting;
  sighting.monitorsCounted = fw::Screen->MonitorCount();
  // Only a desktop without any monitor finds none; the last detection then stands.
  if (const fw::TMonitor* monitor = fw::Screen->FindMonitor(handle)) {
    sighting.number = monitor->MonitorNum();
    sighting.monitor = Identity(*monitor);
  }
  return sighting;
}

core::MonitorSighting TFrmMain::SightingAt(POINT point) const { return SightingOf(MonitorAt(point)); }

std::optional<POINT> TFrmMain::DetectCurrentMonitor(core::DetectionCause cause) {
  POINT cursor{};
  const bool read = ReadCursorPos(cursor);
  const std::optional<core::PointerPoint> at = core::DetectionPoint(
      cause, read ? std::optional<core::PointerPoint>(core::PointerPoint{cursor.x, cursor.y}) : std::nullopt);
  std::optional<POINT> point;
  if (at) {
    point = POINT{at->x, at->y};
    if (read) {
      watch_.PointerSeenAt(*point);
      // Before the hook's first point on the desktop, the pointer's monitor is the
      // one read here: a first event past the edge is clamped into it.
      HMONITOR none = nullptr;
      if (const HMONITOR under = MonitorFromPoint(*point, MONITOR_DEFAULTTONULL)) {
        inbox_.pointerMonitor.compare_exchange_strong(none, under);
      }
    }
    // The hook's next event reports its monitor, whatever the hook saw before.
    inbox_.monitor.store(nullptr);
    const core::MonitorSighting seen = SightingAt(*point);
    const core::MonitorVerdict verdict =
        core::JudgeSighting(LastSighting(), seen, cause, ToggleSwitchMakeSoundOnScreenChange->IsOn());
    if (verdict.show) ShowMonitorChange(seen, verdict.sound ? 1 : 0, verdict.crossed);
  }
  // Only now what the hook handed over. Inside the hook the cursor is still where
  // it was before the event, so the position just read may be older than a
  // crossing already queued: applied last, the queued crossings leave the monitor
  // of the hook's latest event shown. Every event from the reset above on queues
  // its monitor, and the last crossing queued before it names the monitor of every
  // event after it.
  ApplyHookEvents();
  return point;
}

void TFrmMain::ShowMonitorChange(const core::MonitorSighting& shown, int sounds, bool crossed) {
  FOldMonitorNum = shown.number;
  oldMonitorIdentity_ = shown.monitor;
  // The plate first: the tray's change below may wait on the shell.
  if (crossed && MenuItemShowScreenReached->Checked()) {
    plate_.Show(reinterpret_cast<HMONITOR>(shown.monitor.handle), shown.number);
  }
  JvTrayIcon->Change(shown.number, fw::Widen(core::TrayTooltip(shown.number)));
  for (int i = 0; i < sounds; ++i) PlayScreenChangeSound();
  // The blocks cover the monitors counted before the lookup; a list rebuilt
  // shorter in between only has blocks for the monitors it still holds.
  const int blocks = std::min(shown.monitorsCounted, fw::Screen->MonitorCount());
  std::vector<core::MonitorFacts> facts;
  facts.reserve(static_cast<std::size_t>(std::max(blocks, 0)));
  for (int i = 0; i < blocks; ++i) facts.push_back(Facts(*fw::Screen->Monitors(i), false));
  Memo2->SetText(
      fw::Widen(core::MonitorInformationText(shown.number, fw::Screen->Width(), fw::Screen->Height(), facts)));
}

void TFrmMain::ApplyHookEvents() {
  // From here on, a new event wakes the loop again.
  inbox_.wakePosted.store(false);
  const std::uint64_t events = inbox_.events.load();
  const bool logging = ToggleSwitchLogMouseAction->IsOn();
  std::vector<core::MonitorSighting> sightings;
  std::vector<std::wstring> lines;
  HookRecord record{};
  while (inbox_.records.TryPop(record)) {
    if (record.monitor != nullptr) sightings.push_back(SightingOf(record.monitor));
    if (!logging) continue;
    if (const auto line = core::LogLine(record.message, record.point.x, record.point.y, record.mouseData)) {
      lines.push_back(fw::Widen(*line));
    }
  }
  // Records that found the queue full are lost; where the pointer went is not.
  if (inbox_.overflowed.exchange(false)) sightings.push_back(SightingAt(LastHookPointOnDesktop()));

  const bool arrived = events != shownEvents_;
  if (arrived) {
    shownEvents_ = events;
    ShowPosition(LastHookPoint());
    if (!inbox_.positionTimer.load() && SetTimer(Handle(), kPositionTimer, kPositionInterval, nullptr) != 0) {
      inbox_.positionTimer.store(true);
      watch_.PointerMoving();
    }
    watch_.HookHeard();
  }
  const core::SightingsOutcome outcome = core::JudgeSightings(
      LastSighting(), sightings, core::DetectionCause::PointerSeen, ToggleSwitchMakeSoundOnScreenChange->IsOn());
  if (outcome.show) ShowMonitorChange(*outcome.show, outcome.sounds, outcome.crossed);
  // Reading the selection is cheap, changing it is not.
  const bool lastLineSelected = ListBoxLogAction->ItemIndex() == ListBoxLogAction->Count() - 1;
  if (core::LogSelectionMoves(logging, !lines.empty(), arrived, lastLineSelected)) {
    const int excess = ListBoxLogAction->Count() + static_cast<int>(lines.size()) - logCapacity_;
    ListBoxLogAction->AppendAndSelectLast(lines, std::max(excess, 0));
  }
}

bool TFrmMain::HookEventsPending() const { return inbox_.events.load() != shownEvents_; }

POINT TFrmMain::LastHookPoint() const { return UnpackPoint(inbox_.lastPoint.load()); }

POINT TFrmMain::LastHookPointOnDesktop() const { return UnpackPoint(inbox_.lastPointOnDesktop.load()); }

void TFrmMain::ShowPosition(POINT point) {
  LabelCurrentMousePosition->SetCaption(fw::Widen(core::PositionText(point.x, point.y)));
  inbox_.positionShownAt.store(GetTickCount64());
}

void TFrmMain::PositionTimerTick() {
  if (inbox_.events.load() == shownEvents_) {
    // Still since the last tick: the timer stops. An event that came as it stopped
    // either finds it stopped, and wakes the loop, or is seen here.
    inbox_.positionTimer.store(false);
    if (inbox_.events.load() == shownEvents_) {
      KillTimer(Handle(), kPositionTimer);
      watch_.PointerStopped();
      return;
    }
    inbox_.positionTimer.store(true);
  }
  ApplyHookEvents();
}

void TFrmMain::RequestDetection(core::DetectionCause cause) {
  // A changed display is the strongest reason (the geometry shown is stale), then
  // a rebuilt list: the monitor may really have changed.
  const auto strength = [](core::DetectionCause c) {
    return c == core::DetectionCause::DisplayChanged ? 2 : c == core::DetectionCause::ListRebuilt ? 1 : 0;
  };
  const bool posted = requestedDetection_.has_value();
  if (!posted || strength(cause) > strength(*requestedDetection_)) requestedDetection_ = cause;
  if (!posted && !PostMessageW(Handle(), kDetectAgain, 0, 0)) requestedDetection_.reset();
}

void TFrmMain::OnMonitorsRebuilt(fw::RebuildReason reason) {
  layoutGeneration.fetch_add(1, std::memory_order_acq_rel);
  if (reason == fw::RebuildReason::DisplayChanged) {
    // A list of monitors that are no longer there, or of their former sizes, is
    // plainly wrong: it is written anew, and the rest follows from the loop.
    ShowDetectedScreens();
    RequestDetection(core::DetectionCause::DisplayChanged);
    return;
  }
  // Numbers were given anew: the digit, Memo2 and the monitor last shown are
  // checked again at once, from the loop (this may run inside a lookup).
  // Locking, unlocking and remote connections may drop the hook, as may anything
  // else: the watchdog finds that at the next input, without a look now.
  RequestDetection(core::DetectionCause::ListRebuilt);
}

void TFrmMain::ReinstallHook() {
  HookHandle.Reinstall();
  PublishHook();
}

void TFrmMain::PublishHook() {
  SetPropW(Handle(), kHookProperty, reinterpret_cast<HANDLE>(HookHandle.get()));
  SetPropW(Handle(), kHookInstallsProperty,
           reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(HookHandle.Installs())));
}

LRESULT TFrmMain::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kHookEvents: ApplyHookEvents(); return 0;
    case kDetectAgain:
      if (const auto cause = std::exchange(requestedDetection_, std::nullopt)) DetectCurrentMonitor(*cause);
      return 0;
    case WM_TIMER:
      if (wParam == kPositionTimer) {
        PositionTimerTick();
        return 0;
      }
      break;
    case WM_POWERBROADCAST:
      // The pointer may have moved while the machine slept, seen by no hook. Whether
      // the hook survived, the next input tells the watchdog.
      if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) {
        DetectCurrentMonitor(core::DetectionCause::Resumed);
      }
      break;
    default: break;
  }
  return fw::TForm::WndProc(message, wParam, lParam);
}

void TFrmMain::PlayScreenChangeSound() { ScreenChangeSound(); }

void TFrmMain::MouseEvent(unsigned message, const MSLLHOOKSTRUCT& event) noexcept {
  // The event's own point: inside the hook the cursor is still where it was before.
  // Pushed against the desktop's edge, that point lies past it, where the nearest
  // monitor may be the neighbour: the detection takes it clamped, as the system
  // clips the cursor; the position and the log show the hook's own point.
  // A point on the monitor its square mostly covers (all but the last few pixels of
  // each monitor) is on the desktop as it is: one lookup. Any other point is looked
  // at whole, past the edge or near one.
  HMONITOR monitor = MonitorAt(event.pt);
  HMONITOR under = nullptr;
  POINT onDesktop = event.pt;
  if (monitor != nullptr && OnMonitor(monitor, event.pt)) {
    under = monitor;
  } else {
    onDesktop = PointOnDesktop(event.pt, inbox_.pointerMonitor.load(), under);
    monitor = MonitorAt(onDesktop);
  }
  if (under != nullptr) inbox_.pointerMonitor.store(under);
  const bool crossing = monitor != nullptr && inbox_.monitor.exchange(monitor) != monitor;
  if (core::HookEventNeedsRecord(message, crossing)) {
    const HookRecord record{message, event.pt, event.mouseData, crossing ? monitor : nullptr};
    if (!inbox_.records.TryPush(record)) inbox_.overflowed.store(true);
  }
  inbox_.lastPoint.store(PackPoint(event.pt));
  inbox_.lastPointOnDesktop.store(PackPoint(onDesktop));
  // Counted after its record is queued: the loop that sees the count finds the record.
  inbox_.events.fetch_add(1);
  // Counted first, then the timer's flag read: this pairs with the timer stopping
  // itself (the flag first, then the count), so one of the two sees the other.
  if (core::HookEventWakesLoop(message, crossing, inbox_.positionTimer.load(),
                               GetTickCount64() - inbox_.positionShownAt.load())) {
    WakeLoop();
  }
}

void TFrmMain::WakeLoop() noexcept {
  if (inbox_.wakePosted.exchange(true)) return;
  if (!PostMessageW(inbox_.window.load(), kHookEvents, 0, 0)) inbox_.wakePosted.store(false);
}

LRESULT CALLBACK LowLevelMouseCallback(int nCode, WPARAM wParam, LPARAM lParam) noexcept {
  const LRESULT result = CallNextHookEx(HookHandle.get(), nCode, wParam, lParam);
  if (nCode < 0 || lParam == 0) return result;
  if (TFrmMain* form = hookReceiver.load(std::memory_order_acquire)) {
    form->MouseEvent(static_cast<unsigned>(wParam), *reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam));
  }
  return result;
}

void RegisterProgramClasses() {
  fw::RegisterComponentClass(fw::TLabel::kClassInfo);
  fw::RegisterComponentClass(fw::TMemo::kClassInfo);
  fw::RegisterComponentClass(fw::TListBox::kClassInfo);
  fw::RegisterComponentClass(fw::TPanel::kClassInfo);
  fw::RegisterComponentClass(fw::TBevel::kClassInfo);
  fw::RegisterComponentClass(fw::TJvTrayIcon::kClassInfo);
  fw::RegisterComponentClass(fw::TImageList::kClassInfo);
  fw::RegisterComponentClass(fw::TActionList::kClassInfo);
  fw::RegisterComponentClass(fw::TAction::kClassInfo);
  fw::RegisterComponentClass(fw::TPopupMenu::kClassInfo);
  fw::RegisterComponentClass(fw::TMenuItem::kClassInfo);
  fw::RegisterComponentClass(fw::TJvAppIniFileStorage::kClassInfo);
  fw::RegisterComponentClass(fw::TJvComputerInfoEx::kClassInfo);
  fw::RegisterComponentClass(fw::TJvFormStorage::kClassInfo);
  fw::RegisterComponentClass(TOstrel_TitledPanel::kClassInfo);
  fw::RegisterComponentClass(TOstrel_ToggleSwitch::kClassInfo);
}

}  // namespace dorvane::app
