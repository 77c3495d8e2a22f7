#pragma once
// The data module: the program's non-visual parts, created before the main window.

#include "framework/forms.h"

namespace dorvane::app {

class TDmMain : public fw::TDataModule, private fw::EventBinder {
 public:
  explicit TDmMain(fw::TComponent* owner);
  static const fw::ClassInfo kClassInfo;
  const fw::ClassInfo& ClassType() const override { return kClassInfo; }

 private:
  fw::TNotifyEvent FindNotifyHandler(std::string_view name) override;
  fw::TComponent* FindComponentReference(std::string_view name) override;
};

extern TDmMain* DmMain;

}  // namespace dorvane::app
