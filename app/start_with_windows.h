#pragma once
// "Démarrer avec Windows": the program's value in the user's Run key, read each
// time the tray menu opens (the user may have changed it in Windows meanwhile),
// written or deleted when the item is chosen. Windows' own switches win: the
// program never writes StartupApproved, and a policy that stops the Run list
// greys the item.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "core/start_with_windows.h"

namespace dorvane::app {

inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kStartupApprovedKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
inline constexpr wchar_t kPolicyKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

// The roots the keys are read and written under: HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE; tests point them at keys of their own.
extern std::function<HKEY()> UserRegistryRoot;
extern std::function<HKEY()> MachineRegistryRoot;
// Writes the Run value of `name` as REG_SZ (`command`), or deletes it (no command);
// the system's error code. Tests make it refuse.
extern std::function<LONG(const std::wstring& name, const std::optional<std::wstring>& command)> ChangeRunValue;
// The running executable's path; tests give another.
extern std::function<std::wstring()> OwnExecutablePath;

// The value's name: the executable's file name without ".exe", as the settings
// file is named.
std::wstring RunValueName();

// What the registry says now, for this executable.
core::StartRegistryState ReadStartRegistryState();

// The item's look for the registry as it is now.
core::StartItem CurrentStartItem();

// Carries out a choice of the item: writes or deletes the Run value, or does
// nothing when Windows' switches have turned it off. A refusal throws the error
// with the system's text (the application reports it), the registry left as it was.
void ChooseStartWithWindows();

}  // namespace dorvane::app
