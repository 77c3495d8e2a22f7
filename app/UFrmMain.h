#pragma once
// The main window: follows the pointer through a low-level mouse hook, shows the
// monitors and the pointer's position, and logs mouse actions on request.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "components/Ostrel.Components.TitledPanel.h"
#include "components/Ostrel.Components.ToggleSwitch.h"
#include "framework/form_storage.h"
#include "framework/forms.h"
#include "framework/handles.h"
#include "framework/image_list.h"
#include "framework/menus.h"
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
  fw::TJvFormStorage* JvFormStorageMain;

  void FormCreate(fw::TComponent* sender);
  void FormDestroy(fw::TComponent* sender);
  void Label2Click(fw::TComponent* sender);
  void ToggleSwitchKeepApplicationOnTopClick(fw::TComponent* sender);
  void ActionCloseExecute(fw::TComponent* sender);
  void JvTrayIconDblClick(fw::TComponent* sender);
  void ActionRestoreExecute(fw::TComponent* sender);

  // One event of the low-level mouse hook, after it has been passed on.
  void MouseEvent(unsigned message, const MSLLHOOKSTRUCT& event);
  // Finds the pointer's monitor from the cursor position and reacts to a change.
  void UpdateCurrentMonitor();
  int OldMonitorNum() const { return FOldMonitorNum; }
  // Shows what the hook left for the screen: the position, a change of monitor,
  // log lines and the selection of the last one. Runs from the message loop right
  // after the hook.
  void ApplyPendingView();

  // The log keeps the newest lines and drops older ones beyond this many.
  static constexpr int kDefaultLogCapacity = 100000;
  int LogCapacity() const { return logCapacity_; }
  void SetLogCapacity(int lines) { logCapacity_ = lines; }

  // What Label2Click asks the shell to open.
  static const wchar_t* const kMakerAddress;

 private:
  void ShowDetectedScreens();
  void PlayScreenChangeSound();
  void ApplyKeepOnTop();
  void RestoreApplication();

  struct MonitorChange {
    int number;
    int monitorsBefore;  // counted before the lookup
    bool sound;
  };
  // Looks up the monitor at the point and, when it is another than the last one,
  // records it and says what the change must show.
  std::optional<MonitorChange> DetectMonitorChange(POINT point);
  // What a change of monitor shows: the tray digit, the sound when asked for, and
  // the monitor information for the monitors counted before the lookup.
  void ShowMonitorChange(const MonitorChange& change);
  void SchedulePendingView();
  void ShowPosition(POINT point);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  fw::TNotifyEvent FindNotifyHandler(std::string_view name) override;
  fw::TComponent* FindComponentReference(std::string_view name) override;

  int FOldMonitorNum = -1;

  // Inside the hook, every mouse of the desktop waits. A visible list box or memo
  // with a scroll bar may take milliseconds to change, the shell and the sound may
  // wait on other processes, and each call into the system costs about as much as
  // the hook's own monitor lookup; so the hook only notes what changed, posts one
  // message, and the message loop applies it all at once after the hook.
  struct PendingView {
    std::vector<std::wstring> logLines;
    bool selectLastLine = false;
    std::optional<POINT> position;
    std::optional<MonitorChange> monitorChange;  // its sound also for changes it replaced
    bool posted = false;
  } pending_;
  // While the pointer moves, its position is shown at each tick of a timer, about
  // as often as a screen refreshes, rather than by waking the message loop at every
  // event; the hook wakes it only when the timer is not running, or seems lost.
  bool positionTimer_ = false;
  ULONGLONG positionShownAt_ = 0;
  int logCapacity_ = kDefaultLogCapacity;
};

extern TFrmMain* FrmMain;
// What PlayScreenChangeSound does: the system's information sound. Tests replace
// it to hear a sound that Wine does not play.
extern std::function<void()> ScreenChangeSound;
// How Label2Click asks the shell to open an address; tests replace it.
extern std::function<void(const wchar_t* address)> ShellOpen;
// The installed low-level mouse hook, from FormCreate to FormDestroy.
extern fw::UniqueHook HookHandle;

LRESULT CALLBACK LowLevelMouseCallback(int nCode, WPARAM wParam, LPARAM lParam);

// Makes every class of the window definitions known to the loader.
void RegisterProgramClasses();

}  // namespace dorvane::app
