#pragma once
// The notification-area icon. For now it carries the index of the image to show;
// the shell side (images, menu, clicks) is still to come.

#include "framework/component.h"

namespace dorvane::fw {

class TJvTrayIcon : public TComponent {
 public:
  explicit TJvTrayIcon(TComponent* owner) : TComponent(owner) {}
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  int IconIndex() const { return iconIndex_; }
  void SetIconIndex(int index) { iconIndex_ = index; }

 private:
  int iconIndex_ = 0;
};

}  // namespace dorvane::fw
