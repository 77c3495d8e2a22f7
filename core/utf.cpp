/*
 * Converts both ways through single code points: DecodeUtf8 feeds the surrogate split, and joined
 * surrogates feed AppendUtf8. DecodeUtf8 only reports ill-formed input; IsValidUtf8 stops at it,
 * while Utf8ToUtf16 puts in the replacement character and goes on. Their loops end because each
 * decoding consumes at least one byte.
 */
#include "core/utf.h"

#include <cstdint>

namespace dorvane::core {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// The caller must ensure i < text.size(), as the lead byte is read without a test.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& i) {
  // Plain char may be signed; without the cast a byte such as 0xC3 could turn negative and spoil
  // the comparisons and shifts.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t cp = 0;
  // The smallest value that needs this many bytes. C0 80 decodes to 0, below 0x80, and is refused
  // as overlong.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    // A continuation byte without a lead, or 0xF8 and above: only this byte is consumed.
    return std::nullopt;
  }
  for (int k = 0; k < extra; ++k) {
    // The byte that does not fit is left unread and starts the next decoding: E2 41 becomes U+FFFD
    // and then "A".
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  // Tested after the whole sequence is read, so ED A0 80, the surrogate D800, gives one
  // replacement and not three.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (!DecodeUtf8(text, i)) return false;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input, since no sequence gives more UTF-16 units than it has bytes.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = DecodeUtf8(text, i).value_or(kReplacement);
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D, and the lower ten,
      // 0x200, give DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // Only a first guess: a single unit can need three bytes.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    char32_t cp = unit;
    // The length test must come before text[i + 1] is read. A high surrogate at the end, or before
    // anything but a low one, is replaced below.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace dorvane::core
