#pragma once
// Building blocks for the per-class property tables. Each entry names a published
// property, how a definition's value is applied through the setter, and how the
// current value is written back: left out at the declared default, texts when
// empty, events when unassigned.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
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
// A colour as definitions write it: by name where it has one.
core::Value ColorValue(TColor color);
unsigned FontStyleFromSet(const std::vector<std::string>& names);
core::Value FontStyleValue(unsigned style);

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

template <typename E, std::size_t N>
std::string_view EnumToName(const EnumName<E> (&names)[N], E value) {
  for (const EnumName<E>& entry : names) {
    if (entry.value == value) return entry.name;
  }
  return {};
}

inline constexpr EnumName<TAlign> kAlignNames[] = {
    {"alNone", TAlign::alNone}, {"alTop", TAlign::alTop},     {"alBottom", TAlign::alBottom},
    {"alLeft", TAlign::alLeft}, {"alRight", TAlign::alRight}, {"alClient", TAlign::alClient}};
inline constexpr EnumName<TAlignment> kAlignmentNames[] = {{"taLeftJustify", TAlignment::taLeftJustify},
                                                           {"taRightJustify", TAlignment::taRightJustify},
                                                           {"taCenter", TAlignment::taCenter}};
inline constexpr EnumName<TTextLayout> kTextLayoutNames[] = {
    {"tlTop", TTextLayout::tlTop}, {"tlCenter", TTextLayout::tlCenter}, {"tlBottom", TTextLayout::tlBottom}};
inline constexpr EnumName<TCursor> kCursorNames[] = {{"crDefault", TCursor::crDefault},
                                                     {"crHandPoint", TCursor::crHandPoint}};

// A table entry with no declared default is always written.
struct NoDefault {
  friend constexpr bool operator==(NoDefault, NoDefault) = default;
};
inline constexpr NoDefault kNoDefault{};

// An event's name is needed again when the definition is written.
template <std::size_t N>
struct PropertyName {
  char text[N];
  constexpr PropertyName(const char (&name)[N]) { std::copy_n(name, N, text); }  // NOLINT: implicit on purpose
  constexpr std::string_view View() const { return {text, N - 1}; }
};

namespace detail {

template <auto Default, typename T>
bool IsDefault(const T& value) {
  if constexpr (std::is_same_v<std::remove_cvref_t<decltype(Default)>, NoDefault>) {
    return false;
  } else {
    return value == Default;
  }
}

}  // namespace detail

template <typename C, auto Get, auto Set, auto Default = kNoDefault>
constexpr PropertyInfo BooleanProperty(std::string_view name) {
  return {name,
          [](TComponent& c, const core::Value& v, EventBinder&) { std::invoke(Set, As<C>(c), AsBoolean(v)); },
          [](const TComponent& c) -> std::optional<core::Value> {
            const bool value = std::invoke(Get, As<C>(c));
            if (detail::IsDefault<Default>(value)) return std::nullopt;
            return BooleanValue(value);
          },
          [](const TComponent& c) { return BooleanValue(std::invoke(Get, As<C>(c))); }};
}

// `Range` bounds what a definition may state; see core/definition_limits.h.
template <typename C, auto Get, auto Set, auto Default = kNoDefault,
          core::IntegerRange Range = core::kDefinitionIntegers>
constexpr PropertyInfo IntegerProperty(std::string_view name) {
  return {name, [](TComponent& c, const core::Value& v, EventBinder&) { std::invoke(Set, As<C>(c), Int(v, Range)); },
          [](const TComponent& c) -> std::optional<core::Value> {
            const int value = std::invoke(Get, As<C>(c));
            if (detail::IsDefault<Default>(value)) return std::nullopt;
            return core::Value{static_cast<std::int64_t>(value)};
          }};
}

template <typename C, auto Get, auto Set, auto Default = kNoDefault>
constexpr PropertyInfo ColorProperty(std::string_view name) {
  return {name,
          [](TComponent& c, const core::Value& v, EventBinder&) { std::invoke(Set, As<C>(c), ColorFromValue(v)); },
          [](const TComponent& c) -> std::optional<core::Value> {
            const TColor value = std::invoke(Get, As<C>(c));
            if (detail::IsDefault<Default>(value)) return std::nullopt;
            return ColorValue(value);
          }};
}

// Texts have no default: they are written when not empty.
template <typename C, auto Get, auto Set>
constexpr PropertyInfo TextProperty(std::string_view name) {
  return {name, [](TComponent& c, const core::Value& v, EventBinder&) { std::invoke(Set, As<C>(c), AsText(v)); },
          [](const TComponent& c) -> std::optional<core::Value> {
            const std::wstring value = std::invoke(Get, As<C>(c));
            if (value.empty()) return std::nullopt;
            return core::Value{Narrow(value)};
          }};
}

template <typename C, auto Get, auto Set, const auto& Names, auto Default = kNoDefault>
constexpr PropertyInfo EnumProperty(std::string_view name) {
  return {name,
          [](TComponent& c, const core::Value& v, EventBinder&) {
            std::invoke(Set, As<C>(c), EnumFromName(Names, AsIdentifier(v)));
          },
          [](const TComponent& c) -> std::optional<core::Value> {
            const auto value = std::invoke(Get, As<C>(c));
            if (detail::IsDefault<Default>(value)) return std::nullopt;
            return core::Value{core::Identifier{std::string(EnumToName(Names, value))}};
          }};
}

template <typename C, auto Member, PropertyName Name>
constexpr PropertyInfo EventProperty() {
  return {Name.View(),
          [](TComponent& c, const core::Value& v, EventBinder& binder) {
            const std::string& handler = AsIdentifier(v);
            As<C>(c).*Member = binder.FindNotifyHandler(handler);
            c.RecordHandlerName(Name.View(), handler);
          },
          [](const TComponent& c) -> std::optional<core::Value> {
            if (!(As<C>(c).*Member)) return std::nullopt;
            const std::string handler = c.HandlerName(Name.View());
            if (handler.empty()) return std::nullopt;
            return core::Value{core::Identifier{handler}};
          }};
}

// The attributes of a font that `FontOf` picks from the component. A control's
// own font is written only while it does not take its parent's.
template <typename C, TFont& (*FontOf)(C&), bool FollowsParent>
struct FontProperties {
  static const TFont& Font(const TComponent& c) { return FontOf(const_cast<C&>(As<C>(c))); }
  static bool Stored(const TComponent& c) {
    if constexpr (FollowsParent) {
      return !As<C>(c).ParentFont();
    } else {
      return true;
    }
  }
  static constexpr PropertyInfo Charset(std::string_view name) {
    return {name, [](TComponent& c, const core::Value& v, EventBinder&) { FontOf(As<C>(c)).SetCharsetName(AsIdentifier(v)); },
            [](const TComponent& c) -> std::optional<core::Value> {
              if (!Stored(c)) return std::nullopt;
              return core::Value{core::Identifier{"DEFAULT_CHARSET"}};
            }};
  }
  static constexpr PropertyInfo Color(std::string_view name) {
    return {name, [](TComponent& c, const core::Value& v, EventBinder&) { FontOf(As<C>(c)).SetColor(ColorFromValue(v)); },
            [](const TComponent& c) -> std::optional<core::Value> {
              if (!Stored(c)) return std::nullopt;
              return ColorValue(Font(c).Color());
            }};
  }
  static constexpr PropertyInfo Height(std::string_view name) {
    return {name, [](TComponent& c, const core::Value& v, EventBinder&) { FontOf(As<C>(c)).SetHeight(Int(v)); },
            [](const TComponent& c) -> std::optional<core::Value> {
              if (!Stored(c)) return std::nullopt;
              return core::Value{static_cast<std::int64_t>(Font(c).Height())};
            }};
  }
  static constexpr PropertyInfo Name(std::string_view name) {
    return {name, [](TComponent& c, const core::Value& v, EventBinder&) { FontOf(As<C>(c)).SetName(AsText(v)); },
            [](const TComponent& c) -> std::optional<core::Value> {
              if (!Stored(c)) return std::nullopt;
              return core::Value{Narrow(Font(c).Name())};
            }};
  }
  static constexpr PropertyInfo Style(std::string_view name) {
    return {name,
            [](TComponent& c, const core::Value& v, EventBinder&) { FontOf(As<C>(c)).SetStyle(FontStyleFromSet(AsSet(v))); },
            [](const TComponent& c) -> std::optional<core::Value> {
              if (!Stored(c)) return std::nullopt;
              return FontStyleValue(Font(c).Style());
            }};
  }
};

// Lines of a memo or items of a list box: written when there are any.
template <typename C, auto Get, auto Set>
constexpr PropertyInfo TextListProperty(std::string_view name) {
  return {name,
          [](TComponent& c, const core::Value& v, EventBinder&) {
            std::vector<std::wstring> lines;
            for (const std::string& line : AsTextList(v)) lines.push_back(Widen(line));
            std::invoke(Set, As<C>(c), lines);
          },
          [](const TComponent& c) -> std::optional<core::Value> {
            const std::vector<std::wstring> lines = std::invoke(Get, As<C>(c));
            if (lines.empty()) return std::nullopt;
            core::TextList list;
            for (const std::wstring& line : lines) list.items.push_back(Narrow(line));
            return core::Value{list};
          }};
}

}  // namespace dorvane::fw
