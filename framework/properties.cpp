#include "framework/properties.h"

#include <limits>

namespace dorvane::fw {
namespace {

template <typename E, std::size_t N>
E Lookup(const std::string& name, const std::pair<const char*, E> (&table)[N], const char* what) {
  for (const auto& [key, value] : table) {
    if (name == key) return value;
  }
  throw std::invalid_argument(std::string("unknown ") + what + " " + name);
}

}  // namespace

int Int(const core::Value& value) {
  const std::int64_t v = AsInteger(value);
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
    throw std::invalid_argument("integer out of range");
  }
  return static_cast<int>(v);
}

TColor ColorFromValue(const core::Value& value) {
  if (std::holds_alternative<std::int64_t>(value)) {
    const std::int64_t v = AsInteger(value);
    if (v < std::numeric_limits<std::int32_t>::min() || v > 0xFFFFFFFFLL) {
      throw std::invalid_argument("colour out of range");
    }
    return static_cast<TColor>(static_cast<std::uint32_t>(v));
  }
  return ColorFromName(AsIdentifier(value));
}

TAlign AlignFromName(const std::string& name) {
  static const std::pair<const char*, TAlign> table[] = {
      {"alNone", TAlign::alNone},   {"alTop", TAlign::alTop},     {"alBottom", TAlign::alBottom},
      {"alLeft", TAlign::alLeft},   {"alRight", TAlign::alRight}, {"alClient", TAlign::alClient},
  };
  return Lookup(name, table, "alignment");
}

TAlignment AlignmentFromName(const std::string& name) {
  static const std::pair<const char*, TAlignment> table[] = {
      {"taLeftJustify", TAlignment::taLeftJustify},
      {"taRightJustify", TAlignment::taRightJustify},
      {"taCenter", TAlignment::taCenter},
  };
  return Lookup(name, table, "text alignment");
}

TTextLayout TextLayoutFromName(const std::string& name) {
  static const std::pair<const char*, TTextLayout> table[] = {
      {"tlTop", TTextLayout::tlTop}, {"tlCenter", TTextLayout::tlCenter}, {"tlBottom", TTextLayout::tlBottom}};
  return Lookup(name, table, "text layout");
}

TCursor CursorFromName(const std::string& name) {
  static const std::pair<const char*, TCursor> table[] = {
      {"crDefault", TCursor::crDefault}, {"crHandPoint", TCursor::crHandPoint}};
  return Lookup(name, table, "cursor");
}

unsigned FontStyleFromSet(const std::vector<std::string>& names) {
  static const std::pair<const char*, unsigned> table[] = {
      {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
  unsigned style = 0;
  for (const std::string& name : names) style |= Lookup(name, table, "font style");
  return style;
}

}  // namespace dorvane::fw
