/*
 * Takes settings text through its whole round: bytes are decoded to UTF-16, parsed into an
 * IniDocument, read or edited by section and key, written out as text and encoded again. The
 * conversion for files without a byte-order mark is passed in as a function, and these tests pass
 * Latin-1, where each byte is one character, so results can be written down exactly. Decode,
 * Encode and Parsed are the short forms of these steps, and ExpectRereadsTheSame closes the circle
 * for a document that was changed. The value helpers for integers, booleans and lists work on
 * plain strings and are tested apart from the document, and the last tests try size, NUL
 * characters and files cut short.
 */
#include "core/ini.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/common/latin1.h"

namespace dorvane::core {
namespace {

using latin1::Latin1ToUtf16;
using latin1::Utf16ToLatin1;

DecodedText Decode(std::string_view bytes) { return DecodeText(bytes, Latin1ToUtf16); }
std::string Encode(std::u16string_view text, TextEncoding encoding) {
  return EncodeText(text, encoding, Utf16ToLatin1);
}

IniDocument Parsed(std::u16string_view text) {
  IniDocument document;
  document.Parse(text);
  return document;
}

// What a reload of the written file would hold.
void ExpectRereadsTheSame(const IniDocument& document) {
  // Compares whole documents, so a lost section, key or value counts as a difference as well as a
  // changed one. The written text is printed on failure.
  EXPECT_TRUE(Parsed(document.Text()) == document) << Utf16ToLatin1(document.Text());
}

// Holds what a hand-edited file may contain: comments, blank lines, indented lines, and blanks
// around a key and its value. WrittenForm shows which of these are gone after writing.
const std::u16string realisticFile =
    u"; Dorvane settings\r\n"
    u"\r\n"
    u"[FrmMain]\r\n"
    u"FormVersion=0\r\n"
    u"Flags=0\r\n"
    u"PixelsPerInch=96\r\n"
    u"MinMaxPos(1920x1080)=-1,-1,-1,-1\r\n"
    u"MinMaxPos=-1,-1,-1,-1\r\n"
    u"NormPos(1920x1080)=100,50,733,644\r\n"
    u"NormPos=100,50,733,644\r\n"
    u"  ; the options\r\n"
    u"\tToggleSwitchMakeSoundOnScreenChange_Checked = TRUE  \r\n"
    u"\r\n";

// ---- Encodings ----

TEST(IniEncoding, ByteOrderMarkChoosesTheEncodingAndIsRemoved) {
  // The UTF-16 strings contain NUL bytes, so they are given with their length: 2 bytes of mark, 6
  // for the three characters and 4 for the surrogate pair D83D DDB1 make 12.
  struct Case {
    std::string bytes;
    TextEncoding encoding;
  };
  // "[\u00E9]" followed by U+1F5B1 in each encoding.
  const Case cases[] = {
      {"\xEF\xBB\xBF[\xC3\xA9]\xF0\x9F\x96\xB1", TextEncoding::Utf8},
      {std::string("\xFF\xFE[\0\xE9\0]\0\x3D\xD8\xB1\xDD", 12), TextEncoding::Utf16Le},
      {std::string("\xFE\xFF\0[\0\xE9\0]\xD8\x3D\xDD\xB1", 12), TextEncoding::Utf16Be},
  };
  for (const Case& c : cases) {
    const DecodedText decoded = Decode(c.bytes);
    EXPECT_EQ(decoded.encoding, c.encoding);
    EXPECT_EQ(decoded.text, u"[\u00E9]\U0001F5B1");
    // Encoding puts the mark back, so the bytes must match from the first one on.
    EXPECT_EQ(Encode(decoded.text, c.encoding), c.bytes);
  }
}

TEST(IniEncoding, WithoutMarkTheWholeFileGoesToTheAnsiDecoder) {
  // Two bytes of the UTF-8 mark or one byte of a UTF-16 mark are not a mark. They belong to the
  // text, and the decoder must receive them too.
  const std::string inputs[] = {"[S]\r\nk=\xE9", "\xEF\xBB[S]", "\xFE[S]", std::string(1, '\xFF')};
  for (const std::string& bytes : inputs) {
    std::string seen;
    // Keeps a copy of what the decoder is given, so that the test sees whether any bytes were
    // removed before the call.
    const DecodedText decoded = DecodeText(bytes, [&](std::string_view ansi) {
      seen = ansi;
      return Latin1ToUtf16(ansi);
    });
    EXPECT_EQ(decoded.encoding, TextEncoding::Ansi);
    EXPECT_EQ(seen, bytes);
    EXPECT_EQ(decoded.text, Latin1ToUtf16(bytes));
    EXPECT_EQ(Encode(decoded.text, TextEncoding::Ansi), bytes);
  }
}

TEST(IniEncoding, MarkedDecodersLeaveTheAnsiDecoderAlone) {
  // A call would throw out of the test and fail it, which proves that a marked file does not reach
  // this decoder even when nothing follows the mark.
  const AnsiDecoder failing = [](std::string_view) -> std::u16string {
    throw std::logic_error("ANSI decoder called");
  };
  EXPECT_EQ(DecodeText("\xEF\xBB\xBF", failing).text, u"");
  EXPECT_EQ(DecodeText("\xFF\xFE", failing).encoding, TextEncoding::Utf16Le);
}

// A marked file whose store became empty keeps its mark, so that the next read
// and every later write keep the encoding.
TEST(IniEncoding, EmptyTextIsTheMarkAloneAndAnEmptyAnsiFile) {
  // Empty ANSI text must come back as no bytes without the encoder being asked.
  const AnsiEncoder failing = [](std::u16string_view) -> std::string {
    throw std::logic_error("ANSI encoder called");
  };
  EXPECT_EQ(EncodeText(u"", TextEncoding::Ansi, failing), "");
  EXPECT_EQ(Encode(u"", TextEncoding::Utf8), "\xEF\xBB\xBF");
  EXPECT_EQ(Encode(u"", TextEncoding::Utf16Le), "\xFF\xFE");
  EXPECT_EQ(Encode(u"", TextEncoding::Utf16Be), "\xFE\xFF");
  for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
    const DecodedText again = Decode(Encode(u"", encoding));
    EXPECT_EQ(again.encoding, encoding);
    EXPECT_EQ(again.text, u"");
  }
}

TEST(IniEncoding, IllFormedBytesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  // The pieces "a\xFF" and "b" are separate literals because a hexadecimal escape takes in every
  // hex digit that follows, and b is one. Two bytes of an unfinished three-byte sequence give one
  // replacement character, not two. In the five-byte UTF-16 cases, 2 bytes are the mark and 2 are
  // the k, and the odd one left over becomes the replacement.
  const Case cases[] = {
      {"\xEF\xBB\xBF"
       "a\xFF"
       "b",
       u"a\uFFFDb"},
      {"\xEF\xBB\xBF"
       "k=\xE2\x82",
       u"k=\uFFFD"},                                 // cut inside a sequence
      {std::string("\xFF\xFEk\0=", 5), u"k\uFFFD"},  // odd byte count
      {std::string("\xFE\xFF\0k\0", 5), u"k\uFFFD"},
      {std::string("\xFF\xFE\0", 3), u"\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes).text, c.text);
}

TEST(IniEncoding, UnpairedSurrogatesSurviveUtf16AndBecomeReplacementsInUtf8) {
  // A high surrogate without its low half and a low one without its high half. The literal is
  // split because b would otherwise be read as part of the escape.
  const std::u16string text =
      u"a\xD800"
      u"b\xDC00";
  for (TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
    const DecodedText decoded = Decode(Encode(text, encoding));
    EXPECT_EQ(decoded.text, text);
    EXPECT_EQ(decoded.encoding, encoding);
  }
  // UTF-8 has no form for a lone surrogate, so each one is written as EF BF BD, the bytes of
  // U+FFFD, and cannot be recovered by reading back.
  EXPECT_EQ(Encode(text, TextEncoding::Utf8),
            "\xEF\xBB\xBF"
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

// ---- Reading ----

TEST(IniReading, RealisticFile) {
  const IniDocument document = Parsed(realisticFile);
  EXPECT_EQ(document.Sections(), std::vector<std::u16string>{u"FrmMain"});
  // Keys come in file order. The size in parentheses is just part of the name, so NormPos and
  // NormPos(1920x1080) are separate keys.
  EXPECT_EQ(
      document.Keys(u"FrmMain"),
      (std::vector<std::u16string>{u"FormVersion", u"Flags", u"PixelsPerInch",
                                   u"MinMaxPos(1920x1080)", u"MinMaxPos", u"NormPos(1920x1080)",
                                   u"NormPos", u"ToggleSwitchMakeSoundOnScreenChange_Checked"}));
  EXPECT_EQ(document.ReadValue(u"FrmMain", u"NormPos(1920x1080)"), u"100,50,733,644");
  EXPECT_EQ(document.ReadValue(u"FrmMain", u"ToggleSwitchMakeSoundOnScreenChange_Checked"),
            u"TRUE");
  // A missing key and a missing section give the same nullopt, which differs from the empty text
  // of a key without a value.
  EXPECT_EQ(document.ReadValue(u"FrmMain", u"Missing"), std::nullopt);
  EXPECT_EQ(document.ReadValue(u"Missing", u"Flags"), std::nullopt);
}

TEST(IniReading, EveryLineEndReadsTheSame) {
  const IniDocument expected = Parsed(u"[S]\r\na=1\r\nb=2\r\n[T]\r\nc=3\r\n");
  // CRLF, LF and CR may be mixed in one file. An LF followed by a CR is two line ends, and the
  // empty line between them is skipped. The last line needs no end.
  const std::u16string variants[] = {
      u"[S]\na=1\nb=2\n[T]\nc=3\n",
      u"[S]\ra=1\rb=2\r[T]\rc=3\r",
      u"[S]\r\na=1\nb=2\r[T]\n\rc=3",
      u"[S]\n\n\r\r\n\r\na=1\rb=2\r\n[T]\nc=3",
  };
  for (const std::u16string& text : variants) {
    EXPECT_TRUE(Parsed(text) == expected) << Utf16ToLatin1(text);
  }
  EXPECT_EQ(expected.Keys(u"S"), (std::vector<std::u16string>{u"a", u"b"}));
}

TEST(IniReading, LinesAreSplitAndTrimmed) {
  struct Case {
    std::u16string line;
    std::u16string key;
    std::u16string value;
  };
  // The first = splits the line, so "key = = x=" has the value "= x=". A semicolon starts a
  // comment only at the front of a line. "[s] ; c" does not end with a bracket, so it is no header
  // but a key without a value.
  const Case cases[] = {
      {u"  key  =  value  ", u"key", u"value"},
      {u"\tkey\t=\tv a\tl\t", u"key", u"v a\tl"},
      {u"key = = x=", u"key", u"= x="},
      {u"key=;not a comment", u"key", u";not a comment"},
      {u"=value", u"", u"value"},
      {u"flag", u"flag", u""},
      {u"flag  =  ", u"flag", u""},
      {u"#hash=1", u"#hash", u"1"},
      {u"[open=1", u"[open", u"1"},
      {u"[s] ; c", u"[s] ; c", u""},
      {u"a\u00A0=\u00A0b", u"a\u00A0", u"\u00A0b"},  // only spaces and tabs are blanks
  };
  for (const Case& c : cases) {
    const IniDocument document = Parsed(u"[S]\n" + c.line + u"\n");
    EXPECT_EQ(document.Keys(u"S"), std::vector<std::u16string>{c.key}) << Utf16ToLatin1(c.line);
    EXPECT_EQ(document.ReadValue(u"S", c.key), c.value) << Utf16ToLatin1(c.line);
  }
}

TEST(IniReading, SkippedLines) {
  // Lines before the first header are dropped, and "[ no section yet" is no header because its
  // bracket is not closed. Inside S the single characters [ and ] are ordinary keys, while
  // comments are skipped even when indented, so k is 3.
  const IniDocument document =
      Parsed(u"orphan=1\n[ no section yet\n;[Hidden]\n[S]\n;k=1\n  ;k=2\n\t\n   \n[\n]\nk=3\n");
  EXPECT_EQ(document.Sections(), std::vector<std::u16string>{u"S"});
  EXPECT_EQ(document.Keys(u"S"), (std::vector<std::u16string>{u"[", u"]", u"k"}));
  EXPECT_EQ(document.ReadValue(u"S", u"k"), u"3");
}

TEST(IniReading, SectionHeaders) {
  struct Case {
    std::u16string line;
    std::u16string name;
  };
  // The name lies between the first and the last bracket of the line, with blanks at its ends
  // removed. The header is recognised before the = and the semicolon inside it are looked at, so
  // [k=v] and [;x] are sections.
  const Case cases[] = {
      {u"[FrmMain]", u"FrmMain"},
      {u"  [ Frm Main\t]  ", u"Frm Main"},
      {u"[]", u""},
      {u"[a]b]", u"a]b"},
      {u"[[x]]", u"[x]"},
      {u"[k=v]", u"k=v"},
      {u"[;x]", u";x"},
  };
  for (const Case& c : cases) {
    const IniDocument document = Parsed(c.line + u"\nk=v");
    EXPECT_EQ(document.Sections(), std::vector<std::u16string>{c.name}) << Utf16ToLatin1(c.line);
    EXPECT_EQ(document.ReadValue(c.name, u"k"), u"v");
  }
}

TEST(IniReading, NamesMatchWithoutRegardToAsciiCase) {
  const IniDocument document = Parsed(u"[FrmMain]\nPixelsPerInch=96\n\u00C9cran=1\n");
  EXPECT_EQ(document.ReadValue(u"frmmain", u"PIXELSPERINCH"), u"96");
  EXPECT_TRUE(document.SectionExists(u"FRMMAIN"));
  // The ASCII letters of the name may differ in case, but the accented capital must match as it
  // stands; the small form in the next check is another name.
  EXPECT_TRUE(document.ValueExists(u"frmMAIN", u"\u00C9CRAN"));
  EXPECT_FALSE(document.ValueExists(u"FrmMain", u"\u00E9cran"));
  // Addressed exactly as given: blanks are part of the name.
  EXPECT_FALSE(document.SectionExists(u" FrmMain"));
  EXPECT_FALSE(document.ValueExists(u"FrmMain", u"PixelsPerInch "));
}

TEST(IniReading, RepeatedSectionReopensTheFirst) {
  // Headers that differ in case or inner blanks lead back to the first one, whose position and
  // spelling stay. The keys c and d therefore join a in Main, after Other has begun.
  const IniDocument document = Parsed(u"[Main]\na=1\n[Other]\nb=2\n[MAIN]\nc=3\n[ main ]\nd=4\n");
  EXPECT_EQ(document.Sections(), (std::vector<std::u16string>{u"Main", u"Other"}));
  EXPECT_EQ(document.Keys(u"main"), (std::vector<std::u16string>{u"a", u"c", u"d"}));
  EXPECT_EQ(document.Keys(u"other"), std::vector<std::u16string>{u"b"});
}

TEST(IniReading, RepeatedKeyReplacesTheValueInPlace) {
  // Flags goes from 1 to 2, to empty through the bare line, and to 3. It stays the first key of S
  // and keeps its first spelling.
  const IniDocument document =
      Parsed(u"[S]\nFlags=1\nOther=x\nFLAGS=2\n[T]\nz=0\n[s]\nflags\n[S]\nflags=3\n");
  EXPECT_EQ(document.Keys(u"S"), (std::vector<std::u16string>{u"Flags", u"Other"}));
  EXPECT_EQ(document.ReadValue(u"S", u"Flags"), u"3");
  // A bare key is a value too: it replaces the 1 with empty text instead of leaving it alone.
  EXPECT_EQ(Parsed(u"[S]\nk=1\nk\n").ReadValue(u"S", u"k"), u"");
}

TEST(IniReading, KeyWithoutValueExistsAndReadsEmpty) {
  const IniDocument document = Parsed(u"[S]\nbare\nempty=\n");
  // ValueExists is true for an empty value, whether or not the line had an =.
  EXPECT_TRUE(document.ValueExists(u"S", u"bare"));
  EXPECT_EQ(document.ReadValue(u"S", u"bare"), u"");
  EXPECT_TRUE(document.ValueExists(u"S", u"empty"));
  EXPECT_FALSE(document.ValueExists(u"S", u"none"));
  EXPECT_FALSE(document.ValueExists(u"T", u"bare"));
}

TEST(IniReading, ParseReplacesTheContent) {
  IniDocument document = Parsed(u"[Old]\na=1\n");
  // A second Parse starts from nothing; it does not merge into what was there.
  document.Parse(u"[New]\nb=2\n");
  EXPECT_EQ(document.Sections(), std::vector<std::u16string>{u"New"});
  EXPECT_FALSE(document.SectionExists(u"Old"));
  document.Clear();
  EXPECT_TRUE(document.Sections().empty());
  EXPECT_FALSE(document.ValueExists(u"New", u"b"));
}

// ---- Writing ----

TEST(IniWriting, WrittenForm) {
  // Comments, blank lines and the blanks around keys and values are not kept. Each section is
  // written as its header, its keys and one blank line, with CRLF throughout.
  EXPECT_EQ(Parsed(realisticFile).Text(),
            u"[FrmMain]\r\n"
            u"FormVersion=0\r\n"
            u"Flags=0\r\n"
            u"PixelsPerInch=96\r\n"
            u"MinMaxPos(1920x1080)=-1,-1,-1,-1\r\n"
            u"MinMaxPos=-1,-1,-1,-1\r\n"
            u"NormPos(1920x1080)=100,50,733,644\r\n"
            u"NormPos=100,50,733,644\r\n"
            u"ToggleSwitchMakeSoundOnScreenChange_Checked=TRUE\r\n"
            u"\r\n");
  // A section without keys is still written, a bare key gains its =, and a key with an empty name
  // starts its line with the =.
  EXPECT_EQ(Parsed(u"[A]\n[B]\nbare\n =x\n").Text(), u"[A]\r\n\r\n[B]\r\nbare=\r\n=x\r\n\r\n");
}

TEST(IniWriting, NoSectionWritesNothing) {
  // A key ahead of any section has no section to be stored in, so nothing of it is left to write.
  const std::u16string texts[] = {u"", u"; only a comment\r\n", u"key=before any section\n",
                                  u"\r\n\r\n"};
  for (const std::u16string& text : texts) EXPECT_EQ(Parsed(text).Text(), u"");
}

TEST(IniWriting, ChangesKeepOrderAndSpelling) {
  IniDocument document = Parsed(u"; c\n[FrmMain]\nFlags=0\nNormPos=1,2,3,4\n[Other]\nx=1\n");
  // Names are found whatever their case, and the spelling already in the document stays: writing
  // FLAGS changes Flags. New keys go to the end of their section and new sections to the end of
  // the document.
  document.WriteValue(u"frmmain", u"FLAGS", u"8");
  document.WriteValue(u"FRMMAIN", u"PixelsPerInch", u"120");
  document.WriteValue(u"New", u"k", u"");
  document.WriteValue(u"other", u"x", u"2");
  EXPECT_EQ(document.Text(),
            u"[FrmMain]\r\nFlags=8\r\nNormPos=1,2,3,4\r\nPixelsPerInch=120\r\n\r\n"
            u"[Other]\r\nx=2\r\n\r\n"
            u"[New]\r\nk=\r\n\r\n");
  EXPECT_EQ(document.ReadValue(u"FrmMain", u"flags"), u"8");
}

TEST(IniWriting, DeletingKeepsTheOtherLookupsRight) {
  IniDocument document = Parsed(u"[A]\nk1=1\nk2=2\nk3=3\n[B]\nx=1\n[C]\ny=1\n");
  // Removing k1 moves k2 and k3 forward, so a lookup that kept the old positions would now change
  // the wrong key. The k1 written afterwards is new and goes last.
  EXPECT_TRUE(document.DeleteKey(u"a", u"K1"));
  EXPECT_FALSE(document.DeleteKey(u"A", u"k1"));
  EXPECT_FALSE(document.DeleteKey(u"Z", u"k2"));
  document.WriteValue(u"A", u"k3", u"three");
  document.WriteValue(u"A", u"k1", u"one");
  // The same holds for sections: C moves into the place of B, and the write to C must follow it. B
  // then returns as a new section at the end.
  EXPECT_TRUE(document.EraseSection(u"b"));
  EXPECT_FALSE(document.EraseSection(u"B"));
  document.WriteValue(u"C", u"y", u"2");
  document.WriteValue(u"B", u"x", u"3");
  EXPECT_EQ(document.Text(),
            u"[A]\r\nk2=2\r\nk3=three\r\nk1=one\r\n\r\n[C]\r\ny=2\r\n\r\n[B]\r\nx=3\r\n\r\n");
}

// Small and large sections and documents find their names differently; both must
// follow removals.
TEST(IniWriting, RemovalsKeepLookupsRightAtEverySize) {
  for (int count : {3, 8, 9, 100}) {
    IniDocument document;
    // Each turn adds one key to the section Keys and one section of its own, so the two kinds of
    // lookup grow together.
    for (int i = 0; i < count; ++i) {
      document.WriteValue(u"Keys", u"Key" + IntegerText(i), IntegerText(i));
      document.WriteValue(u"Section" + IntegerText(i), u"k", IntegerText(i));
    }
    // Removes numbers 0, 3, 6 and so on, through names spelled in another case.
    for (int i = 0; i < count; i += 3) {
      EXPECT_TRUE(document.DeleteKey(u"KEYS", u"KEY" + IntegerText(i)));
      EXPECT_TRUE(document.EraseSection(u"SECTION" + IntegerText(i)));
    }
    for (int i = 0; i < count; ++i) {
      // The number is also the value, so a lookup that lands on a neighbour is noticed.
      const std::optional<std::u16string> expected =
          i % 3 == 0 ? std::nullopt : std::optional(IntegerText(i));
      EXPECT_EQ(document.ReadValue(u"keys", u"key" + IntegerText(i)), expected) << count;
      EXPECT_EQ(document.ReadValue(u"section" + IntegerText(i), u"K"), expected) << count;
    }
    // Number 1 was not removed, so both writes must change what is there and add nothing.
    document.WriteValue(u"keys", u"KEY1", u"again");
    document.WriteValue(u"section1", u"k", u"again");
    // With Key0 gone, Key1 is first. Among the sections Keys comes first, and Section1 follows it
    // because Section0 was erased.
    EXPECT_EQ(document.Keys(u"Keys").front(), u"Key1");
    EXPECT_EQ(document.Sections()[1], u"Section1");
    EXPECT_EQ(document.ReadValue(u"Keys", u"Key1"), u"again");
    EXPECT_EQ(document.ReadValue(u"Section1", u"k"), u"again");
    ExpectRereadsTheSame(document);
  }
}

TEST(IniWriting, EntriesThatWouldReadBackDifferentlyAreRefused) {
  struct Entry {
    std::u16string section;
    std::u16string key;
    std::u16string value;
  };
  // Each of these would come back as something else: a line break would start another line, blanks
  // at the ends would be trimmed, an = in the key would split too early, and a leading semicolon
  // would make a comment. The last one would be written as "[k=v]" and read as a header.
  const Entry refused[] = {
      {u"S\r\n[T]", u"k", u"v"}, {u"S", u"k\n", u"v"}, {u"S", u"k", u"v\rw=1"},
      {u" S", u"k", u"v"},       {u"S\t", u"k", u"v"}, {u"S", u" k", u"v"},
      {u"S", u"k ", u"v"},       {u"S", u"k", u" v"},  {u"S", u"k", u"v\t"},
      {u"S", u"k=1", u"v"},      {u"S", u";k", u"v"},  {u"S", u"[k", u"v]"},
  };
  for (const Entry& e : refused) {
    IniDocument document;
    EXPECT_FALSE(IniDocument::CanWrite(e.section, e.key, e.value));
    EXPECT_THROW(document.WriteValue(e.section, e.key, e.value), std::invalid_argument);
    // The refused write must leave no trace, not even the section it would have created.
    EXPECT_TRUE(document.Sections().empty());
  }
  // These look alike but are unambiguous once written: "[k]=" does not end with a bracket,
  // "k]=[v]" does not begin with one, and "[;S]" is a header. NUL and a lone surrogate pass
  // because the comparison stays in UTF-16 text.
  const Entry accepted[] = {
      {u"", u"", u""},       {u"[S]", u"k", u"v"},     {u";S", u"k", u"v"},
      {u"S", u"k;", u";v"},  {u"S", u"[k", u"v"},      {u"S", u"[k]", u""},
      {u"S", u"k]", u"[v]"}, {u"S", u"a b", u"=c d="}, {u"S", std::u16string(1, u'\0'), u"\xD800"},
  };
  for (const Entry& e : accepted) {
    IniDocument document;
    document.WriteValue(e.section, e.key, e.value);
    EXPECT_EQ(document.ReadValue(e.section, e.key), e.value);
    ExpectRereadsTheSame(document);
  }
}

// ---- Values ----

TEST(IniValues, Integers) {
  struct Case {
    std::u16string text;
    std::int32_t value;
  };
  // Blanks may lead but not follow. $, x and 0x introduce hexadecimal, which may fill all 32 bits
  // and is then taken as two's complement: $FFFFFFFF is -1, and with a minus in front it is 1.
  // Leading zeros do not count towards the length. Empty text reads as 0.
  const Case readable[] = {
      {u"", 0},
      {u"0", 0},
      {u"96", 96},
      {u"-1", -1},
      {u"+7", 7},
      {u"-0", 0},
      {u"  \t-12", -12},
      {u"000000000000000000042", 42},
      {u"2147483647", 2147483647},
      {u"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {u"$ff", 255},
      {u"$Ff", 255},
      {u"x1A", 26},
      {u"X1a", 26},
      {u"0x10", 16},
      {u"0X10", 16},
      {u"-$10", -16},
      {u"+0x10", 16},
      {u"$7FFFFFFF", 2147483647},
      {u"$80000000", std::numeric_limits<std::int32_t>::min()},
      {u"$FFFFFFFF", -1},
      {u"$000000000FFFFFFFF", -1},
      {u"-$FFFFFFFF", 1},
      {u"-$80000000", std::numeric_limits<std::int32_t>::min()},
  };
  for (const Case& c : readable) {
    EXPECT_EQ(ParseInteger(c.text), c.value) << Utf16ToLatin1(c.text);
  }
  // A single blank is unreadable although empty text is not. Decimal numbers must fit the signed
  // range, and $100000000 needs a 33rd bit. The prefix takes one zero only, so 00x1 fails, and a
  // full-width digit is not a digit here.
  const std::u16string unreadable[] = {
      u" ",           u"+",           u"-",
      u"$",           u"x",           u"0x",
      u"-$",          u"12 ",         u"1 2",
      u"12a",         u"- 1",         u"+-1",
      u"$-1",         u"$ 1",         u"0x-1",
      u"00x1",        u"$G",          u"1.0",
      u"1e3",         u"2147483648",  u"-2147483649",
      u"4294967296",  u"99999999999", u"$100000000",
      u"0x123456789", u"\uFF11",      std::u16string(u"1\0", 2),
  };
  for (const std::u16string& text : unreadable) {
    EXPECT_EQ(ParseInteger(text), std::nullopt) << Utf16ToLatin1(text);
  }
}

TEST(IniValues, IntegerTexts) {
  for (std::int32_t value : {0, 7, -1, 644, std::numeric_limits<std::int32_t>::max(),
                             std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(ParseInteger(IntegerText(value)), value);
  }
  // Written as a subtraction because 2147483648 does not fit a 32-bit int and the minus would be
  // applied to it afterwards.
  EXPECT_EQ(IntegerText(-2147483647 - 1), u"-2147483648");
  EXPECT_EQ(IntegerText(100), u"100");
  EXPECT_EQ(InvalidIntegerText(u"12a"), u"'12a' is not a valid integer value");
  EXPECT_EQ(InvalidIntegerText(u""), u"'' is not a valid integer value");
}

TEST(IniValues, Booleans) {
  struct Case {
    std::u16string text;
    std::optional<bool> value;
  };
  // The four words for each answer are compared whole and without regard to case. Other text is
  // read as an integer, where anything but 0 is true; this makes the empty text false and leaves
  // 2147483648 without an answer.
  const Case cases[] = {
      {u"TRUE", true},
      {u"true", true},
      {u"Yes", true},
      {u"y", true},
      {u"FALSE", false},
      {u"fAlSe", false},
      {u"no", false},
      {u"N", false},
      {u"1", true},
      {u"-1", true},
      {u"$10", true},
      {u"0", false},
      {u"", false},
      {u"00", false},
      {u"T", std::nullopt},
      {u"yes!", std::nullopt},
      {u"TRUE,", std::nullopt},
      {u"TRUE YES", std::nullopt},
      {u"on", std::nullopt},
      {u"2147483648", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBoolean(c.text), c.value) << Utf16ToLatin1(c.text);

  // The caller's lists may be separated by commas, blanks or tabs, and empty places between
  // separators are skipped.
  EXPECT_EQ(ParseBoolean(u"on", u" on,,enabled ", u"off"), true);
  EXPECT_EQ(ParseBoolean(u"ENABLED", u" on,,enabled ", u"off"), true);
  EXPECT_EQ(ParseBoolean(u"OFF", u"on", u"off\tdisabled"), false);
  // Lists given by the caller replace the usual words, so TRUE no longer counts.
  EXPECT_EQ(ParseBoolean(u"TRUE", u"on", u"off"), std::nullopt);
  EXPECT_EQ(ParseBoolean(u"", u", ,", u""), false);  // empty lists hold no empty word
  // The list for true is consulted first, which settles a word that is in both.
  EXPECT_EQ(ParseBoolean(u"same", u"same", u"same"), true);
}

TEST(IniValues, BooleanTexts) {
  EXPECT_EQ(BooleanText(true), u"TRUE");
  EXPECT_EQ(BooleanText(false), u"FALSE");
  // The first word of the list is the one written, after any separators in front of it.
  EXPECT_EQ(BooleanText(true, u" , On, Yes", u"Off"), u"On");
  EXPECT_EQ(BooleanText(false, u"On", u"\tOff No"), u"Off");
  for (bool value : {false, true}) {
    // Lists without a word fall back to 1 and 0, which ParseBoolean reads as integers, so the
    // value survives even then.
    EXPECT_EQ(BooleanText(value, u"", u" , "), value ? u"1" : u"0");
    EXPECT_EQ(ParseBoolean(BooleanText(value, u"", u""), u"", u""), value);
  }
}

TEST(IniValues, ListFields) {
  using Fields = std::vector<std::u16string>;
  struct Case {
    std::u16string text;
    Fields fields;
  };
  // A comma together with the blanks around it is one separator, and a run of blanks alone is one
  // too, so "733  644" gives two fields. Two commas enclose an empty field and a comma at either
  // end leaves one there. Text with nothing but blanks has no fields, not one empty field.
  const Case cases[] = {
      {u"100,50,733,644", {u"100", u"50", u"733", u"644"}},
      {u"-1,-1,-1,-1", {u"-1", u"-1", u"-1", u"-1"}},
      {u" 100 , 50,\t733  644 ", {u"100", u"50", u"733", u"644"}},
      {u"1,,3", {u"1", u"", u"3"}},
      {u"1 , , 3", {u"1", u"", u"3"}},
      {u",2", {u"", u"2"}},
      {u"1,", {u"1", u""}},
      {u"1, ", {u"1", u""}},
      {u",", {u"", u""}},
      {u"x", {u"x"}},
      {u"", {}},
      {u" \t ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitFields(c.text), c.fields) << Utf16ToLatin1(c.text);
}

// ---- Robustness ----

// Processor time, so that other work on the machine does not count.
double SecondsFor(const std::function<void()>& work) {
  const std::clock_t start = std::clock();
  work();
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// About 10 MB of UTF-8: the first line, then numbered lines.
std::string TenMegabytes(std::string_view first, std::string_view head, std::string_view tail) {
  std::string bytes = "\xEF\xBB\xBF";
  bytes.reserve(10'100'000);
  bytes += first;
  // The size is tested before each line, so the text may pass ten million bytes by less than one
  // round; the reserve leaves room for that. The number makes each name different, so no line
  // replaces an earlier one.
  for (int i = 0; bytes.size() < 10'000'000; ++i) {
    bytes += head;
    bytes += std::to_string(i);
    bytes += tail;
  }
  return bytes;
}

TEST(IniRobustness, TenMegabytesReadAndWriteBackInBoundedTime) {
  // One file has a single section with over 300,000 keys, the other about 270,000 sections with
  // one key each, so a slow search in either direction shows. The first gets an extra line end
  // because the written form closes a section with a blank line; the second has it in its tail.
  const std::string files[] = {
      TenMegabytes("[FrmMain]\r\n", "NormPos(", ")=100,50,733,644\r\n") + "\r\n",
      TenMegabytes("", "[Monitor", "]\r\nPixelsPerInch=96\r\n\r\n"),
  };
  IniDocument documents[2];
  for (int i = 0; i < 2; ++i) {
    std::string written;
    const double seconds = SecondsFor([&] {
      documents[i].Parse(Decode(files[i]).text);
      written = Encode(documents[i].Text(), TextEncoding::Utf8);
    });
    // Both files are already in the written form, so reading and writing must give back every
    // byte.
    EXPECT_EQ(written, files[i]);
    EXPECT_LT(seconds, 10.0);
    std::printf("%zu bytes, %zu sections: %.2f s\n", files[i].size(),
                documents[i].Sections().size(), seconds);
  }
  EXPECT_EQ(documents[0].ReadValue(u"frmmain", u"normpos(123456)"), u"100,50,733,644");
  EXPECT_EQ(documents[1].ReadValue(u"MONITOR123456", u"pixelsperinch"), u"96");

  IniDocument& document = documents[0];
  const double seconds = SecondsFor([&] {
    // The highest number written is 299,997, which the file already holds, so these writes replace
    // values and add no keys. NormPos(3) is changed, while 4 is not a multiple of 3 and keeps its
    // old value.
    for (int i = 0; i < 100'000; ++i) {
      document.WriteValue(u"FrmMain", u"NormPos(" + IntegerText(i * 3) + u")", u"1,2,3,4");
    }
  });
  EXPECT_LT(seconds, 10.0);
  EXPECT_EQ(document.ReadValue(u"FrmMain", u"NormPos(3)"), u"1,2,3,4");
  EXPECT_EQ(document.ReadValue(u"FrmMain", u"NormPos(4)"), u"100,50,733,644");
}

TEST(IniRobustness, LongLines) {
  // 65,536 characters each for the section, the key and the value, so no length up to that may be
  // cut off.
  const std::u16string longText(64 * 1024, u'w');
  const IniDocument document =
      Parsed(u"[" + longText + u"]\r\n" + longText + u"=" + longText + u"\r\nk=" + longText);
  EXPECT_EQ(document.ReadValue(longText, longText), longText);
  EXPECT_EQ(document.ReadValue(longText, u"k"), longText);
  ExpectRereadsTheSame(document);

  // The same length in blanks before a key must be trimmed away entirely.
  EXPECT_EQ(Parsed(u"[S]\r\n" + std::u16string(64 * 1024, u' ') + u"k=v").Keys(u"S"),
            std::vector<std::u16string>{u"k"});
}

TEST(IniRobustness, NulBytes) {
  // NUL bytes are no mark, so they go to the ANSI decoder and come back one character per byte.
  // Without a header they belong to no section, and nothing is written.
  const DecodedText decoded = Decode(std::string(100'000, '\0'));
  EXPECT_EQ(decoded.encoding, TextEncoding::Ansi);
  EXPECT_EQ(decoded.text.size(), 100'000u);
  EXPECT_EQ(Parsed(decoded.text).Text(), u"");

  // NUL neither ends the text nor counts as a blank: it stays part of the section, the key and the
  // value, which is why S without it is not found below.
  const IniDocument withNul = Parsed(std::u16string(u"[S\0]\nk\0=\0", 9));
  EXPECT_EQ(withNul.ReadValue(std::u16string(u"S\0", 2), std::u16string(u"k\0", 2)),
            std::u16string(u"\0", 1));
  EXPECT_FALSE(withNul.SectionExists(u"S"));
}

TEST(IniRobustness, FileCutShort) {
  struct Case {
    std::string bytes;
    std::u16string text;  // written form
  };
  // A last line without its end is still read. The unfinished "[Oth" becomes a bare key of S,
  // while "[S" has no section before it and is dropped. In the UTF-16 case, 15 bytes are the mark,
  // six whole characters and half of the v, which turns into the replacement character.
  const Case cases[] = {
      {"[S]\r\nkey=val", u"[S]\r\nkey=val\r\n\r\n"},
      {"[S]\r\nk=v\r", u"[S]\r\nk=v\r\n\r\n"},
      {"[S]\r\nk=v\r\n[Oth", u"[S]\r\nk=v\r\n[Oth=\r\n\r\n"},
      {"[S", u""},
      {"\xEF\xBB\xBF[S]\nk=\xC3", u"[S]\r\nk=\uFFFD\r\n\r\n"},
      {std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0v", 15), u"[S]\r\nk=\uFFFD\r\n\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(Decode(c.bytes).text).Text(), c.text);
}

}  // namespace
}  // namespace dorvane::core
