/*
 * Builds a temporary name from a number, recognises such names again, and decides from name and
 * time whether a found file was left behind. The check accepts more than the builder makes,
 * shorter numbers and other letter case, so a name built here passes it.
 */
#include "core/temporary_file.h"

#include "core/ascii_case.h"

namespace dorvane::core {
namespace {

constexpr std::u16string_view kPrefix = u"dvn";
constexpr std::u16string_view kExtension = u".tmp";

bool IsHexDigit(char16_t c) {
  const char16_t lower = AsciiLower(c);
  return (c >= u'0' && c <= u'9') || (lower >= u'a' && lower <= u'f');
}

}  // namespace

std::u16string TemporaryFileName(std::uint32_t unique) {
  std::u16string name(kPrefix);
  // Goes from the top four bits down, so leading zeros are kept and the number has eight digits
  // for any value.
  for (int shift = 28; shift >= 0; shift -= 4) {
    name += u"0123456789ABCDEF"[(unique >> shift) & 0xF];
  }
  name += kExtension;
  return name;
}

bool IsTemporaryFileName(std::u16string_view name) {
  // 8 to 15 characters: "dvn.tmp", with 7, has no digit. Testing the length first keeps the substr
  // calls below in range and the prefix and extension from overlapping.
  if (name.size() < kPrefix.size() + 1 + kExtension.size() || name.size() > kPrefix.size() + 8 + kExtension.size()) {
    return false;
  }
  if (!EqualsIgnoringCase(name.substr(0, kPrefix.size()), kPrefix) ||
      !EqualsIgnoringCase(name.substr(name.size() - kExtension.size()), kExtension)) {
    return false;
  }
  for (char16_t c : name.substr(kPrefix.size(), name.size() - kPrefix.size() - kExtension.size())) {
    if (!IsHexDigit(c)) return false;
  }
  return true;
}

bool IsLeftTemporaryFile(std::u16string_view name, std::uint64_t lastWritten, std::uint64_t processStarted) {
  // A file written at the very moment of the start is kept, since the comparison is strict.
  return IsTemporaryFileName(name) && lastWritten < processStarted;
}

}  // namespace dorvane::core
