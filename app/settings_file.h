#pragma once
// Where the program keeps its settings: below the roaming application-data folder,
// "Ostrel Informatique\Kestrine\" and the executable's own name with ".ini".
// Header only, so that a program that starts Dorvane from outside finds the same file.

#include <string>
#include <string_view>

namespace dorvane::app {

// The folder below `appData`, ending in a backslash.
inline std::wstring SettingsFolder(std::wstring appData) {
  if (appData.empty() || appData.back() != L'\\') appData += L'\\';
  return appData + L"Ostrel Informatique\\Kestrine\\";
}

// The file's name for the executable that `executable` names (a path or a bare name).
inline std::wstring SettingsFileName(std::wstring_view executable) {
  std::wstring_view name = executable.substr(executable.find_last_of(L"\\/") + 1);
  name = name.substr(0, name.rfind(L'.'));
  return std::wstring(name) + L".ini";
}

}  // namespace dorvane::app
