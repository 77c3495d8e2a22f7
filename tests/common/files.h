#pragma once
// Files as the Win32 and end-to-end tests look at them from outside the program:
// whole contents, and where the program keeps its settings. Header only, like the
// owners it uses, so that the driver built without the program can include it.

#include <windows.h>
#include <shlobj.h>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/settings_file.h"
#include "framework/handles.h"

namespace dorvane::files {

// The whole file, read while others may still write, rename or delete it;
// nothing when it cannot be opened.
inline std::optional<std::string> ReadFileBytes(const std::wstring& path) {
  const fw::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

// Replaces a file's bytes, creating its folders when missing; whether it worked.
inline bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  for (std::size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
    CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  }
  const fw::UniqueFile file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD put = 0;
  return file &&
         (bytes.empty() || (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
                            put == bytes.size()));
}

// The settings file of the program that `executable` names (a path or a bare
// name), for the user that runs the tests.
inline std::wstring SettingsFilePath(const std::wstring& executable) {
  wchar_t folder[MAX_PATH]{};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, folder))) {
    throw std::runtime_error("no roaming application-data folder");
  }
  return app::SettingsFolder(folder) + app::SettingsFileName(executable);
}

}  // namespace dorvane::files
