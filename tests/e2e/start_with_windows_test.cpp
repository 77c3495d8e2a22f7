// "Démarrer avec Windows" of the real program on the test prefix's registry: the
// value it writes, the start that value's command makes, and Windows' own switch.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver.h"

namespace dorvane::e2e {
namespace {

// One test carries a single registry value through its life: the menu item writes it, its command
// starts the program, and it is then removed, replaced and finally left alone. The helpers work on
// values under HKEY_CURRENT_USER, and a written command is judged by the file it names, not by its
// exact text. The steps depend on their order: the command read from the first program starts a
// second process, which serves every later menu choice until it is told to quit. Another process
// carries out each choice, so expected changes are polled for.
constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kApproved[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// A value that is missing, is not a string or does not fit the buffer gives nullopt alike.
std::optional<std::wstring> ReadString(const wchar_t* subKey, const wchar_t* name) {
  wchar_t text[2048] = {};
  DWORD size = sizeof text - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, subKey, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(text);
}

// Returns void because ASSERT_EQ requires it; a failed assertion leaves only this helper, and the
// calling test runs on.
void Write(const wchar_t* subKey, const wchar_t* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

void WriteString(const wchar_t* subKey, const wchar_t* name, const std::wstring& text) {
  // The size is in bytes and includes the terminator: three characters give (3 + 1) * 2 = 8.
  Write(subKey, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void Delete(const wchar_t* subKey, const wchar_t* name) { RegDeleteKeyValueW(HKEY_CURRENT_USER, subKey, name); }

// Expands 8.3 short names so that two spellings of one path compare equal; a path that cannot be
// looked up comes back unchanged.
std::wstring LongPath(const std::wstring& path) {
  wchar_t longer[1024] = {};
  return GetLongPathNameW(path.c_str(), longer, 1024) != 0 ? std::wstring(longer) : path;
}

// Whether `command` is the quoted path of the program under test with /tray.
bool IsOurCommand(const std::optional<std::wstring>& command) {
  if (!command || command->size() < 2 || command->front() != L'"') return false;
  const std::size_t close = command->find(L'"', 1);
  // The rest is taken from the closing quote on, so nothing may follow the switch. For "C:\a.exe"
  // /tray the closing quote is at 9, and the 8 characters from 1 are the path.
  if (close == std::wstring::npos || command->substr(close) != L"\" /tray") return false;
  const std::wstring named = LongPath(command->substr(1, close - 1));
  const std::wstring ours = LongPath(ExecutableWindowsPath());
  return CompareStringOrdinal(named.c_str(), -1, ours.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// "Démarrer avec Windows", counted from the bottom of the tray menu: above "Quitter".
constexpr int kStartItem = 2;

bool HasVisibleWindow(DWORD processId) {
  struct Search {
    DWORD processId;
    bool found;
  } search{processId, false};
  // The lambda captures nothing, as a Windows callback must, so the search state travels through
  // the LPARAM.
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s.processId && IsWindowVisible(window)) s.found = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(StartWithWindows, TheItemWritesTheQuotedValueWhoseCommandStartsInTheTrayAndWindowsSwitchWins) {
  // A run that stopped at a failed ASSERT skips the cleanup at the end, so leftovers go first.
  Delete(kRun, L"Dorvane");
  Delete(kApproved, L"Dorvane");
  WriteString(kRun, L"Another program", L"\"C:\\Other\\other.exe\"");
  std::wstring command;
  {
    Program program(Settings::Fresh);
    ASSERT_TRUE(ChooseTrayMenuItemFromBottom(kStartItem)) << "no tray menu";
    EXPECT_TRUE(WaitFor(3000, [] { return IsOurCommand(ReadString(kRun, L"Dorvane")); }))
        << testing::PrintToString(ReadString(kRun, L"Dorvane").value_or(L"(none)"));
    command = ReadString(kRun, L"Dorvane").value_or(L"");
    EXPECT_EQ(program.CloseAndWait(), 0u);
  }

  // Started as Windows starts it at sign-in: by the value's command.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line, hence the mutable string; with no application
  // name, the quoted path selects the executable.
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
  const fw::UniqueKernelObject process(started.hProcess);
  const fw::UniqueKernelObject thread(started.hThread);
  ASSERT_TRUE(WaitFor(10000, [] { return TrayIcons().size() == 1; })) << "no tray icon";
  // The icon shows that the program is up; the pause gives a late window time to appear.
  Sleep(1000);
  EXPECT_FALSE(HasVisibleWindow(started.dwProcessId)) << "a window showed at a start in the tray";

  // Chosen again: its value goes, another program's stays.
  ASSERT_TRUE(ChooseTrayMenuItemFromBottom(kStartItem));
  EXPECT_TRUE(WaitFor(3000, [] { return !ReadString(kRun, L"Dorvane").has_value(); }));
  EXPECT_EQ(ReadString(kRun, L"Another program"), std::wstring(L"\"C:\\Other\\other.exe\""));

  // A value that names another place is replaced.
  WriteString(kRun, L"Dorvane", L"\"C:\\old place\\Dorvane.exe\" /tray");
  ASSERT_TRUE(ChooseTrayMenuItemFromBottom(kStartItem));
  EXPECT_TRUE(WaitFor(3000, [] { return IsOurCommand(ReadString(kRun, L"Dorvane")); }));

  // Turned off in Windows' Startup tab: choosing changes nothing.
  const BYTE off[12] = {0x03};
  Write(kApproved, L"Dorvane", REG_BINARY, off, sizeof off);
  const std::optional<std::wstring> before = ReadString(kRun, L"Dorvane");
  ASSERT_TRUE(ChooseTrayMenuItemFromBottom(kStartItem));
  // No change is expected, so there is nothing to poll for; the pause lets an unwanted write land
  // before the comparison.
  Sleep(500);
  EXPECT_EQ(ReadString(kRun, L"Dorvane"), before);
  BYTE approved[12] = {};
  DWORD size = sizeof approved;
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kApproved, L"Dorvane", RRF_RT_REG_BINARY, nullptr, approved, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(approved[0], 0x03) << "the program wrote Windows' switch";

  ASSERT_TRUE(ChooseLastTrayMenuItem());
  EXPECT_EQ(WaitForSingleObject(process.get(), 15000), WAIT_OBJECT_0);
  Delete(kRun, L"Dorvane");
  Delete(kRun, L"Another program");
  Delete(kApproved, L"Dorvane");
}

}  // namespace
}  // namespace dorvane::e2e
