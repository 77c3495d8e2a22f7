/*
 * Gives the Win32 tests their surroundings: a message loop with a time limit, the program built
 * around replaced seams, a window in another process, folder removal and forms loaded from text.
 * The waits for windows share one loop: PumpMessages is PumpFormMessages without a form, and
 * OtherWindow's constructor runs it until its window shows. ProgramFixture depends on its order:
 * the seams are replaced and the settings file dealt with before the application initialises and
 * creates its forms.
 */
#include "support.h"

#include "core/definition_text.h"
#include "framework/keyboard_cues.h"
#include "framework/loader.h"
#include "unix_shell.h"

namespace dorvane::test {

// The queue is emptied before `done` is asked, and `done` before the clock, so even a limit of 0
// dispatches what is pending and tests the condition once. Nothing tells the caller whether time
// ran out; tests check the condition again afterwards.
void PumpFormMessages(HWND form, int milliseconds, const std::function<bool()>& done) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  for (;;) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // A key the form has used as a dialog key must not be dispatched as well, or it would act
      // twice.
      if (form != nullptr && fw::IsFormDialogMessage(form, message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done && done()) return;
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    // Wakes for new input or after 10 ms at most, so a condition that changes without a message is
    // still noticed. With 4 ms left it waits 4; the return above keeps the unsigned difference
    // from wrapping.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 10)), QS_ALLINPUT);
  }
}

void PumpMessages(int milliseconds, const std::function<bool()>& done) {
  PumpFormMessages(nullptr, milliseconds, done);
}

void TwoMonitorTest::SetUp() {
  ASSERT_EQ(input::MonitorRects().size(), 2u) << "the session must lay out two monitors";
  left_ = input::MonitorNumberAt(10, 10);
  right_ = input::MonitorNumberAt(1930, 10);
  ASSERT_NE(left_, right_);
}

std::wstring SettingsFilePath() {
  std::wstring executable(MAX_PATH, L'\0');
  executable.resize(GetModuleFileNameW(nullptr, executable.data(), MAX_PATH));
  return files::SettingsFilePath(executable);
}

ProgramFixture::ProgramFixture(Settings settings, Shell shell)
    : sound_(app::ScreenChangeSound, [this] { ++sounds_; }), application_(std::make_unique<fw::TApplication>()) {
  if (shell == Shell::Answered) shell_.emplace(fw::ShellNotifyIcon, [](DWORD, NOTIFYICONDATAW&) { return TRUE; });
  if (settings == Settings::Fresh) {
    // A read-only file cannot be deleted, so its attributes are reset first. When there is no file
    // both calls fail, which is the state wanted.
    SetFileAttributesW(SettingsFilePath().c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(SettingsFilePath().c_str());
  }
  app::RegisterProgramClasses();
  application_->OnShowException = [this](const std::wstring& text) { reports_.push_back(text); };
  application_->Initialize();
  application_->SetMainFormOnTaskBar(true);
  application_->CreateForm(app::DmMain);
  application_->CreateForm(app::FrmMain);
}

ProgramFixture::~ProgramFixture() = default;

OtherWindow::OtherWindow(RECT area, Place place, int seconds) {
  std::wstring folder(MAX_PATH, L'\0');
  folder.resize(GetModuleFileNameW(nullptr, folder.data(), MAX_PATH));
  folder.resize(folder.find_last_of(L'\\') + 1);
  std::wstring program = folder + L"other_window.exe";
  if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) program = folder + L"..\\win\\other_window.exe";
  // The program path is quoted because it may hold spaces. Width and height are sent instead of
  // right and bottom: an area of {100, 50, 500, 350} in front for 60 seconds ends the command with
  // "100 50 400 300 front 60".
  std::wstring command = L"\"" + program + L"\" " + std::to_wstring(area.left) + L" " + std::to_wstring(area.top) +
                         L" " + std::to_wstring(area.right - area.left) + L" " +
                         std::to_wstring(area.bottom - area.top) + (place == Place::Front ? L" front " : L" behind ") +
                         std::to_wstring(seconds);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line, hence the writable buffer. After a failure no
  // process is held, and End does nothing.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    return;
  }
  process_.reset(started.hProcess);
  const fw::UniqueKernelObject thread(started.hThread);
  processId_ = started.dwProcessId;
  // Other instances may have windows of the same class, so each pass searches them all again and
  // keeps the one whose process is the one just started.
  PumpMessages(10000, [&] {
    window_ = nullptr;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"Dorvane.Tests.OtherWindow", nullptr); w != nullptr;
         w = FindWindowExW(nullptr, w, L"Dorvane.Tests.OtherWindow", nullptr)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == processId_) window_ = w;
    }
    return window_ != nullptr && IsWindowVisible(window_);
  });
}

void OtherWindow::End() {
  if (!process_) return;
  // Termination is only requested here; the wait gives the process up to five seconds to be gone.
  // Resetting the handle makes a second End, such as the destructor's, return at once.
  TerminateProcess(process_.get(), 0);
  WaitForSingleObject(process_.get(), 5000);
  process_.reset();
  window_ = nullptr;
}

const fw::ClassInfo TTestForm::kClassInfo{"TTestForm", &fw::TForm::kClassInfo, nullptr, {}};

WineUnixFileName WineUnixFileNameFunction() {
  return reinterpret_cast<WineUnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

std::string UnixPath(WineUnixFileName unixFileName, const std::wstring& path) {
  char* name = unixFileName(path.c_str());
  if (name == nullptr) return {};
  std::string unix = name;
  // Wine allocates the name on the process heap and leaves freeing it to the caller, so it is
  // copied first.
  HeapFree(GetProcessHeap(), 0, name);
  return unix;
}

// Under Wine, deleting a Unix link deletes the file it leads to, so the Unix side
// removes the folder; Wine does not wait for a Unix program it starts.
void RemoveTree(const std::wstring& folder) {
  if (WineUnixFileName unixFileName = WineUnixFileNameFunction()) {
    files::RunUnixShell("rm -rf '" + UnixPath(unixFileName, folder) + "'");
    const ULONGLONG end = GetTickCount64() + 10000;
    while (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES && GetTickCount64() < end) Sleep(10);
    return;
  }
  for (const std::wstring& name : Listing(folder)) {
    const std::wstring path = folder + L"\\" + name;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // Clears a read-only attribute that would block the deletion; the kind of entry is decided
    // from the attributes read before.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      DeleteFileW(path.c_str());
    } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // Removes the link itself; recursing here would empty the folder it leads to.
      RemoveDirectoryW(path.c_str());
    } else {
      RemoveTree(path);
    }
  }
  RemoveDirectoryW(folder.c_str());
}

// The form is passed twice: as the root that receives the components, and as the binder that
// resolves handler names and component references.
void TTestForm::Load(const std::string& text) { fw::ReadComponentTree(*this, core::ParseDefinition(text), *this); }

fw::TNotifyEvent TTestForm::FindNotifyHandler(std::string_view name) {
  // The name is copied into the handler, which outlives the view it came from. A handler "Save"
  // run by "Button1" records "Save(Button1)".
  return [this, name = std::string(name)](fw::TComponent* sender) {
    calls.push_back(name + "(" + fw::Narrow(sender->Name()) + ")");
  };
}

fw::TComponent* TTestForm::FindComponentReference(std::string_view name) {
  // A dotted name is looked up among the global components, a plain one among this form's own.
  if (name.find('.') != std::string_view::npos) return fw::FindGlobalComponent(name);
  return FindComponent(fw::Widen(name));
}

}  // namespace dorvane::test
