#include "app/UDmMain.h"

#include <stdexcept>
#include <string>

#include "framework/system.h"

namespace dorvane::app {

TDmMain* DmMain = nullptr;

const fw::ClassInfo TDmMain::kClassInfo{"TDmMain", &fw::TDataModule::kClassInfo, nullptr, {}};

TDmMain::TDmMain(fw::TComponent* owner) : fw::TDataModule(owner) {
  LoadDefinition(L"TDMMAIN", *this);
  JvAppIniFileStorageMain = &fw::FindRequired<fw::TJvAppIniFileStorage>(*this, L"JvAppIniFileStorageMain");
  JvComputerInfoEx = &fw::FindRequired<fw::TJvComputerInfoEx>(*this, L"JvComputerInfoEx");
  InitStorageFileName();
}

namespace {

[[noreturn]] void ThrowSystemError(DWORD error) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = text != nullptr ? text : L"Unknown error";
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
  throw std::runtime_error(fw::Narrow(message));
}

// Creates the folder and its missing parents after checking that the path can be
// made full and lies on a drive that is there.
void ForceFolders(const std::wstring& folder) {
  wchar_t full[32768] = {};
  if (GetFullPathNameW(folder.c_str(), 32768, full, nullptr) == 0) ThrowSystemError(GetLastError());
  const std::wstring path = full;
  if (path.size() >= 3 && path[1] == L':') {
    const std::wstring root = path.substr(0, 3);
    if (GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) throw std::runtime_error("The drive cannot be found");
  }
  if (path.size() >= 248 && !fw::RealWindowsVersion().AtLeast(10, 0)) {
    throw std::runtime_error("The specified path is too long");
  }
  for (std::size_t at = path.find(L'\\', 3); ; at = path.find(L'\\', at + 1)) {
    CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    if (at == std::wstring::npos) break;
  }
}

}  // namespace

void TDmMain::InitStorageFileName() {
  std::wstring folder = JvComputerInfoEx->AppDataFolder();
  if (folder.empty() || folder.back() != L'\\') folder += L'\\';
  folder += L"Ostrel Informatique\\Kestrine\\";

  std::wstring executable(32768, L'\0');
  executable.resize(GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size())));
  std::wstring name = executable.substr(executable.find_last_of(L"\\/") + 1);
  const std::size_t dot = name.rfind(L'.');
  name = (dot == std::wstring::npos ? name : name.substr(0, dot)) + L".ini";

  ForceFolders(folder);
  JvAppIniFileStorageMain->SetFileName(folder + name);
}

fw::TNotifyEvent TDmMain::FindNotifyHandler(std::string_view name) {
  throw std::runtime_error("TDmMain has no handler " + std::string(name));
}

fw::TComponent* TDmMain::FindComponentReference(std::string_view name) {
  return FindComponent(fw::Widen(name));
}

}  // namespace dorvane::app
