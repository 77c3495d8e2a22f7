/*
 * Starts the program under test as a process of its own and watches and drives it from outside,
 * through window handles, messages, screen pixels and real input. A Program launches the
 * executable and keeps the handle of the main window, which is recognised by its caption; the
 * look-ups of child windows and the request to close work on that handle, so it has to be found
 * first. Child windows are enumerated anew at each call and told apart by class, size and place.
 * Nearly everything that takes time in the other process is awaited by polling through WaitFor,
 * and the free functions below build on the same pieces to read texts, lists, message boxes and
 * the tray.
 */
#include "driver.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "unix_shell.h"

namespace dorvane::e2e {
namespace {

constexpr wchar_t kCaption[] = L"Ostrel Informatique";

}  // namespace

std::wstring ExecutableWindowsPath() { return WindowsPathFrom("DORVANE_EXE"); }

// Turns /opt/x/Dorvane.exe into Z:\opt\x\Dorvane.exe; a path that does not begin with a slash gets
// no drive, but its slashes are turned too. Each byte is widened by itself, so the path must be
// plain ASCII.
std::wstring WindowsPathFrom(const char* variable) {
  const char* path = std::getenv(variable);
  if (path == nullptr || *path == '\0') throw std::runtime_error(std::string(variable) + " is not set");
  // Under Wine a Unix path is reached through the drive of the Unix root.
  std::wstring windows = *path == '/' ? L"Z:" : L"";
  for (const char* p = path; *p != '\0'; ++p) windows += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
  return windows;
}

namespace {

bool HasClass(HWND window, const wchar_t* name) {
  wchar_t found[64] = {};
  GetClassNameW(window, found, 64);
  return _wcsicmp(found, name) == 0;
}

// A top-level window of the process that `matches` (and shows, unless `hiddenToo`), or null.
HWND FindProcessWindow(DWORD processId, bool hiddenToo, const std::function<bool(HWND)>& matches) {
  // `matches` may be held by reference because EnumWindows makes all its calls before it returns.
  struct Search {
    DWORD processId;
    bool hiddenToo;
    const std::function<bool(HWND)>& matches;
    HWND found;
  } search{processId, hiddenToo, matches, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        // The order matters: `matches` may send the window a message, so it is asked last, and
        // only about windows of this process. TRUE goes on to the next window; FALSE below stops
        // at the first match.
        if (pid != s->processId || (!s->hiddenToo && !IsWindowVisible(window)) || !s->matches(window)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Polls for a visible top-level window of the process that `matches`; null when
// none showed within `milliseconds`.
HWND WaitForProcessWindow(DWORD processId, int milliseconds, const std::function<bool(HWND)>& matches) {
  HWND found = nullptr;
  // The condition stores what it finds, so after a timeout `found` holds the null of the last
  // look.
  WaitFor(milliseconds, [&] { return (found = FindProcessWindow(processId, false, matches)) != nullptr; });
  return found;
}

// WindowText sends messages and can wait seconds for a busy window, so a poll with this test may
// run past its limit.
bool IsMainWindow(HWND window) { return WindowText(window) == kCaption; }

// The same without a message to the window: its thread may not be reading them yet.
bool HasMainCaption(HWND window) {
  wchar_t text[64] = {};
  GetWindowTextW(window, text, 64);
  return std::wstring(text) == kCaption;
}

}  // namespace

std::vector<HWND> TopLevelWindows(DWORD processId, bool visibleOnly) {
  struct Found {
    DWORD processId;
    bool visibleOnly;
    std::vector<HWND> windows;
  } found{processId, visibleOnly, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* f = reinterpret_cast<Found*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == f->processId && (!f->visibleOnly || IsWindowVisible(window))) f->windows.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

// The condition is tested before the clock, so a limit of 0 still tests once. The time a test
// itself takes is not cut short. The thread only sleeps in between and dispatches no messages: a
// condition that depends on this thread's own message loop would not come true here.
bool WaitFor(int milliseconds, const std::function<bool()>& done) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  for (;;) {
    if (done()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(20);
  }
}

Program::Program(Settings settings, const std::wstring& executable, Await await, std::optional<WORD> showCommand) {
  if (settings == Settings::Fresh) {
    // For a bare name find_last_of gives npos, and npos + 1 is 0, so the whole name is kept.
    const std::wstring file = SettingsFilePath(executable.substr(executable.find_last_of(L"\\/") + 1));
    // DeleteFileW refuses a read-only file, so the attributes are reset first. When there is no
    // file, both calls fail without effect.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(file.c_str());
  }
  // The quotes keep a path with spaces together as the program's name. CreateProcessW may write
  // into the command line, hence a string of its own instead of a constant.
  std::wstring command = L"\"" + executable + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (showCommand) {
    // Without this flag the system ignores wShowWindow.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = *showCommand;
  }
  PROCESS_INFORMATION started{};
  const auto start = [&] {
    return CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started) != FALSE;
  };
  // Wine's CreateProcess fails when the new process dies before its own code
  // runs, as one once did on a loaded machine; a second failure is no accident.
  if (!start()) {
    const DWORD first = GetLastError();
    std::fprintf(stderr, "CreateProcess failed (error %lu); starting once more\n", first);
    Sleep(500);
    if (!start()) {
      throw std::runtime_error("cannot start Dorvane.exe: errors " + std::to_string(first) + " and " +
                               std::to_string(GetLastError()));
    }
  }
  // The handles go to their owners before the wait, so that they are closed even when the
  // constructor throws.
  process_.reset(started.hProcess);
  thread_.reset(started.hThread);
  processId_ = started.dwProcessId;
  if (await == Await::MainWindow && !AwaitMainWindow(30000)) {
    // The destructor does not run for a constructor that throws (the handles'
    // owners do): the process is ended here.
    TerminateProcess(process_.get(), 99);
    WaitForSingleObject(process_.get(), 5000);
    throw std::runtime_error("Dorvane.exe showed no main window");
  }
}

bool Program::AwaitMainWindow(int milliseconds) {
  // A timeout overwrites main_ with null, whereas FindMainWindow keeps the handle it had.
  main_ = WaitForProcessWindow(processId_, milliseconds, IsMainWindow);
  return main_ != nullptr;
}

// Looks once, without waiting, and accepts a hidden window. When nothing is found now, an earlier
// handle stays and the answer is still true.
bool Program::FindMainWindow() {
  if (HWND found = FindProcessWindow(processId_, true, HasMainCaption)) main_ = found;
  return main_ != nullptr;
}

Program::~Program() {
  if (Running()) {
    TerminateProcess(process_.get(), 99);
    // TerminateProcess returns before the process is gone; the wait lets it end first, so that the
    // next start does not overlap with it.
    WaitForSingleObject(process_.get(), 5000);
  }
}

// A process handle is signalled once the process has ended, so a wait of 0 that times out means it
// still runs.
bool Program::Running() const { return WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

DWORD Program::CloseAndWait() {
  PostClose();
  return WaitForExit(15000);
}

// Posted, not sent: the caller does not hang when closing brings up a message box.
void Program::PostClose() { PostMessageW(main_, WM_CLOSE, 0, 0); }

void Program::Kill() {
  TerminateProcess(process_.get(), 99);
  WaitForSingleObject(process_.get(), 10000);
}

// STILL_ACTIVE stands for a timeout here, so a test that compares with 0 fails then as well.
DWORD Program::WaitForExit(int milliseconds) {
  if (WaitForSingleObject(process_.get(), static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = 0;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

std::vector<ChildWindow> Program::Children() const {
  struct Collect {
    HWND main;
    std::vector<ChildWindow> children;
  } collect{main_, {}};
  // The enumeration also descends into children of children, so each rectangle is converted to the
  // main window's client coordinates to be comparable.
  EnumChildWindows(
      main_,
      [](HWND window, LPARAM data) -> BOOL {
        auto* c = reinterpret_cast<Collect*>(data);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        RECT r{};
        GetWindowRect(window, &r);
        // A RECT is passed as its two corner points, hence the count of 2.
        MapWindowPoints(nullptr, c->main, reinterpret_cast<POINT*>(&r), 2);
        c->children.push_back({window, name, r});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&collect));
  // Reading order: from top to bottom, then from left to right. Windows with the same corner keep
  // their enumeration order.
  std::stable_sort(collect.children.begin(), collect.children.end(), [](const ChildWindow& a, const ChildWindow& b) {
    return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
  });
  return collect.children;
}

HWND Program::Child(const wchar_t* className, int index) const {
  int seen = 0;
  for (const ChildWindow& child : Children()) {
    // `seen` advances only for windows of the class, since && skips the rest otherwise. Index 1 is
    // thus the second such window in reading order.
    if (_wcsicmp(child.className.c_str(), className) == 0 && seen++ == index) return child.window;
  }
  return nullptr;
}

// The three switches share the options strip at the bottom: sound above logging
// on the left, keep-on-top on the right. Found by place, as a user finds them.
HWND Program::Switch(int which) const {
  std::vector<ChildWindow> switches;
  for (const ChildWindow& child : Children()) {
    if (child.className == L"DorvaneControl" && child.rect.bottom - child.rect.top == 25) switches.push_back(child);
  }
  // With any other count the places would no longer tell which switch is which, so none is
  // returned. `which` must be 0 to 2.
  if (switches.size() != 3) return nullptr;
  std::sort(switches.begin(), switches.end(), [](const ChildWindow& a, const ChildWindow& b) {
    return a.rect.left != b.rect.left ? a.rect.left < b.rect.left : a.rect.top < b.rect.top;
  });
  return switches[static_cast<std::size_t>(which)].window;  // sound, logging, keep-on-top
}

// Shares its class with the switches; the height of 41 pixels, against their 25, tells it apart.
HWND Program::PositionPanel() const {
  for (const ChildWindow& child : Children()) {
    if (child.className == L"DorvaneControl" && child.rect.bottom - child.rect.top == 41) return child.window;
  }
  return nullptr;
}

// Draws the text off screen in the expected font and colours, then compares it pixel by pixel with
// the screen at `at`, a point in client coordinates. One differing pixel means false, so the
// window must not be covered there.
bool ShowsText(HWND window, POINT at, const std::wstring& text) {
  LOGFONTW lf{};
  // A negative height sets the character height, here 12 pixels, without the internal leading.
  lf.lfHeight = -12;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(lf.lfFaceName, L"Segoe UI", LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&lf);
  HDC screen = GetDC(nullptr);
  HDC drawn = CreateCompatibleDC(screen);
  HGDIOBJ oldFont = SelectObject(drawn, font);
  RECT extent{0, 0, 0, 0};
  DrawTextW(drawn, text.c_str(), static_cast<int>(text.size()), &extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  const int width = extent.right + 4;  // and a little beyond, where nothing may be drawn
  const int height = extent.bottom;
  // Made from the screen's context: a fresh memory context holds a monochrome bitmap, and one
  // compatible with it would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ oldBitmap = SelectObject(drawn, bitmap);
  HBRUSH background = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  RECT all{0, 0, width, height};
  FillRect(drawn, &all, background);
  SetBkMode(drawn, TRANSPARENT);
  SetTextColor(drawn, GetSysColor(COLOR_WINDOWTEXT));
  DrawTextW(drawn, text.c_str(), static_cast<int>(text.size()), &all, DT_SINGLELINE | DT_NOPREFIX);
  const std::vector<std::uint32_t> expected = input::DcPixels(drawn, all);
  // GDI does not delete an object properly while it is selected, so the old ones go back in first.
  SelectObject(drawn, oldBitmap);
  SelectObject(drawn, oldFont);
  DeleteObject(bitmap);
  DeleteObject(background);
  DeleteDC(drawn);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);

  POINT origin = at;
  ClientToScreen(window, &origin);
  return input::ScreenPixels(RECT{origin.x, origin.y, origin.x + width, origin.y + height}) == expected;
}

std::wstring WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return L"";
  // One place more than the length, for the terminator: 5 characters need 6. The resize below
  // drops it again, and after a timeout `copied` is still 0 and the text empty.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                      &copied);
  text.resize(copied);
  return text;
}

std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(L"\r\n", start);
    // On the last line `end` is npos, and substr then takes all that remains. "a\r\n" gives "a"
    // and an empty line.
    lines.push_back(text.substr(start, end - start));
    if (end == std::wstring::npos) return lines;
    start = end + 2;
  }
}

std::vector<std::wstring> ListItems(HWND list) {
  std::vector<std::wstring> items;
  const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const auto length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // LB_GETTEXTLEN gives LB_ERR, which is -1, for an item that has gone since the count; the
    // length is then taken as 0 and the item read as empty.
    std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
    const auto got = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    items.push_back(text);
  }
  return items;
}

// LB_ERR, -1, when nothing is selected.
int ListSelection(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)); }

HWND WaitForMessageBox(DWORD processId, int milliseconds) {
  // #32770 is the system's class for dialogs, so any visible dialog of the process is accepted.
  return WaitForProcessWindow(processId, milliseconds, [](HWND window) { return HasClass(window, L"#32770"); });
}

std::wstring MessageBoxText(HWND box) {
  std::wstring text;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM data) -> BOOL {
        if (HasClass(child, L"Static")) *reinterpret_cast<std::wstring*>(data) += WindowText(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

void DismissMessageBox(HWND box) {
  // The message the OK button would send. It is only posted, so the box may still be there on
  // return.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

std::vector<HWND> TrayIcons() {
  std::vector<HWND> icons;
  HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
  if (tray == nullptr) return icons;
  EnumChildWindows(
      tray,
      [](HWND child, LPARAM data) -> BOOL {
        if (HasClass(child, L"__winex11_tray_icon") && IsWindowVisible(child)) {
          reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&icons));
  return icons;
}

std::vector<std::uint32_t> IconPixels(HWND icon) {
  RECT r{};
  GetWindowRect(icon, &r);
  return input::ScreenPixels(r);
}

bool HasDiscGreen(const std::vector<std::uint32_t>& pixels) {
  for (const std::uint32_t p : pixels) {
    if (p == 0x56B48Cu) return true;  // red 86, green 180, blue 140, as the DIB holds it
  }
  return false;
}

bool ChooseTrayMenuItemFromBottom(int place) {
  // Exactly one icon is required, so that the click below cannot land on another one.
  if (!WaitFor(10000, [] { return TrayIcons().size() == 1; })) return false;
  ClickWindow(TrayIcons()[0]);
  const auto menuOpen = [] {
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu);
  };
  if (!WaitFor(5000, menuOpen)) return false;
  // From no selection, up wraps round to the last item; separators are passed over.
  for (int i = 0; i < place; ++i) PressKey(VK_UP);
  PressKey(VK_RETURN);
  // True means that the menu has closed; what the chosen item does may still be under way.
  return WaitFor(5000, [&] { return !menuOpen(); });
}

bool ChooseLastTrayMenuItem() { return ChooseTrayMenuItemFromBottom(1); }

DWORD RunUnixShell(const std::string& command) {
  if (const std::optional<DWORD> code = files::RunUnixShell(command)) return *code;
  throw std::runtime_error("cannot start " + command);
}

DWORD SaveScreenshot(const std::string& fileName) {
  return RunUnixShell("mkdir -p \"$DORVANE_SCREENSHOTS\" && \"$DORVANE_VIRTUAL_DESKTOP\" screenshot \"$DISPLAY\" \"$DORVANE_SCREENSHOTS/" +
                      fileName + "\"");
}

void ClickAt(int x, int y) {
  MoveTo(x, y);
  Click(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

// The pointer ends 10 pixels right of and below the given point, so both points should lie on the
// target.
void MoveOnto(int x, int y) {
  MoveTo(x, y);
  MoveTo(x + 10, y + 10);
}

void Wheel(int delta) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // The cast keeps the bits of a negative delta, which turns the wheel towards the user. One notch
  // is 120.
  input.mi.mouseData = static_cast<DWORD>(delta);
  input.mi.dwFlags = MOUSEEVENTF_WHEEL;
  SendInput(1, &input, sizeof input);
}

void ClickWindow(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

std::wstring CurrentMonitorLine(const Program& program) {
  const std::vector<std::wstring> lines = Lines(WindowText(program.Memo2()));
  return lines.empty() ? L"" : lines[0];
}

bool TopMost(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

bool LogsAClick(const Program& program) {
  HWND log = program.LogList();
  RECT toggle{};
  GetWindowRect(program.LogSwitch(), &toggle);
  const std::size_t before = ListItems(log).size();
  // 40 pixels to the right of the switch, so that the click does not toggle it.
  ClickAt(toggle.right + 40, (toggle.top + toggle.bottom) / 2);
  // One click has to add at least two entries. A false answer takes the full 1.5 seconds.
  return WaitFor(1500, [&] { return ListItems(log).size() >= before + 2; });
}

}  // namespace dorvane::e2e
