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

void TDmMain::InitStorageFileName() {
  std::wstring folder = JvComputerInfoEx->AppDataFolder();
  if (folder.empty() || folder.back() != L'\\') folder += L'\\';
  folder += L"Ostrel Informatique\\Kestrine\\";

  std::wstring executable(32768, L'\0');
  executable.resize(GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size())));
  std::wstring name = executable.substr(executable.find_last_of(L"\\/") + 1);
  const std::size_t dot = name.rfind(L'.');
  name = (dot == std::wstring::npos ? name : name.substr(0, dot)) + L".ini";

  fw::ForceDirectories(folder);
  JvAppIniFileStorageMain->SetFileName(folder + name);
}

fw::TNotifyEvent TDmMain::FindNotifyHandler(std::string_view name) {
  throw std::runtime_error("TDmMain has no handler " + std::string(name));
}

fw::TComponent* TDmMain::FindComponentReference(std::string_view name) {
  return FindComponent(fw::Widen(name));
}

}  // namespace dorvane::app
