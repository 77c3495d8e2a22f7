// The program as a user without sight or without a mouse meets it, from another
// process: the keyboard alone through the real message loop, and a screen reader's
// view through the accessible objects and WinEvents.

#include <gtest/gtest.h>
#include <oleacc.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "driver.h"
#include "framework/com_apartment.h"

namespace dorvane::e2e {
namespace {

// The command that the shell runs to open a secure web address, replaced for one
// test by one that writes the address into a file; Wine's own comes back at the end.
class WebAddressOpener {
 public:
  // `unixFile`: where the command writes the address, as a Unix path.
  explicit WebAddressOpener(const std::string& unixFile) {
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, L"https\\shell\\open\\command", 0, nullptr, 0,
                        KEY_READ | KEY_WRITE, nullptr, &key_, nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    wchar_t previous[1024]{};
    DWORD size = sizeof previous - sizeof(wchar_t);
    saved_ = RegQueryValueExW(key_, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(previous),
                              &size) == ERROR_SUCCESS;
    if (saved_) previous_ = previous;
    // Wine starts a Unix program given by its path on the drive of the Unix root.
    const std::wstring command =
        L"Z:\\bin\\sh -c \"echo %1 > " + std::wstring(unixFile.begin(), unixFile.end()) + L"\"";
    Set(command);
  }
  ~WebAddressOpener() {
    if (key_ == nullptr) return;
    if (saved_) {
      Set(previous_);
    } else {
      RegDeleteValueW(key_, nullptr);
    }
    RegCloseKey(key_);
  }
  WebAddressOpener(const WebAddressOpener&) = delete;
  WebAddressOpener& operator=(const WebAddressOpener&) = delete;
  bool Ready() const { return key_ != nullptr; }

 private:
  void Set(const std::wstring& value) {
    RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  HKEY key_ = nullptr;
  bool saved_ = false;
  std::wstring previous_;
};

// IAccessible's id, spelled out: MinGW's import library offers IID_IAccessible as
// an imported symbol that the header does not declare as one.
constexpr GUID kIidAccessible{
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

VARIANT Id(long child) {
  VARIANT id{};
  id.vt = VT_I4;
  id.lVal = child;
  return id;
}

// What a screen reader reads of a window's client object.
class ClientObject {
 public:
  explicit ClientObject(HWND window) {
    void* object = nullptr;
    if (SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                             kIidAccessible, &object))) {
      object_ = static_cast<IAccessible*>(object);
    }
  }
  ~ClientObject() {
    if (object_ != nullptr) object_->Release();
  }
  ClientObject(const ClientObject&) = delete;
  ClientObject& operator=(const ClientObject&) = delete;

  explicit operator bool() const { return object_ != nullptr; }
  std::wstring Name(long child = CHILDID_SELF) const {
    BSTR text = nullptr;
    if (FAILED(object_->get_accName(Id(child), &text)) || text == nullptr) return L"";
    std::wstring name(text, SysStringLen(text));
    SysFreeString(text);
    return name;
  }
  long Role(long child = CHILDID_SELF) const { return Number(&IAccessible::get_accRole, child); }
  long State(long child = CHILDID_SELF) const { return Number(&IAccessible::get_accState, child); }
  HRESULT DoDefaultAction(long child = CHILDID_SELF) const {
    return object_->accDoDefaultAction(Id(child));
  }

 private:
  long Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), long child) const {
    VARIANT value{};
    if (FAILED((object_->*get)(Id(child), &value)) || value.vt != VT_I4) return -1;
    return value.lVal;
  }
  IAccessible* object_ = nullptr;
};

HWND FocusOf(HWND main) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// Tab goes round the memos, the options and the log, and Space switches an option:
// what a user without a mouse does, through the real message loop. The link is no
// stop for Tab; a screen reader opens it through its default action.
TEST(Accessibility, KeyboardAloneReachesEveryOptionAndAScreenReaderOpensTheLink) {
  const std::string linkFile =
      "/tmp/dorvane-e2e-link-" + std::to_string(GetCurrentProcessId()) + ".txt";
  const std::wstring linkFileHere = L"Z:" + std::wstring(linkFile.begin(), linkFile.end());
  DeleteFileW(linkFileHere.c_str());
  WebAddressOpener opener(linkFile);
  ASSERT_TRUE(opener.Ready());
  const fw::ComApartment com(COINIT_APARTMENTTHREADED);  // the client's side of the marshalling

  Program program;
  HWND main = program.MainWindow();
  // A click on the note beside the logging switch activates the window and does
  // nothing else.
  RECT logSwitch{};
  GetWindowRect(program.LogSwitch(), &logSwitch);
  ClickAt(logSwitch.right + 40, (logSwitch.top + logSwitch.bottom) / 2);
  ASSERT_TRUE(WaitFor(3000, [&] { return GetForegroundWindow() == main; }));

  const std::vector<HWND> order = {program.MemoDetectedScreen(), program.Memo2(),
                                   program.SoundSwitch(),        program.KeepOnTopSwitch(),
                                   program.LogSwitch(),          program.LogList()};
  for (HWND window : order) ASSERT_NE(window, nullptr);
  const auto tabTo = [&](HWND expected) {
    PressKey(VK_TAB);
    return WaitFor(2000, [&] { return FocusOf(main) == expected; });
  };
  for (HWND window : order)
    EXPECT_TRUE(tabTo(window)) << "focus on " << FocusOf(main) << ", expected " << window;
  ASSERT_TRUE(tabTo(order.front())) << "and round again";
  // The link's panel is no tab stop, and the link is no focusable element.
  HWND positionPanel = program.PositionPanel();
  ASSERT_NE(positionPanel, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(positionPanel, GWL_STYLE) & WS_TABSTOP, 0);
  const ClientObject position(positionPanel);
  ASSERT_TRUE(position);
  constexpr long kLink = 2;
  EXPECT_EQ(position.Role(kLink), ROLE_SYSTEM_LINK);
  EXPECT_EQ(position.State(kLink), STATE_SYSTEM_LINKED);

  // The options: sound off, keep on top and log on.
  const auto topMost = [&] { return (GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  ASSERT_TRUE(tabTo(program.Memo2()));
  ASSERT_TRUE(tabTo(program.SoundSwitch()));
  PressKey(VK_SPACE);
  ASSERT_TRUE(tabTo(program.KeepOnTopSwitch()));
  EXPECT_FALSE(topMost());
  PressKey(VK_SPACE);
  EXPECT_TRUE(WaitFor(3000, topMost));
  ASSERT_TRUE(tabTo(program.LogSwitch()));
  EXPECT_FALSE(LogsAClick(program));
  PressKey(VK_SPACE);
  EXPECT_TRUE(LogsAClick(program));

  // The link: the screen reader's default action opens the maker's address.
  EXPECT_EQ(position.DoDefaultAction(kLink), S_OK);
  EXPECT_TRUE(WaitFor(10000, [&] {
    return ReadFileBytes(linkFileHere).value_or("").find("https://") == 0;
  })) << ReadFileBytes(linkFileHere).value_or("(no file)");

  EXPECT_EQ(program.CloseAndWait(), 0u);
  const std::string settings = ReadFileBytes(SettingsFilePath()).value_or("");
  EXPECT_NE(settings.find("ToggleSwitchMakeSoundOnScreenChange_Checked=FALSE"), std::string::npos)
      << settings;
  EXPECT_NE(settings.find("ToggleSwitchLogMouseAction_Checked=TRUE"), std::string::npos)
      << settings;
  EXPECT_NE(settings.find("ToggleSwitchKeepApplicationOnTop_Checked=TRUE"), std::string::npos)
      << settings;
  DeleteFileW(linkFileHere.c_str());
}

// The state changes of one process, as a screen reader's hook hears them: through
// this thread's message loop.
std::vector<HWND>* stateChanges = nullptr;

void CALLBACK RecordStateChange(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                                DWORD) {
  if (stateChanges != nullptr && object == OBJID_CLIENT && child == CHILDID_SELF)
    stateChanges->push_back(window);
}

bool PumpUntil(int milliseconds, const std::function<bool()>& done) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  for (;;) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (done()) return true;
    if (GetTickCount64() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

TEST(Accessibility, ScreenReaderInAnotherProcessReadsTheWindowAndHearsAnOptionChange) {
  const fw::ComApartment com(COINIT_APARTMENTTHREADED);  // the client's side of the marshalling
  Program program;
  struct Option {
    HWND window;
    const wchar_t* name;
    bool on;
  };
  const Option options[] = {
      {program.SoundSwitch(), L"Jouer un son au changement d'\u00E9cran", true},
      {program.KeepOnTopSwitch(), L"Garder l'application au dessus", false},
      {program.LogSwitch(), L"\"Loguer\" les actions de la souris", false},
  };
  for (const Option& option : options) {
    const ClientObject object(option.window);
    ASSERT_TRUE(object);
    EXPECT_EQ(object.Role(), ROLE_SYSTEM_CHECKBUTTON);
    EXPECT_EQ(object.Name(), option.name);
    EXPECT_EQ(object.State(), STATE_SYSTEM_FOCUSABLE | (option.on ? STATE_SYSTEM_CHECKED : 0));
  }
  const std::pair<HWND, const wchar_t*> named[] = {
      {program.MemoDetectedScreen(), L"Ecrans d\u00E9tect\u00E9s"},
      {program.Memo2(), L"Informations \u00E9crans"},
      {program.LogList(), L"Log action"},
  };
  for (const auto& [window, name] : named) EXPECT_EQ(ClientObject(window).Name(), name);
  const ClientObject position(program.PositionPanel());
  ASSERT_TRUE(position);
  EXPECT_EQ(position.Role(1), ROLE_SYSTEM_STATICTEXT);
  EXPECT_EQ(position.Role(2), ROLE_SYSTEM_LINK);
  EXPECT_EQ(position.Name(2), L"www.ostrel-informatique.example");

  // The screen reader switches keep-on-top through the default action and hears
  // the change.
  std::vector<HWND> changes;
  stateChanges = &changes;
  HWINEVENTHOOK hook =
      SetWinEventHook(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_STATECHANGE, nullptr,
                      &RecordStateChange, program.ProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  HWND keepOnTop = program.KeepOnTopSwitch();
  const ClientObject object(keepOnTop);
  EXPECT_EQ(object.DoDefaultAction(), S_OK);
  EXPECT_TRUE(PumpUntil(
      5000, [&] { return std::find(changes.begin(), changes.end(), keepOnTop) != changes.end(); }));
  // The change is announced before the option acts on it.
  EXPECT_TRUE(WaitFor(3000, [&] {
    return (GetWindowLongPtrW(program.MainWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  }));
  EXPECT_EQ(object.State(), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_CHECKED);
  UnhookWinEvent(hook);
  stateChanges = nullptr;
  EXPECT_EQ(program.CloseAndWait(), 0u);
}

}  // namespace
}  // namespace dorvane::e2e
