/*
 * Keeps INI settings in memory as ordered sections of ordered entries and converts them from and
 * to file bytes. DecodeText produces the text that Parse reads; Text writes the document out again
 * and EncodeText turns it into bytes. Beside each list stands a NameIndex that maps names to
 * positions without regard to case, so a change to a list must be matched in its index. Comments,
 * blank lines and outer spacing are not stored, so reading and writing a file normalizes it. The
 * free functions at the end convert single values to and from integers, booleans and field lists.
 */
#include "core/ini.h"

#include <stdexcept>
#include <utility>

#include "core/ascii_case.h"
#include "core/utf.h"

namespace dorvane::core {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Only space and tab count as blanks; other Unicode spaces are ordinary text and survive trimming.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

std::u16string_view TrimLeft(std::u16string_view s) {
  std::size_t start = 0;
  while (start < s.size() && IsBlank(s[start])) ++start;
  return s.substr(start);
}

std::u16string_view TrimRight(std::u16string_view s) {
  std::size_t end = s.size();
  while (end > 0 && IsBlank(s[end - 1])) --end;
  return s.substr(0, end);
}

std::u16string_view Trim(std::u16string_view s) { return TrimRight(TrimLeft(s)); }

bool HasLineBreak(std::u16string_view s) {
  for (char16_t c : s) {
    if (IsLineBreak(c)) return true;
  }
  return false;
}

// An empty text counts as trimmed. Parse strips outer blanks, so a part that fails this test would
// not read back as it was written.
bool IsTrimmed(std::u16string_view s) { return s.empty() || (!IsBlank(s.front()) && !IsBlank(s.back())); }

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string text;
  // The extra unit is for the replacement character that an odd byte count adds.
  text.reserve(bytes.size() / 2 + 1);
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    // The bytes 41 00 in little-endian order give high 0x00 and low 0x41, the letter A. Surrogates
    // are copied as they come, without a check for pairs.
    const unsigned high = bigEndian ? byte(i) : byte(i + 1);
    const unsigned low = bigEndian ? byte(i + 1) : byte(i);
    text += static_cast<char16_t>((high << 8) | low);
  }
  // A lone last byte cannot form a unit, so it leaves a visible mark instead of vanishing.
  if (i < bytes.size()) text += kReplacement;
  return text;
}

void AppendUtf16(std::string& out, std::u16string_view text, bool bigEndian) {
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    // U+20AC is written as AC 20 in little-endian order and as 20 AC in big-endian order.
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// Calls onWord for each word of a list of words separated by commas and blanks.
template <typename OnWord>
void ForEachWord(std::u16string_view list, OnWord onWord) {
  // Runs of separators collapse: "a,, b" gives "a" and "b", and no empty word is passed on. onWord
  // returns true to stop the walk.
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (IsBlank(list[i]) || list[i] == u',')) ++i;
    const std::size_t start = i;
    while (i < list.size() && !IsBlank(list[i]) && list[i] != u',') ++i;
    if (i > start && onWord(list.substr(start, i - start))) return;
  }
}

// The text is compared with whole words, so an empty text or one with a blank or comma in it is
// never found.
bool ListHolds(std::u16string_view list, std::u16string_view text) {
  bool found = false;
  ForEachWord(list, [&](std::u16string_view word) {
    found = EqualsIgnoringCase(word, text);
    return found;
  });
  return found;
}

// The fallback is returned when the list holds nothing but separators.
std::u16string FirstWord(std::u16string_view list, std::u16string_view fallback) {
  std::u16string first(fallback);
  ForEachWord(list, [&](std::u16string_view word) {
    first = word;
    return true;
  });
  return first;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

// Without a mark the bytes go to decodeAnsi, even if they happen to be UTF-8. The encoding is
// returned with the text so that a later EncodeText can keep the file's form.
DecodedText DecodeText(std::string_view bytes, const AnsiDecoder& decodeAnsi) {
  if (bytes.starts_with(kUtf8Mark)) {
    return {Utf8ToUtf16(bytes.substr(kUtf8Mark.size())), TextEncoding::Utf8};
  }
  if (bytes.starts_with(kUtf16LeMark)) {
    return {DecodeUtf16(bytes.substr(kUtf16LeMark.size()), false), TextEncoding::Utf16Le};
  }
  if (bytes.starts_with(kUtf16BeMark)) {
    return {DecodeUtf16(bytes.substr(kUtf16BeMark.size()), true), TextEncoding::Utf16Be};
  }
  return {decodeAnsi(bytes), TextEncoding::Ansi};
}

std::string EncodeText(std::u16string_view text, TextEncoding encoding, const AnsiEncoder& encodeAnsi) {
  std::string bytes;
  switch (encoding) {
    // Empty text skips the encoder and gives no bytes. The Unicode encodings still write their
    // mark, so an empty UTF-8 document is three bytes long.
    case TextEncoding::Ansi: return text.empty() ? std::string() : encodeAnsi(text);
    case TextEncoding::Utf8:
      bytes = kUtf8Mark;
      bytes += Utf16ToUtf8(text);
      break;
    case TextEncoding::Utf16Le:
      bytes.reserve(kUtf16LeMark.size() + 2 * text.size());
      bytes = kUtf16LeMark;
      AppendUtf16(bytes, text, false);
      break;
    case TextEncoding::Utf16Be:
      bytes.reserve(kUtf16BeMark.size() + 2 * text.size());
      bytes = kUtf16BeMark;
      AppendUtf16(bytes, text, true);
      break;
  }
  return bytes;
}

std::size_t IniDocument::NameIndex::Hash(std::u16string_view name) {
  // FNV-1a over the folded name, so that names equal without regard to case
  // hash alike.
  std::uint64_t hash = 14695981039346656037u;
  for (char16_t c : name) {
    hash = (hash ^ AsciiLower(c)) * 1099511628211u;
  }
  // Folds the upper half into the lower, because the table uses just the low bits and a 32-bit
  // size_t would drop the rest.
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

template <typename Items>
std::size_t IniDocument::NameIndex::Find(const Items& items, std::u16string_view name, std::size_t hash) const {
  // A short list has no table at all and is searched in order; count_ then says how many items
  // have been added.
  if (slots_.empty()) {
    for (std::size_t i = 0; i < count_; ++i) {
      if (EqualsIgnoringCase(items[i].Name(), name)) return i;
    }
    return kNotFound;
  }
  const std::size_t mask = slots_.size() - 1;
  // The mask needs a power of two as the slot count: 4 * kLinearCount has to be one, and doubling
  // keeps it so. The loop has no bound of its own and relies on the empty slots that Insert
  // maintains.
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    // An empty slot ends the search, which works because single slots are never emptied: a
    // deletion rebuilds the whole index.
    if (slot.position == kNotFound) return kNotFound;
    // The stored hash filters out most mismatches cheaply, but different names can share a hash,
    // so the name decides.
    if (slot.hash == hash && EqualsIgnoringCase(items[slot.position].Name(), name)) {
      return slot.position;
    }
  }
}

template <typename Items>
void IniDocument::NameIndex::Add(const Items& items, std::size_t position, std::size_t hash) {
  // Expects position to be the number of items added before. The item that takes the count above
  // kLinearCount triggers the move to a table: count_ restarts at zero and the earlier items are
  // hashed and inserted first.
  if (slots_.empty()) {
    if (++count_ <= kLinearCount) return;
    count_ = 0;
    for (std::size_t i = 0; i < position; ++i) Insert(i, Hash(items[i].Name()));
  }
  Insert(position, hash);
}

void IniDocument::NameIndex::Insert(std::size_t position, std::size_t hash) {
  // At most half full, so that probe runs stay short and always end.
  if (2 * (count_ + 1) > slots_.size()) {
    // Built under the name old and then swapped, so that old ends up with the previous slots.
    // Their stored hashes spare a second look at the names, and the doubled table has room for
    // them without growing again.
    std::vector<Slot> old(slots_.empty() ? 4 * kLinearCount : 2 * slots_.size());
    old.swap(slots_);
    count_ = 0;
    for (const Slot& slot : old) {
      if (slot.position != kNotFound) Insert(slot.position, slot.hash);
    }
  }
  // Taken after any growth, since the slot count may just have changed.
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].position != kNotFound) i = (i + 1) & mask;
  slots_[i] = Slot{position, hash};
  ++count_;
}

template <typename Items>
void IniDocument::NameIndex::Rebuild(const Items& items) {
  // Starting from nothing also returns a list that has become short to the linear search.
  Clear();
  for (std::size_t i = 0; i < items.size(); ++i) Add(items, i, Hash(items[i].Name()));
}

void IniDocument::NameIndex::Clear() {
  slots_.clear();
  count_ = 0;
}

// The pointer is good only until the entries change.
const IniDocument::Entry* IniDocument::Section::Find(std::u16string_view key) const {
  const std::size_t found = keys.Find(entries, key, NameIndex::Hash(key));
  return found == NameIndex::kNotFound ? nullptr : &entries[found];
}

// An existing key keeps its place and its spelling; only the value is replaced. Nothing is checked
// here: WriteValue does that first, and Parse passes pieces of a single trimmed line.
void IniDocument::Section::SetValue(std::u16string_view key, std::u16string_view value) {
  const std::size_t hash = NameIndex::Hash(key);
  const std::size_t found = keys.Find(entries, key, hash);
  if (found != NameIndex::kNotFound) {
    Entry& entry = entries[found];
    // Cuts the line just behind the equals sign: "Width=100" with key size 5 becomes "Width=", and
    // then the new value is added. The value must not point into this line, which is cut before
    // the value is read.
    entry.line.resize(entry.keySize + 1);
    entry.line += value;
    return;
  }
  Entry entry;
  entry.line.reserve(key.size() + 1 + value.size());
  entry.line += key;
  entry.line += u'=';
  entry.line += value;
  // The size marks where the key ends, so an equals sign inside the value causes no confusion.
  entry.keySize = key.size();
  entries.push_back(std::move(entry));
  keys.Add(entries, entries.size() - 1, hash);
}

// Replaces the former contents. Sections with the same name are merged, and of repeated keys the
// last value wins at the first one's place.
void IniDocument::Parse(std::u16string_view text) {
  Clear();
  Section* current = nullptr;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && !IsLineBreak(text[end])) ++end;
    const std::u16string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    // CR LF is one line break; CR or LF alone ends a line too.
    if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n') ++pos;

    if (line.empty() || line.front() == u';') continue;
    // The whole line decides, so "[x=1]" is a header and not an entry. Blanks inside the brackets
    // are trimmed: "[ Main ]" names the section "Main".
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
      // Safe to hold: sections are only added here, and current is renewed at once.
      current = &SectionFor(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    // Entries ahead of the first header belong to no section and are dropped.
    if (current == nullptr) continue;
    // The first equals sign splits the line: "a=b=c" is key "a" with value "b=c".
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos) {
      // A line without an equals sign becomes a key with an empty value, and Text writes it back
      // with the sign added.
      current->SetValue(line, {});
    } else {
      current->SetValue(TrimRight(line.substr(0, equals)), TrimLeft(line.substr(equals + 1)));
    }
  }
}

std::u16string IniDocument::Text() const {
  std::size_t size = 0;
  for (const Section& section : sections_) {
    // Six units for the brackets and the two line breaks around the section's entries; the two
    // below are an entry's own line break. The total is exact, so the text is built in one
    // allocation.
    size += section.name.size() + 6;
    for (const Entry& entry : section.entries) size += entry.line.size() + 2;
  }
  std::u16string text;
  text.reserve(size);
  for (const Section& section : sections_) {
    text += u'[';
    text += section.name;
    text += u"]\r\n";
    for (const Entry& entry : section.entries) {
      text += entry.line;
      text += u"\r\n";
    }
    text += u"\r\n";
  }
  return text;
}

void IniDocument::Clear() {
  sections_.clear();
  // The index holds positions in the list just emptied and must go with it.
  sectionIndex_.Clear();
}

bool IniDocument::SectionExists(std::u16string_view section) const { return FindSection(section) != nullptr; }

bool IniDocument::ValueExists(std::u16string_view section, std::u16string_view key) const {
  const Section* found = FindSection(section);
  return found != nullptr && found->Find(key) != nullptr;
}

// An absent key gives nullopt, while a key with nothing after its equals sign gives an empty
// string.
std::optional<std::u16string> IniDocument::ReadValue(std::u16string_view section, std::u16string_view key) const {
  const Section* found = FindSection(section);
  const Entry* entry = found == nullptr ? nullptr : found->Find(key);
  if (entry == nullptr) return std::nullopt;
  return std::u16string(entry->Value());
}

void IniDocument::WriteValue(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  // Checked before SectionFor, so that a refused write does not leave a new empty section behind.
  if (!CanWrite(section, key, value)) {
    throw std::invalid_argument("settings entry cannot be written as an INI line");
  }
  SectionFor(section).SetValue(key, value);
}

// The section stays even when its last key is removed.
bool IniDocument::DeleteKey(std::u16string_view section, std::u16string_view key) {
  const std::size_t found = sectionIndex_.Find(sections_, section, NameIndex::Hash(section));
  if (found == NameIndex::kNotFound) return false;
  Section& target = sections_[found];
  const std::size_t removed = target.keys.Find(target.entries, key, NameIndex::Hash(key));
  if (removed == NameIndex::kNotFound) return false;
  // Every later position moves, so the index is built anew, in the same linear
  // time as the erase itself.
  target.entries.erase(target.entries.begin() + static_cast<std::ptrdiff_t>(removed));
  target.keys.Rebuild(target.entries);
  return true;
}

bool IniDocument::EraseSection(std::u16string_view section) {
  const std::size_t removed = sectionIndex_.Find(sections_, section, NameIndex::Hash(section));
  if (removed == NameIndex::kNotFound) return false;
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(removed));
  // The sections behind the erased one have moved up. Their own key indexes hold positions within
  // each section and remain valid.
  sectionIndex_.Rebuild(sections_);
  return true;
}

std::vector<std::u16string> IniDocument::Sections() const {
  std::vector<std::u16string> names;
  names.reserve(sections_.size());
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

// An unknown section and one without entries both give an empty list; SectionExists tells them
// apart.
std::vector<std::u16string> IniDocument::Keys(std::u16string_view section) const {
  std::vector<std::u16string> keys;
  const Section* found = FindSection(section);
  if (found == nullptr) return keys;
  keys.reserve(found->entries.size());
  for (const Entry& entry : found->entries) keys.emplace_back(entry.Name());
  return keys;
}

// Accepts what Parse would read back unchanged from the lines that Text writes.
bool IniDocument::CanWrite(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  for (std::u16string_view part : {section, key, value}) {
    if (HasLineBreak(part) || !IsTrimmed(part)) return false;
  }
  // Key "a=b" with value "c" would come back as key "a" with value "b=c".
  if (key.find(u'=') != std::u16string_view::npos) return false;
  // Such a line would be skipped as a comment when read.
  if (key.starts_with(u';')) return false;
  // Key "[x" with value "1]" would be written as "[x=1]" and read as a section header. Either of
  // the two alone does no harm.
  return !(key.starts_with(u'[') && value.ends_with(u']'));
}

// Order and letter case count here, although look-ups ignore case. The indexes are left out
// because they follow from the lists.
bool operator==(const IniDocument& a, const IniDocument& b) {
  if (a.sections_.size() != b.sections_.size()) return false;
  for (std::size_t i = 0; i < a.sections_.size(); ++i) {
    const IniDocument::Section& x = a.sections_[i];
    const IniDocument::Section& y = b.sections_[i];
    if (x.name != y.name || x.entries.size() != y.entries.size()) return false;
    for (std::size_t k = 0; k < x.entries.size(); ++k) {
      // The key size tells "a=b=c" apart from "a=b" "=c", which cannot be read
      // back but could be written in theory.
      if (x.entries[k].line != y.entries[k].line || x.entries[k].keySize != y.entries[k].keySize) {
        return false;
      }
    }
  }
  return true;
}

const IniDocument::Section* IniDocument::FindSection(std::u16string_view name) const {
  const std::size_t found = sectionIndex_.Find(sections_, name, NameIndex::Hash(name));
  return found == NameIndex::kNotFound ? nullptr : &sections_[found];
}

// Finds the section or appends it, keeping the spelling of its first appearance. The reference
// holds only until a section is added or erased.
IniDocument::Section& IniDocument::SectionFor(std::u16string_view name) {
  const std::size_t hash = NameIndex::Hash(name);
  const std::size_t found = sectionIndex_.Find(sections_, name, hash);
  if (found != NameIndex::kNotFound) return sections_[found];
  sections_.emplace_back().name = name;
  sectionIndex_.Add(sections_, sections_.size() - 1, hash);
  return sections_.back();
}

std::optional<std::int32_t> ParseInteger(std::u16string_view text) {
  // A wholly empty text is zero, but one of blanks alone is refused below because no digits are
  // left.
  if (text.empty()) return 0;
  std::u16string_view rest = TrimLeft(text);
  bool negative = false;
  if (!rest.empty() && (rest.front() == u'+' || rest.front() == u'-')) {
    negative = rest.front() == u'-';
    rest.remove_prefix(1);
  }
  std::size_t prefix = 0;
  // The sign comes before the prefix, as in "-$10". The prefixes "$", "x" and "0x" all mean
  // hexadecimal.
  if (rest.starts_with(u'$') || rest.starts_with(u'x') || rest.starts_with(u'X')) {
    prefix = 1;
  } else if (rest.starts_with(u"0x") || rest.starts_with(u"0X")) {
    prefix = 2;
  }
  rest.remove_prefix(prefix);
  // A sign or a prefix without digits is not a number.
  if (rest.empty()) return std::nullopt;

  if (prefix > 0) {
    std::uint32_t bits = 0;
    for (char16_t c : rest) {
      const int digit = HexDigit(c);
      // If the top four bits are in use, the next shift would lose them. Leading zeros are
      // therefore unlimited, but at most eight significant digits fit.
      if (digit < 0 || (bits >> 28) != 0) return std::nullopt;
      bits = (bits << 4) | static_cast<std::uint32_t>(digit);
    }
    if (negative) bits = 0u - bits;
    // The bits are taken as a signed pattern, so "$FFFFFFFF" is -1.
    return static_cast<std::int32_t>(bits);
  }

  // Accumulated as the magnitude, whose limit is one more on the negative side.
  const std::uint32_t limit = negative ? 2147483648u : 2147483647u;
  std::uint32_t magnitude = 0;
  for (char16_t c : rest) {
    if (c < u'0' || c > u'9') return std::nullopt;
    const auto digit = static_cast<std::uint32_t>(c - u'0');
    // The limit test is rearranged so that it cannot overflow. For the last digit of 2147483648
    // the bound is (2147483647 - 8) / 10 = 214748363, less than the 214748364 read so far, so it
    // fails; with a minus sign the bound is 214748364 and it passes.
    if (magnitude > (limit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  // Negated while unsigned, where 2147483648 is representable; the conversion then gives the
  // lowest int32.
  return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
}

std::u16string InvalidIntegerText(std::u16string_view text) {
  std::u16string message = u"'";
  message += text;
  message += u"' is not a valid integer value";
  return message;
}

std::u16string IntegerText(std::int32_t value) {
  const bool negative = value < 0;
  // Unsigned, so that the most negative value has a magnitude too.
  std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  std::u16string digits;
  // Runs at least once, so zero gives "0". Digits come out lowest first and go in at the front: 42
  // yields 2, then 4.
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits.insert(digits.begin(), u'-');
  return digits;
}

std::optional<bool> ParseBoolean(std::u16string_view text, std::u16string_view trueTexts,
                                 std::u16string_view falseTexts) {
  // The word lists come before the number, and the true list first, so a word in both lists means
  // true.
  if (ListHolds(trueTexts, text)) return true;
  if (ListHolds(falseTexts, text)) return false;
  // Other texts count as numbers: "2" is true, and an empty text is zero and so false unless a
  // number cannot be read, which gives nullopt.
  const std::optional<std::int32_t> number = ParseInteger(text);
  if (!number) return std::nullopt;
  return *number != 0;
}

// Writes the first word of the matching list, or 1 and 0 when the list has no words.
std::u16string BooleanText(bool value, std::u16string_view trueTexts, std::u16string_view falseTexts) {
  return value ? FirstWord(trueTexts, u"1") : FirstWord(falseTexts, u"0");
}

// Blanks or a comma with blanks around it separate fields: "a, b c" gives three. Two commas
// enclose an empty field, so "a,,b" gives "a", "" and "b".
std::vector<std::u16string> SplitFields(std::u16string_view text) {
  std::vector<std::u16string> fields;
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  skipBlanks();
  // A text that is empty or all blanks has no fields, not one empty field.
  if (i == text.size()) return fields;
  for (;;) {
    // A field is empty only when a comma stands here, and that comma is consumed below, so every
    // round moves forward.
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i]) && text[i] != u',') ++i;
    fields.emplace_back(text.substr(start, i - start));
    skipBlanks();
    if (i == text.size()) break;
    if (text[i] == u',') {
      ++i;
      skipBlanks();
      // A comma at the end announces one more field: "a," gives "a" and an empty one.
      if (i == text.size()) {
        fields.emplace_back();
        break;
      }
    }
  }
  return fields;
}

}  // namespace dorvane::core
