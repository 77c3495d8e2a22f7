#pragma once
// Shared pieces of the Win32 tests: the program's start-up as the entry runs it,
// and message pumping, since the hook and the windows only act while messages
// are retrieved.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/UDmMain.h"
#include "app/UFrmMain.h"
#include "framework/application.h"
#include "framework/forms.h"
#include "framework/ini_storage.h"
#include "real_input.h"

namespace dorvane::test {

// Retrieves and dispatches messages for `milliseconds`, or until `done` is true.
void PumpMessages(int milliseconds, const std::function<bool()>& done = nullptr);

// A whole file's bytes; nothing when it cannot be opened.
std::optional<std::string> ReadFileBytes(const std::wstring& path);

// The settings file that this test executable uses, as the data module names it.
std::wstring SettingsFilePath();

// What a start does with the settings file an earlier test left: by default it
// starts without one.
enum class Settings { Fresh, Keep };

// The program as its entry creates it: application, data module, main window.
// Errors that the application would show in a message box are collected instead.
class ProgramFixture {
 public:
  explicit ProgramFixture(Settings settings = Settings::Fresh);
  ~ProgramFixture();
  app::TFrmMain& Form() { return *app::FrmMain; }
  const std::vector<std::wstring>& Reports() const { return reports_; }
  int Sounds() const { return sounds_; }

 private:
  std::unique_ptr<fw::TApplication> application_;
  std::vector<std::wstring> reports_;
  int sounds_ = 0;
};

// Makes the settings store's file steps fail for the life of the object: `error`
// gives, for each step about to run, the error it fails with (ERROR_SUCCESS lets
// it run). The previous answer comes back at the end.
class FileStepFailures {
 public:
  explicit FileStepFailures(std::function<DWORD(fw::FileStep)> error)
      : previous_(std::exchange(fw::FileStepError, std::move(error))) {}
  ~FileStepFailures() { fw::FileStepError = std::move(previous_); }
  FileStepFailures(const FileStepFailures&) = delete;
  FileStepFailures& operator=(const FileStepFailures&) = delete;

 private:
  std::function<DWORD(fw::FileStep)> previous_;
};

// Real input: an absolute move to a pixel of the virtual desktop, and a click
// where the pointer is. (Relative moves are echoed back by Wine's X driver as a
// second move, so tests move absolutely.)
inline void SendMoveTo(int x, int y) { input::MoveTo(x, y); }
inline void SendClick(DWORD downFlag, DWORD upFlag) { input::Click(downFlag, upFlag); }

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


}  // namespace dorvane::test
