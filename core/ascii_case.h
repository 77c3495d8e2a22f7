#pragma once
// Case-insensitive comparison as Windows' INI functions and file names compare
// ASCII letters: only A-Z fold, whatever the locale.

#include <cstddef>
#include <string_view>

namespace dorvane::core {

constexpr char16_t AsciiLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

constexpr bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace dorvane::core
