/*
 * Turns a definition's values into the integers, colours and font styles that property setters
 * take, accepting only the names in its two tables, spelled exactly, case included.
 */
#include "framework/properties.h"

#include <limits>
#include <utility>

namespace dorvane::fw {
namespace {

constexpr std::pair<std::string_view, TColor> kColorNames[] = {
    {"clBlack", clBlack},
    {"clBlue", clBlue},
    {"clLime", clLime},
    {"clWhite", clWhite},
    {"clNone", clNone},
    {"clBtnFace", clBtnFace},
    {"clWindow", clWindow},
    {"clWindowText", clWindowText},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnHighlight", clBtnHighlight},
};

constexpr EnumName<unsigned> kFontStyleNames[] = {
    {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};

}  // namespace

int Int(const core::Value& value, core::IntegerRange range) { return core::IntegerInRange(AsInteger(value), range); }

TColor ColorFromValue(const core::Value& value) {
  if (std::holds_alternative<std::int64_t>(value)) {
    const std::int64_t v = AsInteger(value);
    // Both the signed and the unsigned spelling of the same 32 bits pass: -16777201 and 4278190095
    // each become 0xFF00000F in the cast below.
    if (v < std::numeric_limits<std::int32_t>::min() || v > 0xFFFFFFFFLL) {
      throw std::invalid_argument("colour out of range");
    }
    return static_cast<TColor>(static_cast<std::uint32_t>(v));
  }
  const std::string& name = AsIdentifier(value);
  for (const auto& [key, color] : kColorNames) {
    if (key == name) return color;
  }
  throw std::invalid_argument("unknown colour " + name);
}

// The values are ORed together, so order and repeats make no difference and an empty set gives 0;
// an unknown name throws from EnumFromName.
unsigned FontStyleFromSet(const std::vector<std::string>& names) {
  unsigned style = 0;
  for (const std::string& name : names) style |= EnumFromName(kFontStyleNames, name);
  return style;
}

}  // namespace dorvane::fw
