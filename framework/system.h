#pragma once
// Facts about the running system that must not be fooled by compatibility shims.

#include <windows.h>

#include <functional>
#include <string>

namespace dorvane::fw {

struct WindowsVersion {
  unsigned major = 0;
  unsigned minor = 0;
  bool AtLeast(unsigned wantMajor, unsigned wantMinor) const {
    return major > wantMajor || (major == wantMajor && minor >= wantMinor);
  }
};

// The real version, from ntdll (GetVersionEx answers what the manifest or a
// compatibility mode lets the program see).
WindowsVersion RealWindowsVersion();

// Makes System32 the only folder that DLLs loaded by name come from, for every
// load after it, those that system DLLs make for the program included: a DLL
// named like a system one beside the executable, in the current folder or on the
// PATH is never picked up. RunProgram calls it before anything else. Where the
// system lacks the call (Windows 7 without its 2011 update) only the current
// folder is taken out of the search, and the answer is false.
bool RestrictDllSearchToSystem32();

// A system DLL, loaded from System32 only and kept for the whole run, so a DLL of
// the same name beside the executable can never be picked up. Null when absent.
HMODULE SystemLibrary(const wchar_t* name);

// A function that `module` exports, typed as the caller calls it; null where the
// module is null or lacks it (older Windows). The caller picks the module: one
// every process has loaded (GetModuleHandleW) or one from SystemLibrary.
template <class Fn>
Fn SystemProc(HMODULE module, const char* name) {
  return module != nullptr ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The system's filters of window messages between integrity levels (UIPI): the
// one of a window (ChangeWindowMessageFilterEx, Windows 7 and later) and the one
// of the process (ChangeWindowMessageFilter, Vista). Null where the system lacks
// them; taken from user32 at run time, so the program still starts on a system
// without them. Tests replace them to see the calls.
struct MessageFilters {
  BOOL(WINAPI* forWindow)(HWND window, UINT message, DWORD action, PCHANGEFILTERSTRUCT status) = nullptr;
  BOOL(WINAPI* forProcess)(UINT message, DWORD flag) = nullptr;
};
extern std::function<MessageFilters()> SystemMessageFilters;

// Lets `message` reach `window` from processes of a lower integrity level: a
// program run as administrator still hears the shell's broadcasts (TaskbarCreated
// after Explorer restarts). The window's own filter where the system has one, the
// process's on Vista. False when neither exists or the system refused.
bool AllowMessageFromLowerLevels(HWND window, UINT message);

// Throws std::runtime_error with the system's text for `error`.
[[noreturn]] void ThrowSystemError(DWORD error);

// Creates the folder and its missing parents, after checking that the path can be
// made full, lies on a drive that is there and, before Windows 10, is short
// enough (a folder that is there needs no drive check); a failed check throws
// std::runtime_error with its message. Whether the folders could be created is
// not examined: a later write will tell.
void ForceDirectories(const std::wstring& folder);
// Creates the folder and its missing parents without any check; a failure shows
// only later, when something is written there.
void CreateFolders(const std::wstring& folder);

}  // namespace dorvane::fw
