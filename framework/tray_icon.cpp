#include "framework/tray_icon.h"

#include "framework/properties.h"

namespace dorvane::fw {
namespace {

const PropertyInfo kProperties[] = {
    {"IconIndex", [](TComponent& c, const core::Value& v, EventBinder&) { As<TJvTrayIcon>(c).SetIconIndex(Int(v)); }},
};

TComponent* Create(TComponent* owner) { return new TJvTrayIcon(owner); }

}  // namespace

const ClassInfo TJvTrayIcon::kClassInfo{"TJvTrayIcon", &TComponent::kClassInfo, &Create, kProperties};

}  // namespace dorvane::fw
