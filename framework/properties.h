#pragma once
// Small readers for property tables: they turn a definition's values into the
// framework's types and name what was expected when a value does not fit.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/component.h"
#include "framework/controls.h"
#include "framework/graphics.h"

namespace dorvane::fw {

// The loader applies a property only to a class that declares it, so the
// component is known to be a T.
template <typename T>
T& As(TComponent& component) {
  return static_cast<T&>(component);
}

// A 32-bit integer; anything outside that range is an error in the definition.
int Int(const core::Value& value);
TColor ColorFromValue(const core::Value& value);
TAlign AlignFromName(const std::string& name);
TAlignment AlignmentFromName(const std::string& name);
TTextLayout TextLayoutFromName(const std::string& name);
TCursor CursorFromName(const std::string& name);
unsigned FontStyleFromSet(const std::vector<std::string>& names);

}  // namespace dorvane::fw
