/*
 * Keeps the tree of owned components, the table of classes found by name, and the conversions from
 * parsed property values to C++ types. A component enters its owner's list on construction and
 * leaves it on destruction, so the list is both the ownership record and the scope for name
 * lookups. Destruction goes through Destroy, which empties a component's own list before deleting
 * it. The value readers throw std::invalid_argument on a value of the wrong kind instead of
 * converting it.
 */
#include "framework/component.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "core/ascii_case.h"
#include "core/utf.h"

namespace dorvane::fw {
namespace {

// Built on first call, so a class may register during static initialisation, whatever the order of
// the source files. The transparent comparator lets FindClass search by string_view without
// building a string.
std::map<std::string, const ClassInfo*, std::less<>>& Registry() {
  static std::map<std::string, const ClassInfo*, std::less<>> registry;
  return registry;
}

[[noreturn]] void WrongKind(const char* expected) { throw std::invalid_argument(std::string("expected ") + expected); }

}  // namespace

const ClassInfo TComponent::kClassInfo{"TComponent", nullptr, nullptr, {}};

// Searches from the class up through its parents, so a property redeclared in a derived class
// hides the inherited one.
const PropertyInfo* ClassInfo::FindProperty(std::string_view property) const {
  for (const ClassInfo* info = this; info != nullptr; info = info->parent) {
    for (const PropertyInfo& p : info->properties) {
      if (p.name == property) return &p;
    }
  }
  return nullptr;
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_ != nullptr) {
    auto& siblings = owner_->components_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

// Ends only because each destructor takes its component out of this list; the last created goes
// first.
void TComponent::DestroyComponents() {
  while (!components_.empty()) Destroy(components_.back());
}

void Destroy(TComponent* component) {
  if (component == nullptr) return;
  component->BeforeDestruction();
  // The children go while the component is still whole; by the time ~TComponent runs, its derived
  // parts are gone.
  component->DestroyComponents();
  delete component;
}

void TComponent::SetName(const std::wstring& name) {
  if (name == name_) return;
  if (owner_ != nullptr && !name.empty()) {
    for (const TComponent* sibling : owner_->components_) {
      // Skipping itself lets a component change only the case of its name, while "button1" is
      // refused beside a sibling "Button1".
      if (sibling != this && core::EqualsIgnoringCase(sibling->name_, name)) {
        throw std::invalid_argument("A component named " + Narrow(name) + " already exists");
      }
    }
  }
  name_ = name;
}

TComponent* TComponent::FindComponent(std::wstring_view name) const {
  for (TComponent* c : components_) {
    if (core::EqualsIgnoringCase(c->name_, name)) return c;
  }
  return nullptr;
}

void TComponent::EndLoading() {
  loading_ = false;
  Loaded();
}

// Keeps the address, so `info` must outlive the registry; a repeated name replaces the earlier
// entry.
void RegisterComponentClass(const ClassInfo& info) { Registry()[std::string(info.name)] = &info; }

const ClassInfo* FindClass(std::string_view name) {
  const auto& registry = Registry();
  const auto it = registry.find(name);
  return it == registry.end() ? nullptr : it->second;
}

std::int64_t AsInteger(const core::Value& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  WrongKind("an integer");
}

std::wstring AsText(const core::Value& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return Widen(*s);
  WrongKind("a text");
}

bool AsBoolean(const core::Value& value) {
  if (const auto* id = std::get_if<core::Identifier>(&value)) {
    if (core::EqualsIgnoringCase(id->name, "True")) return true;
    if (core::EqualsIgnoringCase(id->name, "False")) return false;
  }
  WrongKind("True or False");
}

// The reference points into `value` and lasts no longer than it does.
const std::string& AsIdentifier(const core::Value& value) {
  if (const auto* id = std::get_if<core::Identifier>(&value)) return id->name;
  WrongKind("an identifier");
}

const std::vector<std::string>& AsSet(const core::Value& value) {
  if (const auto* set = std::get_if<core::IdentifierSet>(&value)) return set->items;
  WrongKind("a set");
}

const std::vector<std::string>& AsTextList(const core::Value& value) {
  if (const auto* list = std::get_if<core::TextList>(&value)) return list->items;
  WrongKind("a list of texts");
}

std::wstring Widen(std::string_view utf8) {
  const std::u16string wide = core::Utf8ToUtf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(std::wstring_view wide) { return core::Utf16ToUtf8(std::u16string(wide.begin(), wide.end())); }

}  // namespace dorvane::fw
