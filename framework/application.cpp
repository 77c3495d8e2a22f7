#include "framework/application.h"

#include <shellapi.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/session_end.h"
#include "core/startup_show.h"
#include "framework/forms.h"
#include "framework/keyboard_cues.h"
#include "framework/messages.h"
#include "framework/screen.h"
#include "framework/system.h"

namespace dorvane::fw {
namespace {

constexpr wchar_t kWindowClass[] = L"DorvaneApplication";

}  // namespace

TApplication* Application = nullptr;

std::function<STARTUPINFOW()> StartupInfo = [] {
  STARTUPINFOW info{};
  info.cb = sizeof info;
  GetStartupInfoW(&info);
  return info;
};

std::function<std::wstring()> CommandLine = [] { return std::wstring(GetCommandLineW()); };

namespace {

// The arguments after the program's name, split as the C runtime splits them.
std::vector<std::string> CommandLineArguments(const std::wstring& commandLine) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** split = CommandLineToArgvW(commandLine.c_str(), &count);
  if (split == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Narrow(split[i]));
  LocalFree(split);
  return arguments;
}

}  // namespace

TComponent* FindGlobalComponent(std::string_view qualifiedName) {
  const std::size_t dot = qualifiedName.find('.');
  if (Application == nullptr || dot == std::string_view::npos) return nullptr;
  const TComponent* module = Application->FindComponent(Widen(qualifiedName.substr(0, dot)));
  return module != nullptr ? module->FindComponent(Widen(qualifiedName.substr(dot + 1))) : nullptr;
}

TApplication::TApplication() : TComponent(nullptr) { Application = this; }

TApplication::~TApplication() {
  ShutDown();
  window_.reset();
  screen_.reset();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &WindowProcedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);
  // Zero-sized and never shown: it only carries the application's messages.
  window_.reset(CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"Dorvane", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr));
  if (!window_) throw std::runtime_error("Cannot create the application window");
  if (!screen_) screen_ = std::make_unique<TScreen>();
  screen_->RegisterForSessionChanges(window_.get());
  const STARTUPINFOW startup = StartupInfo();
  startsMinimized_ = core::StartsInTray((startup.dwFlags & STARTF_USESHOWWINDOW) != 0, startup.wShowWindow,
                                        CommandLineArguments(CommandLine()));
}

void TApplication::AfterCreation(TComponent* component) {
  if (auto* form = dynamic_cast<TForm*>(component); form != nullptr && mainForm_ == nullptr) {
    mainForm_ = form;
  }
  if (auto* hook = dynamic_cast<AfterConstructionHook*>(component)) hook->AfterConstruction();
}

void TApplication::Run() {
  ShowMainForm();
  MSG message{};
  while (!terminated_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (mainForm_ != nullptr && mainForm_->HandleAllocated() && IsFormDialogMessage(mainForm_->Handle(), message)) {
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  terminated_ = true;
}

void TApplication::ShowMainForm() {
  if (mainForm_ == nullptr) return;
  if (!startsMinimized_) {
    mainForm_->Show();
    return;
  }
  // Placed now, while hidden, so that the settings restored at the first placement
  // are in force from the start and the window later appears where they put it.
  mainForm_->PlaceHidden();
  Minimize();
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  PostQuitMessage(0);
}

void TApplication::HandleException(std::exception_ptr error) noexcept {
  try {
    ShowException(ExceptionText(error));
  } catch (...) {
    // The report itself failed (its handler threw, or memory ran out): it runs
    // inside window notifications and at the program's end, which nothing may
    // leave by an exception, so the report is dropped.
  }
}

void TApplication::ShowException(const std::wstring& text) {
  if (OnShowException) {
    OnShowException(text);
    return;
  }
  HWND owner = mainForm_ != nullptr && mainForm_->HandleAllocated() ? mainForm_->Handle() : nullptr;
  MessageBoxW(owner, text.c_str(), L"Dorvane", MB_OK | MB_ICONSTOP);
}

void TApplication::QueueException(std::exception_ptr error) {
  {
    const std::lock_guard lock(queuedMutex_);
    queued_.push_back(std::move(error));
  }
  if (window_) PostMessageW(window_.get(), kShowQueuedExceptionsMessage, 0, 0);
}

void TApplication::ShowQueuedExceptions() {
  // A message box runs its own loop, which may bring the next queued message here.
  if (showingQueued_) return;
  showingQueued_ = true;
  for (;;) {
    std::exception_ptr error;
    {
      const std::lock_guard lock(queuedMutex_);
      if (queued_.empty()) break;
      error = std::move(queued_.front());
      queued_.pop_front();
    }
    HandleException(error);
  }
  showingQueued_ = false;
}

void TApplication::Minimize() {
  if (!minimizeListeners_.Empty()) {
    minimizeListeners_.Notify();
    return;
  }
  if (mainForm_ == nullptr || !mainForm_->HandleAllocated()) return;
  ShowWindow(mainForm_->Handle(), SW_MINIMIZE);
  // A form minimised before it was ever shown (a minimised start) now shows, as
  // an icon: it is visible for Hide and Show too.
  mainForm_->SetVisible(true);
}

void TApplication::Restore() {
  if (mainForm_ == nullptr || !mainForm_->HandleAllocated() || !IsIconic(mainForm_->Handle())) return;
  ShowWindow(mainForm_->Handle(), SW_RESTORE);
  SetForegroundWindow(mainForm_->Handle());
}

core::Subscription TApplication::SubscribeMinimize(std::function<void()> listener) {
  return minimizeListeners_.Subscribe(std::move(listener));
}

core::Subscription TApplication::SubscribeMessages(MessageHandler handler) {
  return messageHandlers_.Subscribe(std::move(handler));
}

void TApplication::ShutDown() {
  mainForm_ = nullptr;
  DestroyComponents();
}

LRESULT CALLBACK TApplication::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    if (Application != nullptr) {
      LRESULT result = 0;
      if (Application->messageHandlers_.NotifyUntilHandled(message, wParam, lParam, result)) return result;
      if (message == kShowQueuedExceptionsMessage) {
        Application->ShowQueuedExceptions();
        return 0;
      }
      if (message == WM_WTSSESSION_CHANGE && Screen != nullptr) Screen->RebuildMonitors(RebuildReason::SessionChanged);
      // A resolution, a monitor docked, undocked or turned: the numbers and the
      // geometry shown must follow, and no lookup would miss for a change that
      // keeps the handles. Every top-level window hears it; this one always exists.
      if (message == WM_DISPLAYCHANGE && Screen != nullptr) Screen->RebuildMonitors(RebuildReason::DisplayChanged);
      if (message == WM_CLOSE) {
        // A program closing every top-level window of the process (Task Manager's
        // End task) reaches this hidden one too: destroyed, it would leave the main
        // form living without its icon. The main form closes instead, and saves.
        if (core::StepsFor(core::EndingMessage::CloseApplicationWindow, false, false).closeMainForm) {
          if (TForm* form = Application->MainForm()) form->Close();
        }
        return 0;
      }
    }
  } catch (...) {
    ReportException(std::current_exception());
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void ReportException(std::exception_ptr error) noexcept {
  try {
    if (Application != nullptr) Application->QueueException(std::move(error));
  } catch (...) {
    // Out of memory while queueing: nothing better is left than to drop the report.
  }
}

std::wstring ExceptionText(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return Widen(e.what());
  } catch (...) {
  }
  return L"Unknown error";
}

int RunProgram(const std::function<void()>& body) {
  RestrictDllSearchToSystem32();
  TApplication application;
  try {
    body();
  } catch (...) {
    application.HandleException(std::current_exception());
    return 1;
  }
  application.ShutDown();
  return 0;
}

}  // namespace dorvane::fw
