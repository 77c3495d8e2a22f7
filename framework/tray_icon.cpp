#include "framework/tray_icon.h"

#include "framework/properties.h"

namespace dorvane::fw {
namespace {

const PropertyInfo kProperties[] = {
    IntegerProperty<TJvTrayIcon, &TJvTrayIcon::IconIndex, &TJvTrayIcon::SetIconIndex, 0>("IconIndex"),
};

TComponent* Create(TComponent* owner) { return new TJvTrayIcon(owner); }

}  // namespace

const ClassInfo TJvTrayIcon::kClassInfo{"TJvTrayIcon", &TComponent::kClassInfo, &Create, kProperties};

}  // namespace dorvane::fw
