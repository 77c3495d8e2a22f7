#pragma once

// The program's settings file: an INI file held in memory and rewritten whole.
//
//   [FrmMain]
//   PixelsPerInch=96
//   NormPos(1920x1080)=100,50,733,644
//   ToggleSwitchMakeSoundOnScreenChange_Checked=TRUE
//
// Reading is forgiving: lines end with CR LF, LF or a lone CR; each line is
// trimmed of blanks (spaces and tabs); empty lines, lines that begin with ';'
// and lines before the first section are skipped; "[name]" opens a section;
// any other line is split at its first '=' into a key and a value (a line
// without '=' is a key whose value is empty). There are no inline comments:
// "k=v ;x" has the value "v ;x".
//
// Section and key names are matched without regard to case, folding the ASCII
// letters only: "Écran" and "écran" are two names. A name that occurs again
// refers to the first one: a repeated section header reopens that section, and
// a repeated key replaces the value in place, keeping the spelling and position
// of its first occurrence.
//
// Writing produces CR LF lines: "[name]", one "key=value" line per key, then an
// empty line, for each section in order. Comments, empty lines and text before
// the first section do not survive a write; names keep the spelling they were
// first read or written with.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane::core {

enum class TextEncoding { Ansi, Utf8, Utf16Le, Utf16Be };

// The system code page lives on the platform side, so ANSI text is converted by
// functions the caller supplies.
using AnsiDecoder = std::function<std::u16string(std::string_view)>;
using AnsiEncoder = std::function<std::string(std::u16string_view)>;

struct DecodedText {
  std::u16string text;
  TextEncoding encoding = TextEncoding::Ansi;
};

// Bytes that begin with a UTF-8 (EF BB BF), UTF-16 LE (FF FE) or UTF-16 BE
// (FE FF) byte-order mark are decoded in that encoding, without the mark;
// anything else is ANSI and goes to decodeAnsi, which is only called then.
// Ill-formed UTF-8 becomes U+FFFD, as does a last odd byte of UTF-16; unpaired
// UTF-16 surrogates are kept, so that such a file writes back unchanged.
DecodedText DecodeText(std::string_view bytes, const AnsiDecoder& decodeAnsi);

// The text in the encoding, led by its byte-order mark (ANSI has none and goes
// through encodeAnsi, which is only called then). Empty text gives the mark
// alone, so a marked file without sections still tells its encoding to the next
// read; empty ANSI text gives no bytes. Unpaired surrogates become U+FFFD in
// UTF-8 and stay as they are in UTF-16.
std::string EncodeText(std::u16string_view text, TextEncoding encoding, const AnsiEncoder& encodeAnsi);

class IniDocument {
 public:
  // Replaces the whole content with what the text holds.
  void Parse(std::u16string_view text);
  // The written form; empty when there is no section.
  std::u16string Text() const;
  void Clear();

  bool SectionExists(std::u16string_view section) const;
  // True for a key read from a line without '=' too.
  bool ValueExists(std::u16string_view section, std::u16string_view key) const;
  // Empty for a key without value; nothing when the key does not exist.
  std::optional<std::u16string> ReadValue(std::u16string_view section, std::u16string_view key) const;
  // Replaces an existing value in place, keeping the key's spelling; otherwise
  // appends the key to its section, and the section to the document when it is
  // new. Throws std::invalid_argument unless CanWrite(section, key, value).
  void WriteValue(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  // Both return false when there was nothing to remove.
  bool DeleteKey(std::u16string_view section, std::u16string_view key);
  bool EraseSection(std::u16string_view section);

  // Names in written order and in their kept spelling.
  std::vector<std::u16string> Sections() const;
  std::vector<std::u16string> Keys(std::u16string_view section) const;

  // Whether the entry can be written so that reading the text back gives the
  // same section, key and value. It cannot when a name or the value holds a
  // CR or LF, begins or ends with a blank, the key holds '=' or begins with
  // ';', or the line would read as a section header (a key beginning with '['
  // with a value ending in ']').
  static bool CanWrite(std::u16string_view section, std::u16string_view key, std::u16string_view value);

  // Same sections, keys and values in the same order and spelling.
  friend bool operator==(const IniDocument& a, const IniDocument& b);

 private:
  // Positions of named items, found by name without regard to case. The names
  // stay with the items, so that a lookup allocates nothing and each line of
  // a large file costs a single allocation.
  class NameIndex {
   public:
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
    static std::size_t Hash(std::u16string_view name);
    // Items are entries or sections, named by their Name().
    template <typename Items>
    std::size_t Find(const Items& items, std::u16string_view name, std::size_t hash) const;
    // Called for each item just appended to items, in order.
    template <typename Items>
    void Add(const Items& items, std::size_t position, std::size_t hash);
    template <typename Items>
    void Rebuild(const Items& items);
    void Clear();

   private:
    // Few names are compared one by one: a table for each small section
    // would cost more memory than a file of many sections can afford.
    static constexpr std::size_t kLinearCount = 8;
    struct Slot {
      std::size_t position = kNotFound;
      std::size_t hash = 0;
    };
    void Insert(std::size_t position, std::size_t hash);
    std::vector<Slot> slots_;  // open addressing; empty, or a power of two in size
    std::size_t count_ = 0;
  };

  struct Entry {
    std::u16string line;  // "key=value", as it is written
    std::size_t keySize = 0;
    std::u16string_view Name() const { return std::u16string_view(line).substr(0, keySize); }
    std::u16string_view Value() const { return std::u16string_view(line).substr(keySize + 1); }
  };
  struct Section {
    std::u16string name;
    std::vector<Entry> entries;
    NameIndex keys;
    std::u16string_view Name() const { return name; }
    const Entry* Find(std::u16string_view key) const;
    void SetValue(std::u16string_view key, std::u16string_view value);
  };

  const Section* FindSection(std::u16string_view name) const;
  Section& SectionFor(std::u16string_view name);

  std::vector<Section> sections_;
  NameIndex sectionIndex_;
};

// Integers. After optional leading blanks and an optional '+' or '-' come
// decimal digits, or hexadecimal digits (either case) after "$", "x", "X",
// "0x" or "0X". Decimal numbers must lie in the signed 32-bit range.
// Hexadecimal digits give the 32 bits of the number, so $FFFFFFFF reads as -1
// and $80000000 as -2147483648; more than 32 bits cannot be read, and '-'
// negates the bits modulo 2^32. The empty text reads as 0; anything else,
// trailing blanks and blanks alone included, gives nothing.
std::optional<std::int32_t> ParseInteger(std::u16string_view text);
// "'<text>' is not a valid integer value"
std::u16string InvalidIntegerText(std::u16string_view text);
// Decimal.
std::u16string IntegerText(std::int32_t value);

// Lists of words separated by commas and blanks.
inline constexpr std::u16string_view kTrueTexts = u"TRUE, YES, Y";
inline constexpr std::u16string_view kFalseTexts = u"FALSE, NO, N";

// A word of trueTexts (compared without regard to ASCII case) reads as true,
// then a word of falseTexts as false, then an integer as true unless it is 0
// (the empty text included); anything else gives nothing.
std::optional<bool> ParseBoolean(std::u16string_view text, std::u16string_view trueTexts = kTrueTexts,
                                 std::u16string_view falseTexts = kFalseTexts);
// The first word of the matching list, or "1" / "0" when that list is empty.
std::u16string BooleanText(bool value, std::u16string_view trueTexts = kTrueTexts,
                           std::u16string_view falseTexts = kFalseTexts);

// The fields of a list such as "100,50,733,644" or "100 50, 733". Blanks
// around a comma belong to the separator; each comma ends a field, so a
// missing number leaves an empty field in its place ("1,,3" gives "1", "",
// "3") and the positions of the others hold. Blanks alone separate fields as
// well. Text without a field (empty or blanks only) gives no fields.
std::vector<std::u16string> SplitFields(std::u16string_view text);

}  // namespace dorvane::core
