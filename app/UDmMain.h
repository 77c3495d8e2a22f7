#pragma once
// The data module: the program's non-visual parts, created before the main window.

#include "framework/computer_info.h"
#include "framework/forms.h"
#include "framework/ini_storage.h"

namespace dorvane::app {

class TDmMain : public fw::TDataModule, private fw::EventBinder {
 public:
  explicit TDmMain(fw::TComponent* owner);
  static const fw::ClassInfo kClassInfo;
  const fw::ClassInfo& ClassType() const override { return kClassInfo; }

  fw::TJvAppIniFileStorage* JvAppIniFileStorageMain;
  fw::TJvComputerInfoEx* JvComputerInfoEx;

  // Below the roaming application-data folder, "Ostrel Informatique\Kestrine\"
  // and the executable's own name with ".ini"; creates the folder and reads the file.
  void InitStorageFileName();

 private:
  fw::TNotifyEvent FindNotifyHandler(std::string_view name) override;
  fw::TComponent* FindComponentReference(std::string_view name) override;
};

extern TDmMain* DmMain;

}  // namespace dorvane::app
