#pragma once
// UTF-8 <-> UTF-16 without the platform, so that the portable code and its tests
// agree with what the Win32 layer shows. Ill-formed input becomes U+FFFD.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dorvane::core {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Decodes the code point at text[i] and moves i past the bytes it read. Overlong
// forms, surrogates, values past U+10FFFF and cut sequences give nothing.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& i);
bool IsValidUtf8(std::string_view text);
// Appends a code point up to U+10FFFF as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace dorvane::core
