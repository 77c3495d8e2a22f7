#pragma once
// Builds components from window definitions: each component is created, named,
// put on its parent and then given its stored properties in stored order.

#include <string_view>

#include "core/definition_text.h"
#include "framework/component.h"

namespace dorvane::fw {

// The definition text embedded in the executable as an RCDATA resource.
std::string_view DefinitionResource(const wchar_t* name);

// Applies `node` to `root` (whose class must be the node's class) and creates the
// node's children, owned by `root`. Errors name the component and property at fault.
void ReadComponentTree(TComponent& root, const core::Node& node, EventBinder& binder);

}  // namespace dorvane::fw
