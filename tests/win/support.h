#pragma once
// Shared pieces of the Win32 tests: the program's start-up as the entry runs it,
// and message pumping, since the hook and the windows only act while messages
// are retrieved.

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/UDmMain.h"
#include "app/UFrmMain.h"
#include "components/Ostrel.Components.ToggleSwitch.h"
#include "files.h"
#include "framework/application.h"
#include "framework/file_replace.h"
#include "framework/forms.h"
#include "framework/handles.h"
#include "framework/ini_storage.h"
#include "framework/tray_icon.h"
#include "real_input.h"

namespace dorvane::test {

// Retrieves and dispatches messages for `milliseconds`, or until `done` is true.
void PumpMessages(int milliseconds, const std::function<bool()>& done = nullptr);
// The same, with the keys of `form` taken through its dialog keys first, as the
// program's loop does (Tab moves the focus and shows the focus cue).
void PumpFormMessages(HWND form, int milliseconds, const std::function<bool()>& done = nullptr);

// Tests on the two-monitor desktop the session lays out: the numbers of the
// monitor at the origin and of the one to its right.
class TwoMonitorTest : public testing::Test {
 protected:
  void SetUp() override;
  int left_ = -1;
  int right_ = -1;
};

// A file's bytes read and written as another program would (files.h).
using files::ReadFileBytes;
using files::WriteFileBytes;

// The settings file that this test executable uses, as the data module names it.
std::wstring SettingsFilePath();

// Replaces one of the program's replaceable functions (a seam) for as long as it
// lives and puts the previous one back, so no test leaves its stand-in to the next.
template <class Seam>
class ScopedOverride {
 public:
  ScopedOverride(Seam& seam, Seam replacement) : seam_(seam), saved_(std::exchange(seam, std::move(replacement))) {}
  ~ScopedOverride() { seam_ = std::move(saved_); }
  ScopedOverride(const ScopedOverride&) = delete;
  ScopedOverride& operator=(const ScopedOverride&) = delete;

 private:
  Seam& seam_;
  Seam saved_;
};

// What a start does with the settings file an earlier test left: by default it
// starts without one.
enum class Settings { Fresh, Keep };

// Who answers the program's notification-area requests. Wine's shell takes two
// seconds to remove an icon, which every program end would pay; tests that are not
// about the tray let the fixture answer them. Tests that watch the shell set the
// seam themselves and ask the fixture to leave it.
enum class Shell { Answered, AsSet };

// The program as its entry creates it: application, data module, main window.
// Errors that the application would show in a message box are collected instead.
class ProgramFixture {
 public:
  explicit ProgramFixture(Settings settings = Settings::Fresh, Shell shell = Shell::Answered);
  ~ProgramFixture();
  app::TFrmMain& Form() { return *app::FrmMain; }
  const std::vector<std::wstring>& Reports() const { return reports_; }
  int Sounds() const { return sounds_; }

 private:
  // Declared before the application, so they outlive it: its destruction still
  // removes the icon and may play nothing, but through the stand-ins.
  std::optional<ScopedOverride<decltype(fw::ShellNotifyIcon)>> shell_;
  ScopedOverride<decltype(app::ScreenChangeSound)> sound_;
  std::unique_ptr<fw::TApplication> application_;
  std::vector<std::wstring> reports_;
  int sounds_ = 0;
};

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::wstring> Listing(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  fw::UniqueFileSearch search(FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (!search) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search.get(), &found));
  std::sort(names.begin(), names.end());
  return names;
}

using Names = std::vector<std::wstring>;

// A new folder under the temporary folder, its name made of `prefix`, the process
// and the moment, so that no two tests share one.
inline std::wstring NewTemporaryFolder(const std::wstring& prefix) {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + prefix + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64());
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Wine's own function that names the Unix file behind a Windows path; null on
// Windows.
using WineUnixFileName = char*(CDECL*)(const wchar_t*);
WineUnixFileName WineUnixFileNameFunction();
// The Unix path of `path`, through Wine's function; empty when it has none.
std::string UnixPath(WineUnixFileName unixFileName, const std::wstring& path);

// Removes a folder and all it holds, and returns once it is gone; a symbolic link
// in it is removed, never followed, so nothing outside the folder is touched.
void RemoveTree(const std::wstring& folder);

// The green of the titled panels' strip, as the designer chose it.
inline constexpr COLORREF kTitleGreen = RGB(112, 192, 112);

// Two settings files as saves write them, which differ in one option.
inline const std::string kSettingsBefore =
    "[FrmMain]\r\nFormVersion=0\r\nToggleSwitchLogMouseAction_Checked=TRUE\r\n\r\n";
inline const std::string kSettingsAfter =
    "[FrmMain]\r\nFormVersion=0\r\nToggleSwitchLogMouseAction_Checked=FALSE\r\n\r\n";

// Makes the settings store's file steps fail for the life of the object: `error`
// gives, for each step about to run, the error it fails with (ERROR_SUCCESS lets
// it run). The previous answer comes back at the end.
struct FileStepFailures : ScopedOverride<decltype(fw::FileStepError)> {
  explicit FileStepFailures(std::function<DWORD(fw::FileStep)> error)
      : ScopedOverride(fw::FileStepError, std::move(error)) {}
};

// Counts the settings store's file steps of one kind for the life of the object,
// letting every step run.
class FileStepCount {
 public:
  explicit FileStepCount(fw::FileStep counted)
      : failures_([this, counted](fw::FileStep step) -> DWORD {
          if (step == counted) ++count_;
          return ERROR_SUCCESS;
        }) {}
  int Count() const { return count_; }

 private:
  int count_ = 0;
  FileStepFailures failures_;
};

// Another program's handle on a file, as a scanner, a sync client or a backup
// holds one: opened with `access` and `share` (having first written `bytes` over
// the file, when given), and closed by a thread of its own after `milliseconds`,
// or when the object goes if that comes first.
class FileHold {
 public:
  FileHold(const std::wstring& path, DWORD access, DWORD share, DWORD milliseconds = INFINITE,
           const std::optional<std::string>& bytes = std::nullopt)
      : release_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    held_ = file != INVALID_HANDLE_VALUE;
    if (!held_) return;
    if (bytes) {
      DWORD put = 0;
      held_ = SetEndOfFile(file) && WriteFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &put, nullptr) &&
              put == bytes->size();
    }
    thread_ = std::thread([file, release = release_.get(), milliseconds] {
      WaitForSingleObject(release, milliseconds);
      CloseHandle(file);
    });
  }
  ~FileHold() {
    SetEvent(release_.get());
    if (thread_.joinable()) thread_.join();
  }
  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;
  bool Held() const { return held_; }

 private:
  fw::UniqueKernelObject release_;
  bool held_ = false;
  std::thread thread_;
};

// The retries' clock, whose pauses only move it on for as long as the object
// lives: limits of seconds are reached at once, and the time the work itself takes
// still counts. `Skip` moves it on as a slow step would.
class FastRetryClock {
 public:
  FastRetryClock()
      : clock_(fw::ReplaceRetryClock, {[this] { return GetTickCount64() + skipped_; },
                                       [this](std::uint32_t milliseconds) { skipped_ += milliseconds; }}) {}
  std::uint64_t Now() const { return GetTickCount64() + skipped_; }
  void Skip(std::uint32_t milliseconds) { skipped_ += milliseconds; }

 private:
  std::uint64_t skipped_ = 0;
  ScopedOverride<fw::RetryClock> clock_;
};

// A window of another process (other_window.exe, beside win_tests.exe; the bench
// finds it in the Win32 tests' folder), in front or behind, for at most `seconds`;
// ended with the object. The program skips its own process's foreground changes,
// and another process is what an elevated console or Task Manager is to it.
class OtherWindow {
 public:
  enum class Place { Front, Behind };
  OtherWindow(RECT area, Place place, int seconds = 60);
  ~OtherWindow() { End(); }
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;

  void End();
  // Null when the window did not show.
  HWND Window() const { return window_; }
  DWORD ProcessId() const { return processId_; }

 private:
  fw::UniqueKernelObject process_;
  DWORD processId_ = 0;
  HWND window_ = nullptr;
};

// This process at the medium integrity level, and `other`'s windows at the high one,
// for as long as the object lives: an elevated console, as Windows would rank it.
// (Wine has no levels.) Made before the program, which reads its own level at start.
class HigherProcess {
 public:
  static constexpr std::uint32_t kMedium = 0x2000;
  static constexpr std::uint32_t kHigh = 0x3000;
  explicit HigherProcess(const OtherWindow& other)
      : own_(app::ReadOwnIntegrity, [] { return std::optional<std::uint32_t>(kMedium); }),
        windows_(app::ReadWindowIntegrity, [id = other.ProcessId()](HWND window) {
          DWORD processId = 0;
          GetWindowThreadProcessId(window, &processId);
          return std::optional<std::uint32_t>(processId == id ? kHigh : kMedium);
        }) {}

 private:
  ScopedOverride<decltype(app::ReadOwnIntegrity)> own_;
  ScopedOverride<decltype(app::ReadWindowIntegrity)> windows_;
};

// Real input: an absolute move to a pixel of the virtual desktop, and a click
// where the pointer is. (Relative moves are echoed back by Wine's X driver as a
// second move, so tests move absolutely.)
inline void SendMoveTo(int x, int y) { input::MoveTo(x, y); }
inline void SendClick(DWORD downFlag, DWORD upFlag) { input::Click(downFlag, upFlag); }
// Moves the pointer onto `p` through the input queue. Wine only moves its X pointer
// for SetCursorPos, and only when the position changes: a neighbour pixel first,
// then the real move onto the point.
inline void MoveTo(POINT p) {
  SetCursorPos(p.x, p.y + 1);
  SendMoveTo(p.x, p.y);
}

// What the low-level hook hands over for a move to (x, y).
inline MSLLHOOKSTRUCT HookEventAt(int x, int y) {
  MSLLHOOKSTRUCT event{};
  event.pt = {x, y};
  return event;
}

// A form whose definition comes from the test instead of a resource; it binds
// every handler name to a recorder of the calls.
class TTestForm : public fw::TForm, public fw::EventBinder {
 public:
  explicit TTestForm(fw::TComponent* owner) : fw::TForm(owner) {}
  static const fw::ClassInfo kClassInfo;
  const fw::ClassInfo& ClassType() const override { return kClassInfo; }

  void Load(const std::string& text);

  std::vector<std::string> calls;  // "Handler(SenderName)"
  fw::TNotifyEvent FindNotifyHandler(std::string_view name) override;
  fw::TComponent* FindComponentReference(std::string_view name) override;
};
using FormPtr = std::unique_ptr<TTestForm, fw::ComponentDeleter>;

// A switch on a form of its own, shown, each of its clicks counted. The switch
// stands at (20, 30) of the form's client area, as large as the fixture says.
class SwitchOnAFormTest : public testing::Test {
 protected:
  SwitchOnAFormTest(int switchWidth, int switchHeight) : switchWidth_(switchWidth), switchHeight_(switchHeight) {}
  void SetUp() override {
    application_.Initialize();
    form_.reset(new fw::TForm(&application_));
    form_->SetBounds(200, 150, 400, 200);
    form_->SetClientSize(360, 120);
    toggle_ = AddSwitch(20, 30, switchWidth_, switchHeight_);
    toggle_->OnClick = [this](fw::TComponent*) { ++clicks_; };
    form_->Show();
  }
  // Another switch on the same form, owned by it.
  components::TOstrel_ToggleSwitch* AddSwitch(int left, int top, int width, int height) {
    auto* added = new components::TOstrel_ToggleSwitch(form_.get());
    added->SetParent(form_.get());
    added->SetBounds(left, top, width, height);
    return added;
  }

  fw::TApplication application_;
  std::unique_ptr<fw::TForm, fw::ComponentDeleter> form_;
  components::TOstrel_ToggleSwitch* toggle_ = nullptr;
  int clicks_ = 0;

 private:
  int switchWidth_;
  int switchHeight_;
};

}  // namespace dorvane::test
