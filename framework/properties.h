#pragma once
// Building blocks for the per-class property tables. Each entry names a published
// property and how a definition's value is applied through the setter; on/off
// properties can also be read back.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/definition_limits.h"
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
template <typename T>
const T& As(const TComponent& component) {
  return static_cast<const T&>(component);
}

inline core::Value BooleanValue(bool value) { return core::Identifier{value ? "True" : "False"}; }
// An integer inside `range` (by default the range of every definition integer);
// anything outside it is an error in the definition.
int Int(const core::Value& value, core::IntegerRange range = core::kDefinitionIntegers);
TColor ColorFromValue(const core::Value& value);
unsigned FontStyleFromSet(const std::vector<std::string>& names);

template <typename E>
struct EnumName {
  std::string_view name;
  E value;
};

template <typename E, std::size_t N>
E EnumFromName(const EnumName<E> (&names)[N], const std::string& name) {
  for (const EnumName<E>& entry : names) {
    if (entry.name == name) return entry.value;
  }
  throw std::invalid_argument("unknown value " + name);
}

inline constexpr EnumName<TAlign> kAlignNames[] = {{"alNone", TAlign::alNone},     {"alTop", TAlign::alTop},
                                                   {"alBottom", TAlign::alBottom}, {"alLeft", TAlign::alLeft},
                                                   {"alRight", TAlign::alRight},   {"alClient", TAlign::alClient}};
inline constexpr EnumName<TAlignment> kAlignmentNames[] = {{"taLeftJustify", TAlignment::taLeftJustify},
                                                           {"taRightJustify", TAlignment::taRightJustify},
                                                           {"taCenter", TAlignment::taCenter}};
inline constexpr EnumName<TTextLayout> kTextLayoutNames[] = {
    {"tlTop", TTextLayout::tlTop}, {"tlCenter", TTextLayout::tlCenter}, {"tlBottom", TTextLayout::tlBottom}};
inline constexpr EnumName<TCursor> kCursorNames[] = {{"crDefault", TCursor::crDefault},
                                                     {"crHandPoint", TCursor::crHandPoint}};

template <typename C, auto Get, auto Set>
constexpr PropertyInfo BooleanProperty(std::string_view name) {
  return {name, [](TComponent& c, const core::Value& v, EventBinder&) { std::invoke(Set, As<C>(c), AsBoolean(v)); },
          [](const TComponent& c) { return BooleanValue(std::invoke(Get, As<C>(c))); }};
}

// `Range` bounds what a definition may state; see core/definition_limits.h.
template <typename C, auto Set, core::IntegerRange Range = core::kDefinitionIntegers>
constexpr PropertyInfo IntegerProperty(std::string_view name) {
  return {name, [](TComponent& c, const core::Value& v, EventBinder&) { std::invoke(Set, As<C>(c), Int(v, Range)); }};
}

template <typename C, auto Set>
constexpr PropertyInfo ColorProperty(std::string_view name) {
  return {name,
          [](TComponent& c, const core::Value& v, EventBinder&) { std::invoke(Set, As<C>(c), ColorFromValue(v)); }};
}

template <typename C, auto Set>
constexpr PropertyInfo TextProperty(std::string_view name) {
  return {name, [](TComponent& c, const core::Value& v, EventBinder&) { std::invoke(Set, As<C>(c), AsText(v)); }};
}

template <typename C, auto Set, const auto& Names>
constexpr PropertyInfo EnumProperty(std::string_view name) {
  return {name, [](TComponent& c, const core::Value& v, EventBinder&) {
            std::invoke(Set, As<C>(c), EnumFromName(Names, AsIdentifier(v)));
          }};
}

template <typename C, auto Member>
constexpr PropertyInfo EventProperty(std::string_view name) {
  return {name, [](TComponent& c, const core::Value& v, EventBinder& binder) {
            As<C>(c).*Member = binder.FindNotifyHandler(AsIdentifier(v));
          }};
}

// The attributes of a font that `FontOf` picks from the component.
template <typename C, TFont& (*FontOf)(C&)>
struct FontProperties {
  static constexpr PropertyInfo Charset(std::string_view name) {
    return {name, [](TComponent& c, const core::Value& v, EventBinder&) {
              FontOf(As<C>(c)).SetCharsetName(AsIdentifier(v));
            }};
  }
  static constexpr PropertyInfo Color(std::string_view name) {
    return {name,
            [](TComponent& c, const core::Value& v, EventBinder&) { FontOf(As<C>(c)).SetColor(ColorFromValue(v)); }};
  }
  static constexpr PropertyInfo Height(std::string_view name) {
    return {name, [](TComponent& c, const core::Value& v, EventBinder&) { FontOf(As<C>(c)).SetHeight(Int(v)); }};
  }
  static constexpr PropertyInfo Name(std::string_view name) {
    return {name, [](TComponent& c, const core::Value& v, EventBinder&) { FontOf(As<C>(c)).SetName(AsText(v)); }};
  }
  static constexpr PropertyInfo Style(std::string_view name) {
    return {name, [](TComponent& c, const core::Value& v, EventBinder&) {
              FontOf(As<C>(c)).SetStyle(FontStyleFromSet(AsSet(v)));
            }};
  }
};

// Lines of a memo or items of a list box.
template <typename C, auto Set>
constexpr PropertyInfo TextListProperty(std::string_view name) {
  return {name, [](TComponent& c, const core::Value& v, EventBinder&) {
            std::vector<std::wstring> lines;
            for (const std::string& line : AsTextList(v)) lines.push_back(Widen(line));
            std::invoke(Set, As<C>(c), lines);
          }};
}

}  // namespace dorvane::fw
