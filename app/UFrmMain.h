#pragma once
// The main window: follows the pointer through a low-level mouse hook, shows the
// monitors and the pointer's position, and logs mouse actions on request.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/hook_watch.h"
#include "app/screen_plate.h"
#include "components/Ostrel.Components.TitledPanel.h"
#include "components/Ostrel.Components.ToggleSwitch.h"
#include "core/bounded_queue.h"
#include "core/listeners.h"
#include "core/tracking.h"
#include "framework/form_storage.h"
#include "framework/forms.h"
#include "framework/handles.h"
#include "framework/image_list.h"
#include "framework/menus.h"
#include "framework/mouse_hook_thread.h"
#include "framework/screen.h"
#include "framework/stdctrls.h"
#include "framework/tray_icon.h"

namespace dorvane::app {

using components::TOstrel_TitledPanel;
using components::TOstrel_ToggleSwitch;

class TFrmMain : public fw::TForm, private fw::EventBinder {
 public:
  explicit TFrmMain(fw::TComponent* owner);
  ~TFrmMain() override;
  static const fw::ClassInfo kClassInfo;
  const fw::ClassInfo& ClassType() const override { return kClassInfo; }

  fw::TLabel* LabelCurrentMousePosition;
  fw::TLabel* Label2;
  fw::TListBox* ListBoxLogAction;
  fw::TPanel* PanelLeft;
  fw::TMemo* MemoDetectedScreen;
  fw::TMemo* Memo2;
  TOstrel_TitledPanel* TitledPanelDetectedScreen;
  fw::TJvTrayIcon* JvTrayIcon;
  TOstrel_TitledPanel* TitledPanelParameters;
  TOstrel_TitledPanel* TitledPanelScreenInformations;
  fw::TPanel* Panel2;
  TOstrel_TitledPanel* TitledPanelLogAction;
  fw::TBevel* Bevel2;
  TOstrel_ToggleSwitch* ToggleSwitchMakeSoundOnScreenChange;
  TOstrel_ToggleSwitch* ToggleSwitchLogMouseAction;
  fw::TLabel* Label1;
  TOstrel_ToggleSwitch* ToggleSwitchKeepApplicationOnTop;
  fw::TImageList* ImageListTrayIcon;
  fw::TPopupMenu* PopupMenuTrayIcon;
  fw::TActionList* ActionListMain;
  fw::TAction* ActionClose;
  fw::TMenuItem* ActionClose1;
  fw::TAction* ActionRestore;
  fw::TMenuItem* N1;
  fw::TMenuItem* Restaurelapplication1;
  fw::TMenuItem* MenuItemShowScreenReached;
  fw::TMenuItem* MenuItemStartWithWindows;
  fw::TMenuItem* N2;
  fw::TJvFormStorage* JvFormStorageMain;

  void FormCreate(fw::TComponent* sender);
  void FormDestroy(fw::TComponent* sender);
  void Label2Click(fw::TComponent* sender);
  void ToggleSwitchKeepApplicationOnTopClick(fw::TComponent* sender);
  void ActionCloseExecute(fw::TComponent* sender);
  void JvTrayIconDblClick(fw::TComponent* sender);
  void ActionRestoreExecute(fw::TComponent* sender);
  // The start-with-Windows item shows the registry as it is at each opening.
  void PopupMenuTrayIconPopup(fw::TComponent* sender);
  void MenuItemStartWithWindowsClick(fw::TComponent* sender);

  // One event of the low-level mouse hook, after it has been passed on. Runs on the
  // hook's own thread (tests call it from theirs) while the desktop's mouse waits:
  // it looks up the monitor at the event's point (kept on the desktop), hands what changed to the
  // user-interface thread without waiting for it, and returns. It touches nothing
  // of the window but what it hands over.
  void MouseEvent(unsigned message, const MSLLHOOKSTRUCT& event) noexcept;
  // Finds the pointer's monitor from the cursor position and reacts to a change: the
  // first look, at start, which shows a digit even where the pointer cannot be read.
  void UpdateCurrentMonitor();
  int OldMonitorNum() const { return FOldMonitorNum; }
  // Shows what the hook handed over: the position, every change of monitor with its
  // sound, log lines and the selection of the last one. Runs from the message loop
  // as soon as the hook has something to show.
  void ApplyHookEvents();
  // Whether the hook saw events that the window does not show yet.
  bool HookEventsPending() const;
  // How many events the hook has handed over in all.
  std::uint64_t HookEvents() const { return inbox_.events.load(); }

  // The log keeps the newest lines and drops older ones beyond this many.
  static constexpr int kDefaultLogCapacity = 100000;
  int LogCapacity() const { return logCapacity_; }
  void SetLogCapacity(int lines) { logCapacity_ = lines; }

  // How the hook is watched (core::HookWatchdog decides).
  HookWatch& Watch() { return watch_; }
  // The plate that shows the monitor entered, while MenuItemShowScreenReached is checked.
  ScreenPlate& Plate() { return plate_; }
  // Names of the main window's properties that tell another process (the tests)
  // the hook's handle and how many times a hook was installed.
  static const wchar_t* const kHookProperty;
  static const wchar_t* const kHookInstallsProperty;

  // What Label2Click asks the shell to open.
  static const wchar_t* const kMakerAddress;

 private:
  // Reads the definition and finds the parts the code names.
  void LoadParts();
  // HookHandle's thread, begun by this form; stopped, and its events no longer
  // reaching this form.
  void BeginHook();
  void StopHook() noexcept;
  void ShowDetectedScreens();
  void PlayScreenChangeSound();
  void ApplyKeepOnTop();
  void RestoreApplication();

  core::MonitorSighting LastSighting() const;
  // The monitor with this handle, looked up in the monitor list (which a miss
  // rebuilds), with the count of monitors before the lookup.
  core::MonitorSighting SightingOf(HMONITOR monitor) const;
  core::MonitorSighting SightingAt(POINT point) const;
  // Looks the pointer's monitor up from the cursor position and shows a change as
  // the cause allows; what the hook handed over meanwhile comes after it, so the
  // latest hook event has the last word. The position read; none when it could not
  // be read, and then nothing new is shown but what the hook handed over.
  std::optional<POINT> DetectCurrentMonitor(core::DetectionCause cause);
  // What a change of monitor shows: the screen plate for a crossing the user made
  // (when asked for), the tray digit and its tooltip, the sounds owed, and the
  // monitor information for the monitors counted before the lookup.
  void ShowMonitorChange(const core::MonitorSighting& shown, int sounds, bool crossed);
  void ShowPosition(POINT point);
  // The point of the hook's last event, as shown; and as the detection took it,
  // clamped onto the desktop, where the system keeps the cursor.
  POINT LastHookPoint() const;
  POINT LastHookPointOnDesktop() const;
  void PositionTimerTick();
  // A detection asked for from where none may run at once (inside a lookup of the
  // monitor list): it runs from the message loop right after.
  void RequestDetection(core::DetectionCause cause);
  void OnMonitorsRebuilt(fw::RebuildReason reason);
  // Installs the hook anew on its thread.
  void ReinstallHook();
  // Posts the loop one wake-up; further events add none until the loop has run.
  void WakeLoop() noexcept;
  // The hook's handle and installations, for the tests that watch from outside.
  void PublishHook();
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  fw::TNotifyEvent FindNotifyHandler(std::string_view name) override;
  fw::TComponent* FindComponentReference(std::string_view name) override;

  int FOldMonitorNum = -1;
  // The monitor that FOldMonitorNum named when it was found: a rebuilt list may
  // give it another number.
  core::MonitorIdentity oldMonitorIdentity_;

  // What the hook's thread hands to the user-interface thread. The hook writes and
  // never waits: every change of monitor and every logged event goes into a queue
  // that never blocks, the last point and the count of events into atomics, and it
  // posts one message when the loop must wake. Only the loop shows anything.
  struct HookRecord {
    unsigned message;
    POINT point;
    DWORD mouseData;
    HMONITOR monitor;  // another monitor than at the hook's event before; null if not
  };
  struct HookInbox {
    core::BoundedQueue<HookRecord, 1024> records;
    std::atomic<bool> overflowed{false};  // records were lost: the loop looks again
    std::atomic<std::uint64_t> events{0};
    std::atomic<std::uint64_t> lastPoint{0};
    std::atomic<std::uint64_t> lastPointOnDesktop{0};
    // The monitor under the hook's last point on the desktop: the one a point past
    // the edge is clamped into. Not reset by a detection, unlike `monitor`.
    std::atomic<HMONITOR> pointerMonitor{nullptr};
    // The monitor of the hook's last event; null makes the next event report its own.
    std::atomic<HMONITOR> monitor{nullptr};
    std::atomic<bool> wakePosted{false};
    // While the pointer moves, its position is shown at each tick of a timer, about
    // as often as a screen refreshes, rather than by waking the loop at every event;
    // the hook wakes it only when the timer is not running, or seems lost.
    std::atomic<bool> positionTimer{false};
    std::atomic<ULONGLONG> positionShownAt{0};
    std::atomic<HWND> window{nullptr};
  } inbox_;
  std::uint64_t shownEvents_ = 0;  // the events whose position the window shows

  std::optional<core::DetectionCause> requestedDetection_;
  core::Subscription monitorsRebuilt_;
  HookWatch watch_{HookWatchHost{
      [this] { return inbox_.events.load(); },
      [this] { return LastHookPointOnDesktop(); },
      [this](core::DetectionCause cause) { return DetectCurrentMonitor(cause); },
      [this](POINT point) { ShowPosition(point); },
      [this] { ReinstallHook(); },
  }};
  int logCapacity_ = kDefaultLogCapacity;
  ScreenPlate plate_;

  // The link opens from a thread of its own, which nothing ever waits for: the
  // shell may take seconds to start a browser, ask the user, or never answer.
  // Set while an opening runs; shared with that thread, which may outlive the form.
  std::shared_ptr<std::atomic<bool>> linkOpening_ = std::make_shared<std::atomic<bool>>(false);
};

extern TFrmMain* FrmMain;
// What PlayScreenChangeSound does: the system's information sound. Tests replace
// it to hear a sound that Wine does not play.
extern std::function<void()> ScreenChangeSound;
// How Label2Click asks the shell to open an address, on a thread of its own (the
// copy taken at the click); tests replace it.
extern std::function<void(const wchar_t* address)> ShellOpen;
// The installed low-level mouse hook and the thread that answers it, from the
// main form's construction (FormCreate waits for the installation) to FormDestroy.
extern fw::MouseHookThread HookHandle;

// The hook procedure; it runs on HookHandle's thread.
LRESULT CALLBACK LowLevelMouseCallback(int nCode, WPARAM wParam, LPARAM lParam) noexcept;

// Makes every class of the window definitions known to the loader.
void RegisterProgramClasses();

}  // namespace dorvane::app
