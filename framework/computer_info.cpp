/*
 * Finds the roaming application-data folder through the shell and describes the component that
 * offers it, creatable by name.
 */
#include "framework/computer_info.h"

#include <windows.h>
#include <shlobj.h>

namespace dorvane::fw {
namespace {

TComponent* Create(TComponent* owner) { return new TJvComputerInfoEx(owner); }

}  // namespace

const ClassInfo TJvComputerInfoEx::kClassInfo{"TJvComputerInfoEx", &TComponent::kClassInfo, &Create, {}};

std::wstring TJvComputerInfoEx::AppDataFolder() const {
  PIDLIST_ABSOLUTE item = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &item)) || item == nullptr) return {};
  wchar_t path[MAX_PATH + 1] = {};
  const bool found = SHGetPathFromIDListW(item, path) != FALSE;
  // The shell allocated the item list and the caller owns it, so it is freed on both outcomes.
  CoTaskMemFree(item);
  return found ? std::wstring(path) : std::wstring();
}

}  // namespace dorvane::fw
