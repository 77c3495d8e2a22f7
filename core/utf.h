#pragma once
// UTF-8 <-> UTF-16 without the platform, so that the portable code and its tests
// agree with what the Win32 layer shows. Ill-formed input becomes U+FFFD.

#include <string>
#include <string_view>

namespace dorvane::core {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace dorvane::core
