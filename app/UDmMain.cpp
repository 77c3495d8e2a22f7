/*
 * Loads the data module's definition, then points its settings storage at a file named after the
 * running executable.
 */
#include "app/UDmMain.h"

#include <stdexcept>
#include <string>

#include "app/settings_file.h"
#include "framework/system.h"

namespace dorvane::app {

TDmMain* DmMain = nullptr;

const fw::ClassInfo TDmMain::kClassInfo{"TDmMain", &fw::TDataModule::kClassInfo, nullptr, {}};

// The definition must load first, since both lookups search the components it creates; the file
// name comes last because it uses both pointers.
TDmMain::TDmMain(fw::TComponent* owner) : fw::TDataModule(owner) {
  LoadDefinition(L"TDMMAIN", *this);
  JvAppIniFileStorageMain = &fw::FindRequired<fw::TJvAppIniFileStorage>(*this, L"JvAppIniFileStorageMain");
  JvComputerInfoEx = &fw::FindRequired<fw::TJvComputerInfoEx>(*this, L"JvComputerInfoEx");
  InitStorageFileName();
}

// The path is joined without adding a separator, so the folder must already end in one. Resizing
// to the returned length drops the buffer's unused nulls.
void TDmMain::InitStorageFileName() {
  const std::wstring folder = SettingsFolder(JvComputerInfoEx->AppDataFolder());
  std::wstring executable(32768, L'\0');
  executable.resize(GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size())));
  fw::ForceDirectories(folder);
  JvAppIniFileStorageMain->SetFileName(folder + SettingsFileName(executable));
}

// This module handles no events, so asking for any handler by name throws.
fw::TNotifyEvent TDmMain::FindNotifyHandler(std::string_view name) {
  throw std::runtime_error("TDmMain has no handler " + std::string(name));
}

fw::TComponent* TDmMain::FindComponentReference(std::string_view name) { return FindComponent(fw::Widen(name)); }

}  // namespace dorvane::app
