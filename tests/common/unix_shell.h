#pragma once
// A shell command on the Unix side of Wine, for what the tests must do outside
// Windows' view: symbolic links Wine cannot make, a live monitor, a screenshot.
// Header only, so that the driver built without the program can include it.

#include <windows.h>

#include <optional>
#include <string>

#include "framework/handles.h"

namespace dorvane::files {

// The exit code of `sh -c command`, waited for up to a minute; nothing when the
// shell could not be started.
inline std::optional<DWORD> RunUnixShell(const std::string& command) {
  std::wstring line = L"Z:\\bin\\sh -c \"";
  for (const char c : command) line += static_cast<wchar_t>(c);
  // A Unix program started from Wine has no usable standard handles of its own.
  line += L" </dev/null >/dev/null 2>&1\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return std::nullopt;
  }
  const fw::UniqueKernelObject thread(process.hThread);
  const fw::UniqueKernelObject shell(process.hProcess);
  WaitForSingleObject(shell.get(), 60000);
  DWORD code = 0;
  GetExitCodeProcess(shell.get(), &code);
  return code;
}

}  // namespace dorvane::files
