// libFuzzer target for the settings file: the input is decoded as each
// encoding, read, written back and read again, its values go through the
// conversions, and an entry cut from it is written into the document. Any
// broken promise aborts, so that libFuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/ini.h"
#include "tests/common/latin1.h"

namespace {

using namespace dorvane::core;

void Check(bool condition, const char* promise) {
  if (condition) return;
  std::fprintf(stderr, "broken: %s\n", promise);
  std::abort();
}

using dorvane::latin1::Latin1ToUtf16;
using dorvane::latin1::Utf16ToLatin1;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

void CheckValueConversions(std::u16string_view value) {
  if (const std::optional<std::int32_t> number = ParseInteger(value)) {
    Check(ParseInteger(IntegerText(*number)) == number, "integer text reads back");
  }
  const std::u16string message = InvalidIntegerText(value);
  // The message is the value with one character before it and 30 after: an empty value gives 31,
  // one of five characters gives 36.
  Check(message.size() == value.size() + 31 && message.substr(1, value.size()) == value,
        "integer error text holds the value");

  if (const std::optional<bool> flag = ParseBoolean(value)) {
    Check(ParseBoolean(BooleanText(*flag)) == flag, "boolean text reads back");
  }
  // The value as a word list of its own, against a list that cannot take over.
  Check(ParseBoolean(BooleanText(true, value, kFalseTexts), value, kFalseTexts) == true,
        "true text from a custom list reads back");
  Check(ParseBoolean(BooleanText(false, u"", value), u"", value) == false,
        "false text from a custom list reads back");

  const std::vector<std::u16string> fields = SplitFields(value);
  std::u16string joined;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    for (char16_t c : fields[i]) Check(c != u',' && !IsBlank(c), "fields hold no separator");
    if (i > 0) joined += u',';
    joined += fields[i];
    // The result is dropped: the call only puts the parser through the single fields, where a
    // crash would show.
    ParseInteger(fields[i]);
  }
  Check(SplitFields(joined) == fields, "joined fields split the same");
}

// Entries the program would write: cut from the input at '|'.
void CheckWrite(const IniDocument& original, std::u16string_view text) {
  std::u16string_view parts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t bar = text.find(u'|');
    // Without a further bar, find gives npos, substr takes all that is left and the remaining
    // parts stay empty: "s|k" has an empty value, while "s|k|v|w" gives s, k and v and drops the
    // w.
    parts[i] = text.substr(0, bar);
    text = bar == std::u16string_view::npos ? std::u16string_view() : text.substr(bar + 1);
  }
  const auto [section, key, value] = parts;
  IniDocument document = original;
  // Asked before the write, so that CanWrite and WriteValue are held to the same answer in both
  // directions: a throw needs false, a return needs true.
  const bool writable = IniDocument::CanWrite(section, key, value);
  try {
    document.WriteValue(section, key, value);
    Check(writable, "only writable entries are written");
  } catch (const std::invalid_argument&) {
    Check(!writable, "writable entries are written");
    Check(document == original, "a refused write changes nothing");
    return;
  }
  Check(document.ReadValue(section, key) == value, "written value reads");
  IniDocument reread;
  reread.Parse(document.Text());
  Check(reread == document, "written entry survives a reload");

  Check(document.DeleteKey(section, key), "written key can be deleted");
  Check(!document.ValueExists(section, key), "deleted key is gone");
  // Holds also when the key was the section's only one, so an empty section must remain until it
  // is erased.
  Check(document.SectionExists(section), "section stays when its key goes");
  Check(document.EraseSection(section), "section can be erased");
  Check(!document.SectionExists(section), "erased section is gone");
  // reread still holds the erased section from the first Parse, so the comparison passes only if
  // Parse replaces the old content instead of adding to it.
  reread.Parse(document.Text());
  Check(reread == document, "removals survive a reload");
}

void CheckDocument(const std::u16string& text) {
  IniDocument first;
  first.Parse(text);
  const std::u16string written = first.Text();
  Check(written.empty() == first.Sections().empty(), "text is empty exactly without sections");
  Check(written.empty() || written.ends_with(u"\r\n\r\n"), "text ends with an empty line");

  IniDocument second;
  second.Parse(written);
  Check(second == first, "written document reads back the same");
  // The second writing is compared with the first, not with the input, which may lack the empty
  // line at the end that written text must have.
  Check(second.Text() == written, "writing is stable");

  for (const std::u16string& section : first.Sections()) {
    Check(first.SectionExists(section), "listed section exists");
    for (const std::u16string& key : first.Keys(section)) {
      const std::optional<std::u16string> value = first.ReadValue(section, key);
      Check(value.has_value() && first.ValueExists(section, key), "listed key exists");
      // Whatever Parse lets in, CanWrite must accept, or an entry just read could not be written
      // back through WriteValue.
      Check(IniDocument::CanWrite(section, key, *value), "read entries are writable");
      CheckValueConversions(*value);
    }
  }
  // The same text serves again as the entry, so its section may be one the document already has.
  CheckWrite(first, text);
}

// Starts from decoded text rather than the raw bytes, so bytes that decoding cannot keep do not
// count as a failure.
void CheckEncodingRoundTrip(const DecodedText& decoded) {
  const std::string bytes = EncodeText(decoded.text, decoded.encoding, Utf16ToLatin1);
  const DecodedText again = DecodeText(bytes, Latin1ToUtf16);
  Check(again.text == decoded.text, "decoded text encodes back to itself");
  // Empty text leaves only the mark to tell the encoding, so EncodeText has to write it even when
  // nothing follows.
  Check(again.encoding == decoded.encoding, "encoding is kept, also by empty text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  struct Marked {
    std::string_view mark;
    TextEncoding encoding;
  };
  const Marked encodings[] = {
      {"", TextEncoding::Ansi},
      {"\xEF\xBB\xBF", TextEncoding::Utf8},
      {"\xFF\xFE", TextEncoding::Utf16Le},
      {"\xFE\xFF", TextEncoding::Utf16Be},
  };
  // The same bytes make different text each time: "[a" is two characters as Utf8, but the single
  // unit 0x615B as Utf16Le and 0x5B61 as Utf16Be.
  for (const Marked& marked : encodings) {
    const DecodedText decoded =
        DecodeText(std::string(marked.mark) + std::string(input), Latin1ToUtf16);
    // Unmarked input may begin with a mark of its own.
    Check(marked.mark.empty() || decoded.encoding == marked.encoding, "mark picks the encoding");
    CheckEncodingRoundTrip(decoded);
    CheckDocument(decoded.text);
  }
  return 0;
}
