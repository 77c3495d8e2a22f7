// "Démarrer avec Windows" in-process, on registry keys of the test's own that stand
// for HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE; the menu's choice is made by the test.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/start_with_windows.h"
#include "framework/menus.h"
#include "support.h"

namespace dorvane::test {
namespace {

// The tests arrange values under a key tree of this process, open the tray menu by sending the
// icon's callback message, and check what the item shows or what the Run value holds afterwards.
// The fixture redirects both registry roots for its whole life, so a lookup through either lands
// in that tree. OpenMenu replaces the menu tracker, reads the item from the built system menu and
// returns a choice without anyone clicking. Refusals come from replacing the change function or
// the executable path, and show up as texts in the program's reports. The last test replaces the
// command line instead and looks at the main window's visibility.
const std::wstring kPlain = L"D\u00e9marrer avec Windows";
const std::wstring kOffInWindows = kPlain + L" (d\u00e9sactiv\u00e9 dans Windows)";
const std::wstring kByPolicy = kPlain + L" (d\u00e9sactiv\u00e9 par une strat\u00e9gie)";

// The terminating null is counted, as registry strings are stored with it: an empty text gives 2
// bytes, not 0.
std::vector<BYTE> StringBytes(const std::wstring& text) {
  const auto* begin = reinterpret_cast<const BYTE*>(text.c_str());
  return std::vector<BYTE>(begin, begin + (text.size() + 1) * sizeof(wchar_t));
}

std::wstring SystemText(DWORD error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the function stores a pointer of its own, so the address of `text` is
  // passed and LocalFree must release it. A code without a message leaves the pointer null and the
  // result empty. Inserts are ignored because no arguments are supplied.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = text != nullptr ? text : L"";
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
  return message;
}

// The defaults also mean that the item was never found; a table case then fails on its caption, as
// no expected caption is empty.
struct ItemSeen {
  bool checked = false;
  bool enabled = false;
  std::wstring caption;
};

class StartWithWindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    base_ = L"Software\\Dorvane.Tests\\StartWithWindows-" + std::to_wstring(GetCurrentProcessId());
    user_ = Create(base_ + L"\\User");
    machine_ = Create(base_ + L"\\Machine");
    ASSERT_TRUE(user_ && machine_);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    own_ = path;
    name_ = app::RunValueName();
  }
  void TearDown() override {
    // Both handles are closed before the tree is deleted, because Windows keeps a deleted key
    // until its last handle is closed.
    user_.reset();
    machine_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
  }
  // A failed creation leaves the handle null, which SetUp's assertion turns into a failed test.
  static fw::UniqueRegistryKey Create(const std::wstring& path) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return fw::UniqueRegistryKey(key);
  }
  // Creates the subkey when it is missing. A failed assertion leaves this function only; the
  // calling test goes on.
  static void Set(HKEY root, const wchar_t* subKey, const std::wstring& name, DWORD type, const std::vector<BYTE>& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), ERROR_SUCCESS);
    const fw::UniqueRegistryKey owned(key);
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  }
  // A missing key or value is no error, so this can reset a state that was never set.
  static void Remove(HKEY root, const wchar_t* subKey, const std::wstring& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    const fw::UniqueRegistryKey owned(key);
    RegDeleteValueW(key, name.c_str());
  }
  void SetRun(const std::wstring& name, DWORD type, const std::vector<BYTE>& data) {
    Set(user_.get(), app::kRunKey, name, type, data);
  }
  // The Run value of `name`: its type and text; none when it is missing.
  std::optional<std::pair<DWORD, std::wstring>> Run(const std::wstring& name) const {
    HKEY key = nullptr;
    if (RegOpenKeyExW(user_.get(), app::kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    const fw::UniqueRegistryKey owned(key);
    wchar_t text[1024] = {};
    // One character is held back from the zeroed buffer, so the text ends in a null even if the
    // stored data has none: 2046 of 2048 bytes may be filled. A longer value makes the query fail
    // and reads as missing.
    DWORD size = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    return std::make_pair(type, std::wstring(text));
  }
  // Opens the tray menu; what the item shows, and chooses it when `choose`.
  ItemSeen OpenMenu(app::TFrmMain& form, bool choose = false) {
    ItemSeen seen;
    // The lambda writes to this call's locals, so the override must end with the call.
    const ScopedOverride<decltype(fw::TrackMenu)> track(
        fw::TrackMenu, [&](const fw::TPopupMenu& menu, HWND, int, int) {
          // Item i is looked up in the system menu as command i + 1, while the tracker answers
          // with the index itself: the first item is command 1 and is chosen by returning 0.
          // Returning -1 chooses nothing.
          const fw::UniqueMenu system = fw::BuildSystemMenu(menu);
          for (std::size_t i = 0; i < menu.Items().size(); ++i) {
            if (menu.Items()[i] != form.MenuItemStartWithWindows) continue;
            // As the system's menu shows it.
            const UINT state = GetMenuState(system.get(), static_cast<UINT>(i + 1), MF_BYCOMMAND);
            seen.checked = (state & MF_CHECKED) != 0;
            seen.enabled = (state & MF_GRAYED) == 0;
            wchar_t caption[128] = {};
            GetMenuStringW(system.get(), static_cast<UINT>(i + 1), caption, 128, MF_BYCOMMAND);
            seen.caption = caption;
            return choose ? static_cast<int>(i) : -1;
          }
          return -1;
        });
    // The event goes in the low word of lParam and the icon's number in the high word. Messages
    // still queued by the choice are pumped before the result is returned.
    SendMessageW(form.JvTrayIcon->Handle(), fw::kTrayIconCallbackMessage, 1, MAKELPARAM(WM_CONTEXTMENU, 1));
    PumpMessages(50);
    return seen;
  }
  std::wstring Quoted() const { return L"\"" + own_ + L"\" /tray"; }

  std::wstring base_;
  fw::UniqueRegistryKey user_;
  fw::UniqueRegistryKey machine_;
  std::wstring own_;
  std::wstring name_;
  // The lambdas ask for the handle at each call, because the keys are still empty when these
  // members are built and are opened later in SetUp. Being declared after the keys, the overrides
  // are destroyed before them.
  ScopedOverride<decltype(app::UserRegistryRoot)> userRoot_{app::UserRegistryRoot, [this] { return user_.get(); }};
  ScopedOverride<decltype(app::MachineRegistryRoot)> machineRoot_{app::MachineRegistryRoot,
                                                                  [this] { return machine_.get(); }};
};

// One running program serves all the cases, so a state read once at its start or kept from the
// previous opening would fail here.
TEST_F(StartWithWindowsTest, TheItemShowsTheRegistryAsItIsAtEachOpening) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  const std::wstring folder = own_.substr(0, own_.find_last_of(L'\\'));
  SetEnvironmentVariableW(L"DORVANE_TEST_FOLDER", folder.c_str());
  std::wstring upper = own_;
  CharUpperW(upper.data());
  const std::vector<BYTE> approvedOff{0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<BYTE> approvedOn{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<BYTE> one{1, 0, 0, 0};
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool checked, enabled;
    std::wstring caption;
  };
  // The type and bytes are captured by copy: the vectors passed in are temporaries, gone by the
  // time the case runs.
  const auto run = [&](DWORD type, const std::vector<BYTE>& data) { return [=, this] { SetRun(name_, type, data); }; };
  const Case cases[] = {
      {"no value", [] {}, false, true, kPlain},
      {"quoted, as the program writes it", run(REG_SZ, StringBytes(Quoted())), true, true, kPlain},
      {"unquoted, without blanks", run(REG_SZ, StringBytes(own_)), true, true, kPlain},
      {"in capitals, other arguments", run(REG_SZ, StringBytes(L"\"" + upper + L"\" -x")), true, true, kPlain},
      {"REG_EXPAND_SZ with a variable",
       run(REG_EXPAND_SZ, StringBytes(L"\"%DORVANE_TEST_FOLDER%\\" + own_.substr(folder.size() + 1) + L"\" /tray")),
       true, true, kPlain},
      {"a \\\\?\\ path", run(REG_SZ, StringBytes(L"\"\\\\?\\" + own_ + L"\"")), true, true, kPlain},
      {"another path", run(REG_SZ, StringBytes(L"\"C:\\elsewhere\\win_tests.exe\" /tray")), false, true, kPlain},
      {"another type", run(REG_BINARY, {1, 2, 3}), false, true, kPlain},
      {"empty", run(REG_SZ, StringBytes(L"")), false, true, kPlain},
      {"an unclosed quote", run(REG_SZ, StringBytes(L"\"" + own_ + L" /tray")), false, true, kPlain},
      {"turned off in Windows",
       [&] {
         // This Run value alone would show a checked item, so the unchecked, greyed result can
         // come only from the second value.
         SetRun(name_, REG_SZ, StringBytes(Quoted()));
         Set(user_.get(), app::kStartupApprovedKey, name_, REG_BINARY, approvedOff);
       },
       false, false, kOffInWindows},
      {"turned on in Windows",
       [&] {
         SetRun(name_, REG_SZ, StringBytes(Quoted()));
         Set(user_.get(), app::kStartupApprovedKey, name_, REG_BINARY, approvedOn);
       },
       true, true, kPlain},
      {"a policy of the user",
       [&] {
         SetRun(name_, REG_SZ, StringBytes(Quoted()));
         Set(user_.get(), app::kPolicyKey, L"DisableCurrentUserRun", REG_DWORD, one);
       },
       false, false, kByPolicy},
      {"a policy of the machine", [&] { Set(machine_.get(), app::kPolicyKey, L"DisableCurrentUserRun", REG_DWORD, one); },
       false, false, kByPolicy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Everything a case may have left is removed first. Without this the user's policy would still
    // be set in the machine's case, which would then pass without reading the machine's key.
    Remove(user_.get(), app::kRunKey, name_);
    Remove(user_.get(), app::kStartupApprovedKey, name_);
    Remove(user_.get(), app::kPolicyKey, L"DisableCurrentUserRun");
    Remove(machine_.get(), app::kPolicyKey, L"DisableCurrentUserRun");
    c.arrange();
    const ItemSeen seen = OpenMenu(form);
    EXPECT_EQ(seen.checked, c.checked);
    EXPECT_EQ(seen.enabled, c.enabled);
    EXPECT_EQ(seen.caption, c.caption);
  }
  // A short name, where the file system gives one.
  wchar_t shortName[MAX_PATH] = {};
  // Skipped when the call fails or gives the same path back, as it does where no short names
  // exist.
  if (GetShortPathNameW(own_.c_str(), shortName, MAX_PATH) != 0 && own_ != shortName) {
    // The last case of the table leaves the machine's policy set, which would keep the item
    // unchecked.
    Remove(machine_.get(), app::kPolicyKey, L"DisableCurrentUserRun");
    SetRun(name_, REG_SZ, StringBytes(shortName));
    EXPECT_TRUE(OpenMenu(form).checked) << "the short name " << testing::PrintToString(std::wstring(shortName));
  }
  EXPECT_TRUE(program.Reports().empty());
}

TEST_F(StartWithWindowsTest, ChoosingWritesTheQuotedValueAndAgainDeletesItAloneAndAnotherPathIsReplaced) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  // A neighbour in the same key, which must outlive the deletion below.
  SetRun(L"Another program", REG_SZ, StringBytes(L"\"C:\\Other\\other.exe\""));
  OpenMenu(form, true);
  EXPECT_EQ(Run(name_), std::make_pair(static_cast<DWORD>(REG_SZ), Quoted()));
  EXPECT_TRUE(OpenMenu(form).checked);

  // The item is checked now, so the same choice means removal.
  OpenMenu(form, true);
  EXPECT_EQ(Run(name_), std::nullopt);
  EXPECT_EQ(Run(L"Another program"), std::make_pair(static_cast<DWORD>(REG_SZ), std::wstring(L"\"C:\\Other\\other.exe\"")));

  // A copy that lives elsewhere now: the old place's value is not shown as ours and is replaced.
  SetRun(name_, REG_EXPAND_SZ, StringBytes(L"C:\\old place\\win_tests.exe"));
  EXPECT_FALSE(OpenMenu(form).checked);
  // One choice is enough: a foreign path counts as unchecked, so choosing writes instead of
  // deleting. The type changes too, from REG_EXPAND_SZ to REG_SZ.
  OpenMenu(form, true);
  EXPECT_EQ(Run(name_), std::make_pair(static_cast<DWORD>(REG_SZ), Quoted()));
  EXPECT_TRUE(program.Reports().empty());
}

TEST_F(StartWithWindowsTest, TurnedOffInWindowsChoosingChangesNothingAndTheProgramNeverWritesStartupApproved) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  SetRun(name_, REG_SZ, StringBytes(Quoted()));
  Set(user_.get(), app::kStartupApprovedKey, name_, REG_BINARY, {0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  int changes = 0;
  const ScopedOverride<decltype(app::ChangeRunValue)> counted(
      app::ChangeRunValue, [&](const std::wstring&, const std::optional<std::wstring>&) -> LONG {
        ++changes;
        return ERROR_SUCCESS;
      });
  // The item is greyed, so a menu never hands it over; the choice is made anyway,
  // as a stale menu could.
  form.MenuItemStartWithWindows->SetEnabled(true);
  form.MenuItemStartWithWindowsClick(form.MenuItemStartWithWindows);
  // The second attempt goes through the menu, where the tracker returns the item's index whether
  // it is greyed or not.
  OpenMenu(form, true);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(Run(name_), std::make_pair(static_cast<DWORD>(REG_SZ), Quoted()));
}

TEST_F(StartWithWindowsTest, ARefusedWriteOrDeleteShowsTheSystemsTextAndLeavesTheRegistryAsItWas) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  // Refuses both directions: with no value the choice is a write, and with the program's own
  // value, further down, it is a deletion.
  const ScopedOverride<decltype(app::ChangeRunValue)> refused(
      app::ChangeRunValue, [](const std::wstring&, const std::optional<std::wstring>&) -> LONG {
        return ERROR_ACCESS_DENIED;
      });
  OpenMenu(form, true);
  PumpMessages(200, [&] { return !program.Reports().empty(); });
  ASSERT_EQ(program.Reports().size(), 1u);
  EXPECT_EQ(program.Reports()[0], SystemText(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Run(name_), std::nullopt);

  // SetRun goes straight to the registry, so the refusal does not stop it.
  SetRun(name_, REG_SZ, StringBytes(Quoted()));
  OpenMenu(form, true);
  PumpMessages(200, [&] { return program.Reports().size() > 1; });
  ASSERT_EQ(program.Reports().size(), 2u);
  EXPECT_EQ(Run(name_), std::make_pair(static_cast<DWORD>(REG_SZ), Quoted()));
}

TEST_F(StartWithWindowsTest, AFolderPathTooLongForTheRunListIsSaidAndNothingIsWritten) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  // The path has 3 + 250 + 14 = 267 characters, and 275 with the quotes and the argument, beyond
  // the 260 that Windows documents for a Run command.
  const std::wstring deep = L"C:\\" + std::wstring(250, L'd') + L"\\win_tests.exe";
  const ScopedOverride<decltype(app::OwnExecutablePath)> path(app::OwnExecutablePath, [&] { return deep; });
  OpenMenu(form, true);
  PumpMessages(200, [&] { return !program.Reports().empty(); });
  ASSERT_EQ(program.Reports().size(), 1u);
  EXPECT_NE(program.Reports()[0].find(L"trop long"), std::wstring::npos);
  EXPECT_EQ(Run(name_), std::nullopt);
}

TEST(TrayArgument, StartsInTheTrayAsAMinimisedShortcutDoes) {
  struct Case {
    const wchar_t* commandLine;
    bool tray;
  };
  const Case cases[] = {
      {L"\"C:\\Program Files\\Dorvane\\Dorvane.exe\" /tray", true},
      {L"Dorvane.exe -TRAY", true},
      {L"Dorvane.exe /other", false},
      {L"Dorvane.exe", false},
  };
  // The zeroed flags ask for no particular window state, so the way the test run itself was
  // launched cannot decide the result.
  const ScopedOverride<decltype(fw::StartupInfo)> plain(fw::StartupInfo, [] {
    STARTUPINFOW info{};
    info.cb = sizeof info;
    return info;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.commandLine)));
    // Set before the program is built and restored after it is destroyed, so the program sees this
    // line throughout.
    const ScopedOverride<decltype(fw::CommandLine)> line(fw::CommandLine, [&] { return std::wstring(c.commandLine); });
    ProgramFixture program;
    EXPECT_EQ(fw::Application->StartsMinimized(), c.tray);
    // Called in every case: a start in the tray must keep the window hidden in spite of it.
    fw::Application->ShowMainForm();
    PumpMessages(50);
    EXPECT_EQ(IsWindowVisible(program.Form().Handle()) != FALSE, !c.tray);
  }
}

}  // namespace
}  // namespace dorvane::test
