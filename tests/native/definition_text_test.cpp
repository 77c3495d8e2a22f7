/*
 * Feeds definition text to ParseDefinition and compares the Node tree, the single value or the
 * error that comes back with hand-written expectations. Text that must parse goes through
 * parse_ok, which turns a parse error into a test failure, and parse_value wraps one value in a
 * minimal object before doing the same. Text that must fail is given to ParseDefinition directly,
 * so that the line carried by the DefinitionParseError can be checked. The long sample and its
 * expected tree are written separately, so a change to one needs the matching change in the other.
 */
#include "core/definition_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace dorvane::core {
namespace {

// Non-ASCII text is spelled with escapes so the sources read the same under
// any compiler source charset.
const std::string e_acute = "\xC3\xA9";
const std::string grinning_face = "\xF0\x9F\x98\x80";  // U+1F600

// Gives a literal the type std::int64_t, so that the expected Value is built from a 64-bit integer
// and not from a plain int.
std::int64_t integer(std::int64_t value) { return value; }

// A parse error is recorded as a non-fatal failure with its message and the text, and an empty
// Node is returned, so the calling test runs on with its remaining cases. Other exceptions pass
// through.
Node parse_ok(const std::string& text) {
  try {
    return ParseDefinition(text);
  } catch (const DefinitionParseError& error) {
    ADD_FAILURE() << "unexpected parse error: " << error.what() << "\nin:\n" << text;
    return {};
  }
}

// Parses a one-object file holding `Value = <value_text>` and returns the value.
Value parse_value(const std::string& value_text) {
  const Node node = parse_ok("object A: T\n  Value = " + value_text + "\nend\n");
  // The empty Node that parse_ok returns after an error has no properties, so the count is checked
  // before the first one is taken.
  if (node.properties.size() != 1) {
    ADD_FAILURE() << "expected one property from: " << value_text;
    return Value{};
  }
  return node.properties[0].value;
}

// The Hint mixes quoted runs, character codes and raw UTF-8: #39 adds a quote, #233 an e acute,
// and the doubled quote after the d stands for a single one.
const std::string realistic_window =
    "object FrmMain: TFrmMain\n"
    "  Left = 0\n"
    "  Top = -8\n"
    "  Caption = 'Ostrel Informatique'\n"
    "  Font.Name = 'Segoe UI'\n"
    "  Font.Height = -12\n"
    "  Font.Style = [fsBold, fsUnderline]\n"
    "  BorderIcons = []\n"
    "  Position = poScreenCenter\n"
    "  OnCreate = FormCreate\n"
    "  Visible = False\n"
    "  TitleColor = $FF0000\n"
    "  Color = clWindow\n"
    "  Hint = 'Line '#39'quoted'#39' '#233't'#233' d''" +
    e_acute + "t" + e_acute +
    "'\n"
    "  Opacity = 0.75\n"
    "  Notes = 'first part, ' +\n"
    "    'second part'\n"
    "  Lines.Strings = (\n"
    "    'first'\n"
    "    ''\n"
    "    'second' +\n"
    "      ' continued')\n"
    "  Empty.Strings = ()\n"
    "  object PanelLeft: TPanel\n"
    "    Align = alClient\n"
    "    object BtnOk: TButton\n"
    "      Caption = '&OK'\n"
    "      Default = True\n"
    "    end\n"
    "  end\n"
    "  object StatusBar: TStatusBar\n"
    "  end\n"
    "end\n";

// The inner nodes come first because each outer one takes them as children in its initialiser.
// Words such as True and poScreenCenter stay Identifier values, and pieces joined by + are one
// text: 'second' + ' continued' leaves Lines.Strings with three entries, not four.
Node realistic_window_tree() {
  Node button{"BtnOk", "TButton", {{"Caption", "&OK"}, {"Default", Identifier{"True"}}}, {}};
  Node panel{"PanelLeft", "TPanel", {{"Align", Identifier{"alClient"}}}, {button}};
  Node status{"StatusBar", "TStatusBar", {}, {}};
  return Node{
      "FrmMain",
      "TFrmMain",
      {
          {"Left", integer(0)},
          {"Top", integer(-8)},
          {"Caption", "Ostrel Informatique"},
          {"Font.Name", "Segoe UI"},
          {"Font.Height", integer(-12)},
          {"Font.Style", IdentifierSet{{"fsBold", "fsUnderline"}}},
          {"BorderIcons", IdentifierSet{}},
          {"Position", Identifier{"poScreenCenter"}},
          {"OnCreate", Identifier{"FormCreate"}},
          {"Visible", Identifier{"False"}},
          {"TitleColor", integer(0xFF0000)},
          {"Color", Identifier{"clWindow"}},
          {"Hint", "Line 'quoted' " + e_acute + "t" + e_acute + " d'" + e_acute + "t" + e_acute},
          {"Opacity", 0.75},
          {"Notes", "first part, second part"},
          {"Lines.Strings", TextList{{"first", "", "second continued"}}},
          {"Empty.Strings", TextList{}},
      },
      {panel, status},
  };
}

TEST(DefinitionTextTest, RealisticWindowParsesToTheExpectedTree) {
  EXPECT_EQ(parse_ok(realistic_window), realistic_window_tree());
}

TEST(DefinitionTextTest, CrLfTabsBlankLinesAndByteOrderMarkAreAccepted) {
  std::string crlf = "\xEF\xBB\xBF\r\n";
  for (char c : realistic_window) {
    if (c == '\n') {
      // Each line end becomes trailing blanks, a CRLF and a blank line. This also falls inside the
      // list and after a joining +, where a line break must not end the value. No quoted text
      // spans a line, so the blanks stay outside the strings.
      crlf += "\t \r\n\r\n";
    } else {
      crlf += c;
    }
  }
  EXPECT_EQ(parse_ok(crlf), realistic_window_tree());
}

TEST(DefinitionTextTest, KeywordsIgnoreCaseAndNameFollowedByEqualsIsAlwaysAProperty) {
  const Node expected{
      "A",
      "T",
      {{"end", integer(1)}, {"object", Identifier{"end"}}, {"End.Object", integer(2)}},
      {Node{"B", "T", {}, {}}}};
  // What follows the word decides: `end = 1` and `object = end` are properties because of the `=`,
  // while END closes B and End closes A. Property names keep their spelling, as End.Object shows.
  EXPECT_EQ(parse_ok("OBJECT A: T\n"
                     "  end = 1\n"
                     "  object = end\n"
                     "  End.Object = 2\n"
                     "  Object B: T\n"
                     "  END\n"
                     "End\n"),
            expected);
}

TEST(DefinitionTextTest, NumbersParseAtTheirLimits) {
  struct Case {
    const char* text;
    Value expected;
  };
  // Hexadecimal is held to the signed range too: $8000000000000000 is one more than the maximum,
  // so it is accepted only with a minus. Reals are compared without tolerance. In the last case
  // doubles of that size lie 16 apart, so the literals ending in 680 and 678 round to the same
  // value.
  const Case cases[] = {
      {"9223372036854775807", integer(std::numeric_limits<std::int64_t>::max())},
      {"-9223372036854775808", integer(std::numeric_limits<std::int64_t>::min())},
      {"$7FFFFFFFFFFFFFFF", integer(std::numeric_limits<std::int64_t>::max())},
      {"-$8000000000000000", integer(std::numeric_limits<std::int64_t>::min())},
      {"$00ff00", integer(0x00FF00)},
      {"-0", integer(0)},
      {"007", integer(7)},
      {"1.5", 1.5},
      {"-2.5E-3", -2.5e-3},
      {"1e3", 1000.0},
      {"1E+3", 1000.0},
      // Reals read exactly, to the ends of the double range.
      {"0.1", 0.1},
      {"0.333333333333333314829616256247", 1.0 / 3.0},
      {"5E-324", 5e-324},
      {"1.7976931348623157E308", std::numeric_limits<double>::max()},
      {"123456789012345680.0", 123456789012345678.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_value(c.text), c.expected) << c.text;
  }
}

TEST(DefinitionTextTest, StringPiecesAndCharacterCodesCombine) {
  struct Case {
    const char* text;
    std::string expected;
  };
  // Quoted runs and codes that touch are joined without a +, and a + may be followed by line
  // breaks. For the surrogate pair, 55357 is D83D and 56832 is DE00, which combine to 10000 + (3D
  // << 10) + 200 = 1F600 in hexadecimal. The text with a NUL needs its length of 10, or the
  // expected string would stop after "nul".
  const Case cases[] = {
      {"''", ""},
      {"''''", "'"},
      {"#39#39", "''"},
      {"'a'#13#10'b'", "a\r\nb"},
      {"#$E9", e_acute},
      {"#0", std::string(1, '\0')},
      {"#128512", grinning_face},
      // UTF-16 surrogate pair, as written by tools that count in UTF-16.
      {"#55357#56832", grinning_face},
      {"'a' + #66 +\n\n    'c'", "aBc"},
      {"'x' + '' + ''", "x"},
      {"'tab\there'", "tab\there"},
      {"'nul'#0'inside'", std::string("nul\0inside", 10)},
      {"#1114111", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
      {"'\xE6\x97\xA5\xE6\x9C\xAC'", "\xE6\x97\xA5\xE6\x9C\xAC"},  // UTF-8 kept as it is
      {"'9'#233'9'", "9" + e_acute + "9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_value(c.text), Value{c.expected}) << c.text;
  }
}

TEST(DefinitionTextTest, MalformedInputReportsTheRightLine) {
  struct Case {
    std::string text;
    std::size_t line;
  };
  const std::string head = "object A: T\n";
  const Case cases[] = {
      {"", 1},
      {"\n\n\n", 1},
      {"Foo\nobject A: T\nend\n", 1},
      {"object A T\nend\n", 1},
      {"object : T\nend\n", 1},
      {"object A.B: T\nend\n", 1},
      {"object A:\n\n", 1},
      {"object A: T end extra", 1},
      // Missing `end`: reported at the last line that holds anything.
      {head + "  X = 1\n\n\n", 2},
      {head + "  object B: T\n  end\n", 3},
      // Stray `end` and anything else after the root.
      {head + "end\nend\n", 3},
      {head + "end\n\nobject B: T\nend\n", 4},
      {head + "  Left 0\nend\n", 2},
      {head + "  = 1\nend\n", 2},
      {head + "  X = )\nend\n", 2},
      {head + "  X =\n", 2},
      {head + "  Font. = 1\nend\n", 2},
      {head + "  X = {00FF}\nend\n", 2},
      {head + "  X = 1\n" + std::string(1, '\0') + "\nend\n", 3},
      {head + "  X = 1\r\n  Y = 'abc\r\nend\r\n", 3},
      {head + "  X = 'abc\nend'\n", 2},
      {head + "  X = 'a' +\nend\n", 3},
      {head + "  X = 'a' + 1\nend\n", 2},
      {head + "  X = 'a' 'b'\nend\n", 2},
      // Sets and lists.
      {head + "  S = [a, b\nend\n", 3},
      {head + "  S = [a,]\nend\n", 2},
      {head + "  S = [a b]\nend\n", 2},
      {head + "  S = [a.b]\nend\n", 2},
      {head + "  S = ['a']\nend\n", 2},
      {head + "  L = (\n    'a'\n", 3},
      {head + "  L = (\n    'a'\n  X = 1\nend\n", 4},
      {head + "  L = (1)\nend\n", 2},
      // Numbers.
      {head + "  X = 9223372036854775808\nend\n", 2},
      {head + "  X = -9223372036854775809\nend\n", 2},
      {head + "  X = $8000000000000000\nend\n", 2},
      {head + "  X = $10000000000000000\nend\n", 2},
      {head + "  X = 99999999999999999999999\nend\n", 2},
      {head + "  X = 1e999\nend\n", 2},
      {head + "  X = 12px\nend\n", 2},
      {head + "  X = 1.\nend\n", 2},
      {head + "  X = 1.5.2\nend\n", 2},
      {head + "  X = 1e\nend\n", 2},
      {head + "  X = $\nend\n", 2},
      {head + "  X = $FG\nend\n", 2},
      {head + "  X = -\nend\n", 2},
      {head + "  X = - 1\nend\n", 2},
      // Character codes.
      {head + "  X = #\nend\n", 2},
      {head + "  X = #1114112\nend\n", 2},
      {head + "  X = #99999999999999999999\nend\n", 2},
      {head + "  X = #55357\nend\n", 2},
      {head + "  X = #56832\nend\n", 2},
      {head + "  X = #55357'a'\nend\n", 2},
      {head + "  X = #55357#65\nend\n", 2},
      // Invalid UTF-8 inside quotes: truncated, overlong, surrogate, stray
      // continuation byte.
      {head + "  X = 'a\xC3'\nend\n", 2},
      {head + "  X = '\xC0\xAF'\nend\n", 2},
      {head + "  X = '\xED\xA0\x80'\nend\n", 2},
      {head + "  X = '\x80'\nend\n", 2},
      // A byte-order mark is only accepted at the very start.
      {"\n\xEF\xBB\xBF" + head + "end\n", 2},
  };
  for (const Case& c : cases) {
    try {
      ParseDefinition(c.text);
      ADD_FAILURE() << "no error for:\n" << c.text;
    } catch (const DefinitionParseError& error) {
      EXPECT_EQ(error.line(), c.line) << error.what() << "\nfor:\n" << c.text;
      EXPECT_EQ(std::string(error.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u)
          << error.what();
    }
  }
}

// Each object opens on a line of its own, so level n opens on line n and the line of an error
// tells the depth at which it arose.
std::string nested_objects(std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += "object A: T\n";
  for (std::size_t i = 0; i < levels; ++i) text += "end\n";
  return text;
}

// Starts from the innermost node and wraps it levels - 1 times, so levels must be at least 1 for
// the depth to match nested_objects.
Node nested_node(std::size_t levels) {
  Node node{"A", "T", {}, {}};
  for (std::size_t i = 1; i < levels; ++i) node = Node{"A", "T", {}, {node}};
  return node;
}

TEST(DefinitionTextTest, NestingIsLimitedInBothDirections) {
  // The limit itself still parses; one more level is the first to be refused.
  EXPECT_EQ(parse_ok(nested_objects(kMaxDefinitionDepth)), nested_node(kMaxDefinitionDepth));

  try {
    ParseDefinition(nested_objects(kMaxDefinitionDepth + 1));
    ADD_FAILURE() << "nesting beyond the limit was accepted";
  } catch (const DefinitionParseError& error) {
    // The error belongs to the first object that is too deep, not to the end of the text.
    EXPECT_EQ(error.line(), kMaxDefinitionDepth + 1);
  }
  // Must fail fast rather than exhaust the stack on hostile input.
  EXPECT_THROW(ParseDefinition(nested_objects(200000)), DefinitionParseError);
}

}  // namespace
}  // namespace dorvane::core
