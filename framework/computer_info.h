#pragma once
// Facts about the user's system that the program asks for by name.

#include <string>

#include "framework/component.h"

namespace dorvane::fw {

class TJvComputerInfoEx : public TComponent {
 public:
  explicit TJvComputerInfoEx(TComponent* owner) : TComponent(owner) {}
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  // The user's roaming application-data folder; empty when the shell cannot say.
  std::wstring AppDataFolder() const;
};

}  // namespace dorvane::fw
