/*
 * Works out what the tray item for starting with Windows shows, and carries out its choice.
 * ReadStartRegistryState gathers the Run value, the StartupApproved value and the policy into one
 * state, from which core derives the item and its action; ChooseStartWithWindows acts on a fresh
 * reading. A failed read counts as an absent value, while a failed write becomes an exception
 * through Check. The registry roots, the writer of the Run value and the executable's path are
 * replaceable functions, so the steps here go through them.
 */
#include "app/start_with_windows.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "framework/component.h"
#include "framework/handles.h"
#include "framework/system.h"

namespace dorvane::app {
namespace {

fw::UniqueRegistryKey OpenKey(HKEY root, const wchar_t* subKey, REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, access, &key) != ERROR_SUCCESS) return fw::UniqueRegistryKey();
  return fw::UniqueRegistryKey(key);
}

// Asks for the size first, then for the data. A value that grows between the two calls makes the
// second one fail and counts as absent; one that shrinks is cut to the size the second call
// reports.
std::optional<core::RegistryValue> ReadValue(HKEY root, const wchar_t* subKey, const std::wstring& name) {
  const fw::UniqueRegistryKey key = OpenKey(root, subKey, KEY_QUERY_VALUE);
  if (!key) return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  core::RegistryValue value{type, std::vector<std::uint8_t>(size)};
  // An empty value needs no second read and still counts as existing, with no bytes.
  if (size > 0 &&
      RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, value.bytes.data(), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.bytes.resize(size);
  return value;
}

// The text of a string value, without the terminating nulls; expanded when it is
// REG_EXPAND_SZ. None for another type.
std::optional<std::wstring> CommandOf(const core::RegistryValue& value) {
  if (value.type != core::kRegSz && value.type != core::kRegExpandSz) return std::nullopt;
  // Registry data need not hold a whole number of characters: 7 bytes give 3 characters, and the
  // odd byte is dropped.
  std::wstring text(value.bytes.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(text.data(), value.bytes.data(), text.size() * sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  if (value.type == core::kRegExpandSz) {
    const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (needed == 0) return std::nullopt;
    // The count includes the terminating null, which the loop below takes off again.
    std::wstring expanded(needed, L'\0');
    expanded.resize(ExpandEnvironmentStringsW(text.c_str(), expanded.data(), needed));
    while (!expanded.empty() && expanded.back() == L'\0') expanded.pop_back();
    text = expanded;
  }
  return text;
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(fw::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A path made full and long, without the "\\?\" forms: two names of one file
// compare equal once both are put so.
std::wstring Normalised(const std::wstring& path) {
  const std::wstring plain = fw::Widen(core::WithoutLongPathPrefix(fw::Narrow(path)));
  std::wstring full(32768, L'\0');
  DWORD length = GetFullPathNameW(plain.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  // On success the length excludes the null; zero means failure, and a length at or above the
  // buffer's size means that the path did not fit. Either way the last form reached is returned,
  // so the caller still has something to compare.
  if (length == 0 || length >= full.size()) return plain;
  full.resize(length);
  std::wstring longer(32768, L'\0');
  length = GetLongPathNameW(full.c_str(), longer.data(), static_cast<DWORD>(longer.size()));
  if (length == 0 || length >= longer.size()) return full;  // gone, or not to be read: as written
  longer.resize(length);
  return fw::Widen(core::WithoutLongPathPrefix(fw::Narrow(longer)));
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

void Check(LONG result) {
  if (result != ERROR_SUCCESS) fw::ThrowSystemError(static_cast<DWORD>(result));
}

}  // namespace

std::function<HKEY()> UserRegistryRoot = [] { return HKEY_CURRENT_USER; };
std::function<HKEY()> MachineRegistryRoot = [] { return HKEY_LOCAL_MACHINE; };

std::function<LONG(const std::wstring&, const std::optional<std::wstring>&)> ChangeRunValue =
    [](const std::wstring& name, const std::optional<std::wstring>& command) -> LONG {
  HKEY opened = nullptr;
  // Writing creates a missing key, whereas deleting only opens it, so that removing an absent
  // value leaves no empty key behind.
  const LONG open =
      command ? RegCreateKeyExW(UserRegistryRoot(), kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr)
              : RegOpenKeyExW(UserRegistryRoot(), kRunKey, 0, KEY_SET_VALUE, &opened);
  if (open == ERROR_FILE_NOT_FOUND && !command) return ERROR_SUCCESS;  // no key, no value to delete
  if (open != ERROR_SUCCESS) return open;
  const fw::UniqueRegistryKey key(opened);
  if (!command) {
    const LONG deleted = RegDeleteValueW(key.get(), name.c_str());
    // A value that is already gone counts as deleted, so deleting twice succeeds.
    return deleted == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : deleted;
  }
  // The size is in bytes and includes the terminating null: a command of 10 characters is stored
  // as 22 bytes.
  return RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command->c_str()),
                        static_cast<DWORD>((command->size() + 1) * sizeof(wchar_t)));
};

std::function<std::wstring()> OwnExecutablePath = [] {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
};

// Cuts only an ".exe" ending, in either case: "C:\Apps\Tool.EXE" gives "Tool", while "tool.v2"
// stays whole. A bare name works too, since npos + 1 is 0.
std::wstring RunValueName() {
  const std::wstring path = OwnExecutablePath();
  std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
  const std::size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && CompareStringOrdinal(name.c_str() + dot, -1, L".exe", -1, TRUE) == CSTR_EQUAL) {
    name.resize(dot);
  }
  return name;
}

core::StartRegistryState ReadStartRegistryState() {
  const std::wstring name = RunValueName();
  core::StartRegistryState state;
  const std::optional<core::RegistryValue> run = ReadValue(UserRegistryRoot(), kRunKey, name);
  state.valueExists = run.has_value();
  if (run) {
    // A value that is not text, or a command in which no program is found, leaves startsThis at
    // its default although valueExists is true.
    if (const std::optional<std::wstring> command = CommandOf(*run)) {
      if (const auto program = core::RunCommandProgram(fw::Narrow(*command), &IsFile)) {
        state.startsThis = SamePath(Normalised(fw::Widen(*program)), Normalised(OwnExecutablePath()));
      }
    }
  }
  state.approvedDisabled = core::StartupApprovedDisabled(ReadValue(UserRegistryRoot(), kStartupApprovedKey, name));
  state.policyDisabled =
      core::RunListDisabledByPolicy(ReadValue(UserRegistryRoot(), kPolicyKey, L"DisableCurrentUserRun"),
                                    ReadValue(MachineRegistryRoot(), kPolicyKey, L"DisableCurrentUserRun"));
  return state;
}

core::StartItem CurrentStartItem() { return core::StartItemFor(ReadStartRegistryState()); }

void ChooseStartWithWindows() {
  // Read again: the registry may have changed since the menu opened.
  switch (CurrentStartItem().onChoose) {
    case core::StartItemAction::None: return;
    case core::StartItemAction::Delete: Check(ChangeRunValue(RunValueName(), std::nullopt)); return;
    case core::StartItemAction::Write: {
      // Written from the same normalised path that the reading compares with.
      const std::optional<std::string> command = core::RunCommandFor(fw::Narrow(Normalised(OwnExecutablePath())));
      if (!command) {
        throw std::runtime_error(
            "Le chemin du dossier du programme est trop long pour d\xC3\xA9marrer avec Windows (plus de 260 "
            "caract\xC3\xA8res avec la commande).");
      }
      Check(ChangeRunValue(RunValueName(), fw::Widen(*command)));
      return;
    }
  }
}

}  // namespace dorvane::app
