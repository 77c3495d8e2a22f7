/*
 * Turns a parsed definition into live components by walking its nodes depth first.
 * ReadComponentTree prepares the root, ReadChildren creates and places what lies below it, and
 * ApplyProperties hands each stored value to the setter that the class's property table names. The
 * first error ends the walk as an exception, and loading is closed only once the whole tree
 * stands.
 */
#include "framework/loader.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

#include "framework/controls.h"

namespace dorvane::fw {
namespace {

std::string Describe(const TComponent& component, std::string_view property) {
  return Narrow(component.Name()) + "." + std::string(property);
}

void ApplyProperties(TComponent& target, const core::Node& node, EventBinder& binder) {
  const ClassInfo& info = target.ClassType();
  for (const core::Property& property : node.properties) {
    const PropertyInfo* found = info.FindProperty(property.name);
    if (found == nullptr) {
      throw std::runtime_error("Error reading " + Describe(target, property.name) + ": property does not exist in " +
                               std::string(info.name));
    }
    try {
      // A setter reports just what is wrong with the value; the component and property are put in
      // front here, as in "Error reading Item1.Action: no action Foo".
      found->apply(target, property.value, binder);
    } catch (const std::exception& e) {
      throw std::runtime_error("Error reading " + Describe(target, property.name) + ": " + e.what());
    }
  }
}

void ReadChildren(TComponent& root, TComponent& container, const core::Node& node, EventBinder& binder,
                  std::vector<TComponent*>& created) {
  for (const core::Node& child : node.children) {
    const ClassInfo* info = FindClass(child.className);
    if (info == nullptr || info->create == nullptr) {
      throw std::runtime_error("Class " + child.className + " not found");
    }
    // The root owns components at every depth; the container they are written in becomes only
    // their parent.
    TComponent* component = info->create(&root);
    created.push_back(component);
    component->BeginLoading();
    // Named before anything else can fail, since the errors from the properties take the name from
    // the component.
    component->SetName(Widen(child.name));
    try {
      component->SetParentComponent(&container);
    } catch (const std::exception& e) {
      throw std::runtime_error("Error reading " + child.name + ": " + e.what());
    }
    // Below the root, a component must really be held by the one it is written
    // in; one that its container does not take would silently move elsewhere.
    if (&container != &root && component->ParentComponent() != &container) {
      throw std::runtime_error("Error reading " + child.name + ": " + Narrow(container.Name()) + " cannot hold a " +
                               child.className);
    }
    ApplyProperties(*component, child, binder);
    // The component already has its parent and its own properties when its children are read.
    ReadChildren(root, *component, child, binder, created);
  }
}

}  // namespace

// The view points straight into the module's resource data: nothing is copied, it stays valid
// while the module is loaded, and its length comes from the resource size, not from a terminator.
std::string_view DefinitionResource(const wchar_t* name) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC resource = FindResourceW(module, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (data == nullptr) throw std::runtime_error("Resource " + Narrow(name) + " not found");
  return {static_cast<const char*>(data), SizeofResource(module, resource)};
}

void ReadComponentTree(TComponent& root, const core::Node& node, EventBinder& binder) {
  if (node.className != root.ClassType().name) {
    throw std::runtime_error("Definition of " + node.className + " given to " + std::string(root.ClassType().name));
  }
  std::vector<TComponent*> created;
  root.BeginLoading();
  root.SetName(Widen(node.name));
  ApplyProperties(root, node, binder);
  ReadChildren(root, root, node, binder, created);
  // Runs in creation order, so a container ends loading before what it holds, and the root comes
  // last, when everything below it is ready.
  for (TComponent* component : created) component->EndLoading();
  root.EndLoading();
}

}  // namespace dorvane::fw
