#pragma once
// Drives the real Dorvane.exe from another process: starts it, sends it real
// input and reads its state from outside (window texts, EDIT and LISTBOX
// contents, window rectangles and styles).

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files.h"
#include "framework/handles.h"
#include "real_input.h"

namespace dorvane::e2e {

// The program under test, as a Windows path (from DORVANE_EXE).
std::wstring ExecutableWindowsPath();
// A file the build made, named by an environment variable, as a Windows path.
std::wstring WindowsPathFrom(const char* variable);

// Polls `done` until it holds or `milliseconds` pass; true when it held.
bool WaitFor(int milliseconds, const std::function<bool()>& done);

struct ChildWindow {
  HWND window;
  std::wstring className;
  RECT rect;  // in the main window's client coordinates
};

// The settings file the program named `executableFile` (a file name such as
// "Dorvane.exe") uses for this user.
inline std::wstring SettingsFilePath(const std::wstring& executableFile = L"Dorvane.exe") {
  return files::SettingsFilePath(executableFile);
}

// What a start does with the settings file left by earlier tests: all tests of a
// run share one Wine prefix, so by default each start begins without one.
enum class Settings { Fresh, Keep };

// Where a start hands over to the test: once the main window shows, or as soon as
// the process runs (for a start that stops at a message box first).
enum class Await { MainWindow, Process };

class Program {
 public:
  // Starts `executable` (a Windows path; by default the one DORVANE_EXE names)
  // and, unless `await` says otherwise, waits for its main window. A show command
  // is handed over as a shortcut's "Run" or `start /min` hands it (STARTUPINFO's
  // wShowWindow, with STARTF_USESHOWWINDOW); a plain start hands none.
  explicit Program(Settings settings = Settings::Fresh, const std::wstring& executable = ExecutableWindowsPath(),
                   Await await = Await::MainWindow, std::optional<WORD> showCommand = std::nullopt);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  HWND MainWindow() const { return main_; }
  std::vector<ChildWindow> Children() const;
  // The i-th child of a class, ordered top to bottom, then left to right.
  HWND Child(const wchar_t* className, int index) const;
  HWND MemoDetectedScreen() const { return Child(L"EDIT", 0); }
  HWND Memo2() const { return Child(L"EDIT", 1); }
  HWND LogList() const { return Child(L"LISTBOX", 0); }
  // The option switches, found by their places in the options strip.
  // The strip below the detected monitors that holds the position and the link.
  HWND PositionPanel() const;
  HWND SoundSwitch() const { return Switch(0); }
  HWND LogSwitch() const { return Switch(1); }
  HWND KeepOnTopSwitch() const { return Switch(2); }

  // Waits for the main window after a start that did not; whether it showed.
  bool AwaitMainWindow(int milliseconds);
  // Looks once for the main window, shown or not, and takes it as the main window
  // when it exists (a start into the tray keeps it hidden); whether it does.
  bool FindMainWindow();
  DWORD ProcessId() const { return processId_; }

  // Asks the window to close and waits for the process; its exit code.
  DWORD CloseAndWait();
  // Asks the window to close and returns at once.
  void PostClose();
  // Ends the process where it stands, as a crash or the task manager would, and
  // waits until it is gone.
  void Kill();
  // Waits for the process to end by itself; its exit code, or STILL_ACTIVE.
  DWORD WaitForExit(int milliseconds);
  bool Running() const;

 private:
  HWND Switch(int which) const;
  fw::UniqueKernelObject process_;
  fw::UniqueKernelObject thread_;
  DWORD processId_ = 0;
  HWND main_ = nullptr;
};

std::wstring WindowText(HWND window);
// The first line of the second memo: the monitor the program shows the pointer on.
std::wstring CurrentMonitorLine(const Program& program);
// Whether a window is in the top-most band.
bool TopMost(HWND window);
// The top-level windows of a process, or only its visible ones.
std::vector<HWND> TopLevelWindows(DWORD processId, bool visibleOnly = false);
std::vector<std::wstring> Lines(const std::wstring& text);
std::vector<std::wstring> ListItems(HWND list);
int ListSelection(HWND list);

// Whether the window shows `text` at `at` (client coordinates) exactly as a label
// paints it: 9-point Segoe UI (or Wine's substitute) in the window-text colour on
// the window colour. The pixels are read from the screen and compared with the
// same text drawn here.
bool ShowsText(HWND window, POINT at, const std::wstring& text);

// The settings file's keys of the three options.
inline constexpr char kSound[] = "ToggleSwitchMakeSoundOnScreenChange_Checked";
inline constexpr char kLog[] = "ToggleSwitchLogMouseAction_Checked";
inline constexpr char kOnTop[] = "ToggleSwitchKeepApplicationOnTop_Checked";

using files::ReadFileBytes;
using files::WriteFileBytes;

// The first message box (a dialog of the system's class) that process `processId`
// shows within `milliseconds`, or null.
HWND WaitForMessageBox(DWORD processId, int milliseconds);
// The message of a message box: the texts of its labels, the icon's being empty.
std::wstring MessageBoxText(HWND box);
// Presses the box's OK button.
void DismissMessageBox(HWND box);

// The icons of the tray window Wine shows when the desktop has no tray.
std::vector<HWND> TrayIcons();
// A tray icon's picture as the screen shows it.
std::vector<std::uint32_t> IconPixels(HWND icon);
// Whether a picture holds the green of the digits' disc, which the application
// icon lacks.
bool HasDiscGreen(const std::vector<std::uint32_t>& pixels);
// Opens the menu of the program's tray icon with a single click and chooses its
// last item ("Quitter"); whether the menu opened.
bool ChooseLastTrayMenuItem();
// Opens the tray icon's menu and chooses the item at `place` counted from the bottom
// (1: the last, "Quitter"), separators not counted; whether the menu opened and closed.
bool ChooseTrayMenuItemFromBottom(int place);

// Runs a Unix shell command from inside Wine (which starts Unix programs given by
// their path on the drive of the Unix root); its exit code.
DWORD RunUnixShell(const std::string& command);

// Saves a picture of the whole virtual desktop under the build tree's
// screenshots folder; the shell's exit code.
DWORD SaveScreenshot(const std::string& fileName);

// Real input, as a user's mouse makes it.
using input::Click;
using input::MoveTo;
using input::PressKey;
void ClickAt(int x, int y);
// A move onto a monitor as a hand makes it: several events, not one. Under Wine a
// lone absolute move onto a far monitor of the desktop now and then reaches no
// hook; the program then shows that monitor at the next input, which the second
// move is.
void MoveOnto(int x, int y);
void Wheel(int delta);
void ClickWindow(HWND window);
// Whether the program logs a click: the log switch's state, read through what it
// does. The click lands on the note beside the switch, which takes neither the
// focus nor the switch's state.
bool LogsAClick(const Program& program);

}  // namespace dorvane::e2e
