#pragma once
// Latin-1 in place of the system's code page, for tests of the portable code:
// every byte is one character, and a character past U+00FF becomes '?'.

#include <string>
#include <string_view>

namespace dorvane::latin1 {

inline std::u16string Latin1ToUtf16(std::string_view bytes) {
  std::u16string text;
  for (char c : bytes) text += static_cast<char16_t>(static_cast<unsigned char>(c));
  return text;
}

inline std::string Utf16ToLatin1(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) bytes += c <= 0xFF ? static_cast<char>(c) : '?';
  return bytes;
}

}  // namespace dorvane::latin1
