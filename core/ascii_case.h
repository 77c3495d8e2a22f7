#pragma once
// Case-insensitive comparison as Windows' INI functions and file names compare
// ASCII letters, and as window definitions compare keywords, component names and
// True/False: only A-Z fold, whatever the locale.

#include <cstddef>
#include <string_view>

namespace dorvane::core {
namespace detail {

template <typename Char>
constexpr Char AsciiLower(Char c) {
  return (c >= Char('A') && c <= Char('Z')) ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <typename Char>
constexpr bool EqualsIgnoringCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace detail

constexpr char AsciiLower(char c) { return detail::AsciiLower(c); }
constexpr char16_t AsciiLower(char16_t c) { return detail::AsciiLower(c); }
constexpr wchar_t AsciiLower(wchar_t c) { return detail::AsciiLower(c); }

constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return detail::EqualsIgnoringCase(a, b); }
constexpr bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return detail::EqualsIgnoringCase(a, b);
}
constexpr bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) { return detail::EqualsIgnoringCase(a, b); }

}  // namespace dorvane::core
