/*
 * Gathers operating system services: version query, library loading, error reporting, folder
 * creation and message filters. Functions that some Windows versions lack are looked up at run
 * time, so the program still starts where they are missing and each caller handles a null pointer.
 * The version and the loaded libraries are kept in function statics after their first use.
 * ForceDirectories checks a path, then leaves the creation to CreateFolders.
 */
#include "framework/system.h"

#include <map>
#include <stdexcept>
#include <string>

#include "framework/component.h"
#include "framework/handles.h"

namespace dorvane::fw {

// Asks ntdll because GetVersionEx may report an older Windows to a program whose manifest does not
// name the current one. The lambda runs once; if the call fails, the default version is kept.
WindowsVersion RealWindowsVersion() {
  static const WindowsVersion version = [] {
    WindowsVersion v;
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    const auto rtlGetVersion = SystemProc<RtlGetVersionFn>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (rtlGetVersion != nullptr && rtlGetVersion(&info) == 0) {
      v.major = info.dwMajorVersion;
      v.minor = info.dwMinorVersion;
    }
    return v;
  }();
  return version;
}

// Affects only libraries loaded afterwards, so it belongs early in the start. False means the
// System32 restriction is not in force, whether the function is absent or the call failed.
bool RestrictDllSearchToSystem32() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto restrict =
      SystemProc<SetDefaultDllDirectoriesFn>(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  if (restrict != nullptr&& restrict(LOAD_LIBRARY_SEARCH_SYSTEM32)) return true;
  SetDllDirectoryW(L"");
  return false;
}

// A failed load is remembered as well: its null handle stays in the map, and later calls return
// null without trying again. The map owns the handles, so callers must not free them.
HMODULE SystemLibrary(const wchar_t* name) {
  static std::map<std::wstring, UniqueModule> loaded;
  auto it = loaded.find(name);
  if (it == loaded.end()) {
    it = loaded.emplace(name, UniqueModule(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))).first;
  }
  return it->second.get();
}

[[noreturn]] void ThrowSystemError(DWORD error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system writes the address of its own buffer into text, hence the
  // cast; LocalFree releases it once copied. IGNORE_INSERTS leaves placeholders such as %1 alone,
  // as there are no arguments for them.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = text != nullptr ? text : L"Unknown error";
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
  throw std::runtime_error(Narrow(message));
}

void ForceDirectories(const std::wstring& folder) {
  std::wstring full(32768, L'\0');
  const DWORD length = GetFullPathNameW(folder.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0) ThrowSystemError(GetLastError());
  // When the buffer is too small the call returns the size required instead of the length written.
  if (length >= full.size()) ThrowSystemError(ERROR_FILENAME_EXCED_RANGE);
  full.resize(length);
  // On Windows before 10 a full path of 247 characters passes and one of 248 does not. Such a path
  // skips the shortcut for existing folders, so it is refused even if present, though a missing
  // drive is reported first.
  const bool tooLong = full.size() >= 248 && !RealWindowsVersion().AtLeast(10, 0);
  // The settings folder is there at every start but the first, and asking for the
  // drive's type is a request to the system's mount manager (3 ms of a start
  // under Wine).
  if (!tooLong) {
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  }
  if (full.size() >= 3 && full[1] == L':') {
    const std::wstring root = full.substr(0, 3);
    if (GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) throw std::runtime_error("The drive cannot be found");
  }
  if (tooLong) throw std::runtime_error("The specified path is too long");
  CreateFolders(full);
}

// Works up to the nearest existing ancestor, then creates downwards. For C:\a\b\c with only C:\a
// present, the calls for c and b recurse, the one for C:\a returns, and b is made before c.
void CreateFolders(const std::wstring& folder) {
  std::wstring path = folder;
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  if (path.empty() || GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return;
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash != std::wstring::npos && slash > 0) CreateFolders(path.substr(0, slash));
  CreateDirectoryW(path.c_str(), nullptr);
}

std::function<MessageFilters()> SystemMessageFilters = [] {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  MessageFilters filters;
  filters.forWindow = SystemProc<decltype(filters.forWindow)>(user32, "ChangeWindowMessageFilterEx");
  filters.forProcess = SystemProc<decltype(filters.forProcess)>(user32, "ChangeWindowMessageFilter");
  return filters;
};

// Once the window's own filter function exists its answer is final: if it fails, the process-wide
// one is not tried.
bool AllowMessageFromLowerLevels(HWND window, UINT message) {
  const MessageFilters filters = SystemMessageFilters();
  // The window's own filter is preferred: the process's lets the message reach
  // every window of the program.
  if (filters.forWindow != nullptr) return filters.forWindow(window, message, MSGFLT_ALLOW, nullptr) != FALSE;
  if (filters.forProcess != nullptr) return filters.forProcess(message, MSGFLT_ADD) != FALSE;
  return false;
}

}  // namespace dorvane::fw
