#include "app/UDmMain.h"

#include <stdexcept>
#include <string>

namespace dorvane::app {

TDmMain* DmMain = nullptr;

const fw::ClassInfo TDmMain::kClassInfo{"TDmMain", &fw::TDataModule::kClassInfo, nullptr, {}};

TDmMain::TDmMain(fw::TComponent* owner) : fw::TDataModule(owner) { LoadDefinition(L"TDMMAIN", *this); }

fw::TNotifyEvent TDmMain::FindNotifyHandler(std::string_view name) {
  throw std::runtime_error("TDmMain has no handler " + std::string(name));
}

fw::TComponent* TDmMain::FindComponentReference(std::string_view name) {
  return FindComponent(fw::Widen(name));
}

}  // namespace dorvane::app
