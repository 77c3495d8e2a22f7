#pragma once
// The application object: owns the data module and the forms, runs the message loop
// and reports the errors that escape event handlers.

#include <windows.h>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/listeners.h"
#include "framework/component.h"
#include "framework/handles.h"

namespace dorvane::fw {

class TForm;
class TScreen;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  bool MainFormOnTaskBar() const { return mainFormOnTaskBar_; }
  void SetMainFormOnTaskBar(bool value) { mainFormOnTaskBar_ = value; }

  // Creates a component owned by the application, sets `reference` to it and only
  // then runs its creation event, so the event may already reach it through the
  // reference. The first form created becomes the main form.
  template <typename T>
  void CreateForm(T*& reference);

  // Shows the main form (ShowMainForm), then runs the message loop until Terminate.
  void Run();
  // How the main form first appears. Normally it shows. A start whose show command
  // asks for a minimised window (a shortcut's "Run: Minimized") leaves it as the
  // minimise command leaves a shown one, without its appearing even for a moment:
  // it is placed as for its first showing (PlaceHidden), then given Minimize, whose
  // listener (the tray icon) keeps it hidden; without a listener it shows minimised.
  void ShowMainForm();
  // Whether the start asks for the tray alone: a minimised show command or the tray
  // argument on the command line; read once, by Initialize.
  bool StartsMinimized() const { return startsMinimized_; }
  void Terminate();
  bool Terminated() const { return terminated_; }
  TForm* MainForm() const { return mainForm_; }
  // The hidden window that stands for the application.
  HWND Handle() const { return window_.get(); }

  // Shows the error's text in a message box; the caller goes on. Never throws:
  // a report that fails to show is dropped.
  void HandleException(std::exception_ptr error) noexcept;
  void ShowException(const std::wstring& text);
  // Replaces the message box, for tests.
  std::function<void(const std::wstring&)> OnShowException;

  // The minimise command of the main window. Listeners (the tray icon) see it
  // first and may hide the application; otherwise the main window is minimised.
  void Minimize();
  // Brings a minimised main window back to its state before and activates it.
  void Restore();
  [[nodiscard]] core::Subscription SubscribeMinimize(std::function<void()> listener);
  // Components that take their messages at the application's window rather than
  // in a hidden window of their own (the tray icon): each handler sees the
  // window's messages before the application does, and returns true when it
  // answered one, with the answer in `result`. A broadcast (TaskbarCreated,
  // WM_QUERYENDSESSION...) may matter to several of them: a handler acts on it and
  // returns false, so the others and the window's default handling see it too.
  using MessageHandler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)>;
  [[nodiscard]] core::Subscription SubscribeMessages(MessageHandler handler);

  // Destroys the owned components, the last created first.
  void ShutDown();

  // Queued from callbacks that must return at once, and from other threads; shown
  // from the message loop.
  void QueueException(std::exception_ptr error);

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  void ShowQueuedExceptions();
  void AfterCreation(TComponent* component);

  std::unique_ptr<TScreen> screen_;
  UniqueWindow window_;
  TForm* mainForm_ = nullptr;
  bool mainFormOnTaskBar_ = false;
  bool startsMinimized_ = false;
  bool terminated_ = false;
  bool showingQueued_ = false;
  std::mutex queuedMutex_;
  std::deque<std::exception_ptr> queued_;
  core::Listeners<void()> minimizeListeners_;
  core::Listeners<bool(UINT, WPARAM, LPARAM, LRESULT&)> messageHandlers_;
};

extern TApplication* Application;

// The start-up information Windows handed the process (GetStartupInfoW), whose
// show command the application reads; tests replace it.
extern std::function<STARTUPINFOW()> StartupInfo;
// The command line the process was started with (GetCommandLineW), whose tray
// argument asks for a start in the tray as a minimised show command does; tests
// replace it.
extern std::function<std::wstring()> CommandLine;

// A component of another form or data module, named "Module.Component"; null
// when either is not there.
TComponent* FindGlobalComponent(std::string_view qualifiedName);

// For code that runs inside a Win32 callback or on another thread: the error is
// reported from the message loop, after the callback has returned. Never throws.
void ReportException(std::exception_ptr error) noexcept;

// The text of an error for the error report.
std::wstring ExceptionText(std::exception_ptr error);

// Runs the program's start-up and message loop; an error that leaves `body` is
// shown and ends the program with exit code 1. Before anything else, DLLs loaded
// by name are restricted to System32 (RestrictDllSearchToSystem32).
int RunProgram(const std::function<void()>& body);

// Runs once, after construction, with the component reachable through its reference.
class AfterConstructionHook {
 public:
  virtual ~AfterConstructionHook() = default;
  virtual void AfterConstruction() = 0;
};

template <typename T>
void TApplication::CreateForm(T*& reference) {
  T* instance = new T(this);
  reference = instance;
  try {
    AfterCreation(instance);
  } catch (...) {
    reference = nullptr;
    Destroy(instance);
    throw;
  }
}

}  // namespace dorvane::fw
