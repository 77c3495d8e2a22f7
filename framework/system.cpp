#include "framework/system.h"

#include <map>
#include <string>

#include "framework/handles.h"

namespace dorvane::fw {

WindowsVersion RealWindowsVersion() {
  static const WindowsVersion version = [] {
    WindowsVersion v;
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto* rtlGetVersion =
        ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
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

HMODULE SystemLibrary(const wchar_t* name) {
  static std::map<std::wstring, UniqueModule> loaded;
  auto it = loaded.find(name);
  if (it == loaded.end()) {
    it = loaded.emplace(name, UniqueModule(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))).first;
  }
  return it->second.get();
}

}  // namespace dorvane::fw
