#include "app/UFrmMain.h"

#include <shellapi.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/UDmMain.h"
#include "core/text_format.h"
#include "framework/screen.h"

namespace dorvane::app {
namespace {

using fw::FindRequired;

constexpr UINT kApplyPendingView = WM_APP + 1;
constexpr UINT_PTR kPositionTimer = 1;
constexpr UINT kPositionInterval = 15;
// A timer that has not shown a position for this long is taken for lost.
constexpr ULONGLONG kPositionTimerLost = 200;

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
  ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, SW_SHOWNORMAL);
};
fw::UniqueHook HookHandle;

const wchar_t* const TFrmMain::kMakerAddress = L"https://www.ostrel-informatique.example";

const fw::ClassInfo TFrmMain::kClassInfo{"TFrmMain", &fw::TForm::kClassInfo, nullptr, {}};

TFrmMain::TFrmMain(fw::TComponent* owner) : fw::TForm(owner) {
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
  JvFormStorageMain = &FindRequired<fw::TJvFormStorage>(*this, L"JvFormStorageMain");
}

TFrmMain::~TFrmMain() {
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
  };
  for (const auto& [handlerName, handler] : handlers) {
    if (handlerName == name) return [this, handler](fw::TComponent* sender) { (this->*handler)(sender); };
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
  HookHandle.reset(SetWindowsHookExW(WH_MOUSE_LL, &LowLevelMouseCallback, GetModuleHandleW(nullptr), 0));
  ShowDetectedScreens();
  UpdateCurrentMonitor();
  ApplyKeepOnTop();
}

void TFrmMain::FormDestroy(fw::TComponent*) { HookHandle.reset(); }

void TFrmMain::Label2Click(fw::TComponent*) {
  if (ShellOpen) ShellOpen(kMakerAddress);
}

void TFrmMain::ToggleSwitchKeepApplicationOnTopClick(fw::TComponent*) { ApplyKeepOnTop(); }

void TFrmMain::ActionCloseExecute(fw::TComponent*) { Close(); }

void TFrmMain::JvTrayIconDblClick(fw::TComponent*) { RestoreApplication(); }

void TFrmMain::ActionRestoreExecute(fw::TComponent*) { RestoreApplication(); }

void TFrmMain::RestoreApplication() {
  Show();
  fw::Application->Restore();
  ShowWindow(fw::Application->Handle(), SW_RESTORE);
  ShowWindow(Handle(), SW_RESTORE);
  SetForegroundWindow(Handle());
}

void TFrmMain::ApplyKeepOnTop() {
  SetFormStyle(ToggleSwitchKeepApplicationOnTop->IsOn() ? fw::TFormStyle::fsStayOnTop
                                                        : fw::TFormStyle::fsNormal);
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

void TFrmMain::UpdateCurrentMonitor() {
  POINT point{};
  if (!GetCursorPos(&point)) point = POINT{0, 0};
  if (const auto change = DetectMonitorChange(point)) ShowMonitorChange(*change);
}

std::optional<TFrmMain::MonitorChange> TFrmMain::DetectMonitorChange(POINT point) {
  const int count = fw::Screen->MonitorCount();
  const RECT area{point.x, point.y, point.x + 5, point.y + 5};
  const fw::TMonitor* monitor = fw::Screen->MonitorFromRectNearest(area);
  // Only a desktop without any monitor leaves nothing to report; the last
  // detection then stands.
  if (monitor == nullptr) return std::nullopt;
  const int number = monitor->MonitorNum();
  if (number == FOldMonitorNum) return std::nullopt;
  const bool sound = FOldMonitorNum >= 0 && ToggleSwitchMakeSoundOnScreenChange->IsOn();
  FOldMonitorNum = number;
  return MonitorChange{number, count, sound};
}

void TFrmMain::ShowMonitorChange(const MonitorChange& change) {
  JvTrayIcon->SetIconIndex(change.number);
  if (change.sound) PlayScreenChangeSound();
  // The blocks cover the monitors counted before the lookup; a list rebuilt
  // shorter in between only has blocks for the monitors it still holds.
  const int blocks = std::min(change.monitorsBefore, fw::Screen->MonitorCount());
  std::vector<core::MonitorFacts> facts;
  facts.reserve(static_cast<std::size_t>(blocks));
  for (int i = 0; i < blocks; ++i) facts.push_back(Facts(*fw::Screen->Monitors(i), false));
  Memo2->SetText(
      fw::Widen(core::MonitorInformationText(change.number, fw::Screen->Width(), fw::Screen->Height(), facts)));
}

void TFrmMain::SchedulePendingView() {
  if (pending_.posted) return;
  pending_.posted = PostMessageW(Handle(), kApplyPendingView, 0, 0) != FALSE;
}

void TFrmMain::ApplyPendingView() {
  PendingView view = std::move(pending_);
  pending_ = PendingView{};
  if (view.position) {
    ShowPosition(*view.position);
    positionTimer_ = SetTimer(Handle(), kPositionTimer, kPositionInterval, nullptr) != 0;
  }
  if (view.monitorChange) ShowMonitorChange(*view.monitorChange);
  if (view.selectLastLine || !view.logLines.empty()) {
    const int excess = ListBoxLogAction->Count() + static_cast<int>(view.logLines.size()) - logCapacity_;
    ListBoxLogAction->AppendAndSelectLast(view.logLines, std::max(excess, 0));
  }
}

void TFrmMain::ShowPosition(POINT point) {
  LabelCurrentMousePosition->SetCaption(fw::Widen(core::PositionText(point.x, point.y)));
  positionShownAt_ = GetTickCount64();
}

LRESULT TFrmMain::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kApplyPendingView) {
    ApplyPendingView();
    return 0;
  }
  if (message == WM_TIMER && wParam == kPositionTimer) {
    if (pending_.position) {
      ShowPosition(*pending_.position);
      pending_.position.reset();
    } else {
      KillTimer(Handle(), kPositionTimer);
      positionTimer_ = false;
    }
    return 0;
  }
  return fw::TForm::WndProc(message, wParam, lParam);
}

void TFrmMain::PlayScreenChangeSound() {
  if (ScreenChangeSound) ScreenChangeSound();
}

void TFrmMain::MouseEvent(unsigned message, const MSLLHOOKSTRUCT& event) {
  // Even a windowless label measures its text and invalidates its area when its
  // caption changes: that is left to the message loop like the rest.
  pending_.position = event.pt;
  if (auto change = DetectMonitorChange(event.pt)) {
    // Several changes before the loop runs show the last monitor, with a sound if
    // any of them asked for one.
    change->sound = change->sound || (pending_.monitorChange && pending_.monitorChange->sound);
    pending_.monitorChange = change;
  }
  if (ToggleSwitchLogMouseAction->IsOn()) {
    if (const auto line = core::LogLine(message, event.pt.x, event.pt.y, event.mouseData)) {
      pending_.logLines.push_back(fw::Widen(*line));
      pending_.selectLastLine = true;
    } else if (!pending_.selectLastLine && ListBoxLogAction->ItemIndex() != ListBoxLogAction->Count() - 1) {
      // Reading the selection is cheap; only changing it waits for the loop.
      pending_.selectLastLine = true;
    }
  }
  const bool timerShowsMove = message == WM_MOUSEMOVE && positionTimer_ &&
                              GetTickCount64() - positionShownAt_ < kPositionTimerLost;
  if (!timerShowsMove || pending_.selectLastLine || pending_.monitorChange) SchedulePendingView();
}

LRESULT CALLBACK LowLevelMouseCallback(int nCode, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallNextHookEx(HookHandle.get(), nCode, wParam, lParam);
  if (nCode < 0) return result;
  try {
    if (FrmMain != nullptr && lParam != 0) {
      FrmMain->MouseEvent(static_cast<unsigned>(wParam), *reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam));
    }
  } catch (...) {
    // Reported from the message loop: a message box here would hold every mouse
    // of the desktop until it was closed.
    fw::ReportException(std::current_exception());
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
