#pragma once
// Components: named objects that belong to an owner, which destroys them in the
// reverse order of their creation. Every class that a window definition may name
// describes itself in a ClassInfo: how to create it and its published properties in
// declaration order.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/definition_text.h"

namespace dorvane::fw {

class TComponent;

using TNotifyEvent = std::function<void(TComponent* sender)>;

// Resolves the handler names of a definition (`OnCreate = FormCreate`) against the
// object that the definition builds.
class EventBinder {
 public:
  virtual ~EventBinder() = default;
  virtual TNotifyEvent FindNotifyHandler(std::string_view name) = 0;
  virtual TComponent* FindComponentReference(std::string_view name) = 0;
};

// One published property: how a definition's value is applied.
struct PropertyInfo {
  std::string_view name;
  void (*apply)(TComponent& target, const core::Value& value, EventBinder& binder);
  // The current value, for the kinds that other components read and write at run
  // time (on/off properties); null for the others.
  core::Value (*read)(const TComponent& source) = nullptr;
};

struct ClassInfo {
  std::string_view name;
  const ClassInfo* parent = nullptr;
  TComponent* (*create)(TComponent* owner) = nullptr;  // null: not creatable by name
  std::span<const PropertyInfo> properties;

  // The most derived declaration of the property.
  const PropertyInfo* FindProperty(std::string_view property) const;
};

class TComponent {
 public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  static const ClassInfo kClassInfo;
  virtual const ClassInfo& ClassType() const { return kClassInfo; }

  TComponent* Owner() const { return owner_; }
  const std::wstring& Name() const { return name_; }
  // Renames the component; a name must be unique among its owner's components.
  virtual void SetName(const std::wstring& name);

  // Where a definition nests the component: a control's parent, a menu item's
  // menu, an action's list. Null for the components directly below the root.
  virtual void SetParentComponent(TComponent*) {}
  virtual TComponent* ParentComponent() const { return nullptr; }

  const std::vector<TComponent*>& Components() const { return components_; }
  TComponent* FindComponent(std::wstring_view name) const;

  // Destroys the owned components, the last created first, while this one is
  // still whole.
  void DestroyComponents();

  bool IsLoading() const { return loading_; }
  void BeginLoading() { loading_ = true; }
  // Ends the loading state and runs Loaded().
  void EndLoading();

 protected:
  // Runs once a definition has set every stored property.
  virtual void Loaded() {}
  // Runs before anything of the component is destroyed (a form's OnDestroy).
  virtual void BeforeDestruction() {}

 private:
  friend void Destroy(TComponent* component);

  TComponent* owner_;
  std::wstring name_;
  std::vector<TComponent*> components_;  // owned, in creation order
  bool loading_ = false;
};

// The one way to destroy a component: it runs BeforeDestruction and destroys the
// owned components while the component is still whole, then deletes it.
void Destroy(TComponent* component);

struct ComponentDeleter {
  void operator()(TComponent* component) const { Destroy(component); }
};

// Typed lookup of an owned component that a window definition must provide.
template <typename T>
T& FindRequired(const TComponent& owner, std::wstring_view name);

// Registers a class so that definitions can create it by name.
void RegisterComponentClass(const ClassInfo& info);
const ClassInfo* FindClass(std::string_view name);

// Helpers for property tables: they throw std::invalid_argument naming the value's
// expected kind when a definition gives something else.
std::int64_t AsInteger(const core::Value& value);
std::wstring AsText(const core::Value& value);
bool AsBoolean(const core::Value& value);
const std::string& AsIdentifier(const core::Value& value);
const std::vector<std::string>& AsSet(const core::Value& value);
const std::vector<std::string>& AsTextList(const core::Value& value);

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

template <typename T>
T& FindRequired(const TComponent& owner, std::wstring_view name) {
  TComponent* found = owner.FindComponent(name);
  auto* typed = dynamic_cast<T*>(found);
  if (typed == nullptr) {
    throw std::runtime_error("Component " + Narrow(name) + " is missing from " + Narrow(owner.Name()) +
                             "'s definition or has the wrong class");
  }
  return *typed;
}

}  // namespace dorvane::fw
