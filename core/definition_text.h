#pragma once

// Window-definition text: the textual form of the component trees that the
// program's windows are built from at run time.
//
//   object FrmMain: TFrmMain
//     Caption = 'Ostrel '#233't'#233
//     Font.Style = [fsBold]
//     Lines.Strings = (
//       'first'
//       'second')
//     object PanelLeft: TPanel
//       Align = alClient
//     end
//   end
//
// Parsing is token based: line breaks only separate tokens, except that a
// quoted string may not span lines (long strings are split into pieces joined
// with `+`). Keywords `object` and `end` are matched case-insensitively; a name
// directly followed by `=` is always a property, so no property name is
// reserved.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dorvane::core {

// A bare word such as `alClient`, `True`, `clWindow` or `FormCreate`; may be
// dotted (`Form2.DataSource`). Its meaning is left to the consumer.
struct Identifier {
  std::string name;
  friend bool operator==(const Identifier&, const Identifier&) = default;
};

// `[fsBold, fsItalic]`, kept in written order; may be empty.
struct IdentifierSet {
  std::vector<std::string> items;
  friend bool operator==(const IdentifierSet&, const IdentifierSet&) = default;
};

// `( 'a' 'b' )`; may be empty.
struct TextList {
  std::vector<std::string> items;
  friend bool operator==(const TextList&, const TextList&) = default;
};

// Integers (decimal, or hexadecimal written `$FF0000`), real numbers
// (`1.5`, `2.5E-3`), UTF-8 text, identifiers, sets and text lists.
using Value = std::variant<std::int64_t, double, std::string, Identifier, IdentifierSet, TextList>;

struct Property {
  std::string name;  // dotted names such as `Font.Style` are kept whole
  Value value;
  friend bool operator==(const Property&, const Property&) = default;
};

struct Node {
  std::string name;                  // component name, never empty in valid text
  std::string className;             // e.g. `TPanel`
  std::vector<Property> properties;  // in file order; duplicates are kept
  std::vector<Node> children;        // in file order
  friend bool operator==(const Node&, const Node&) = default;
};

// The root object counts as level 1.
inline constexpr std::size_t kMaxDefinitionDepth = 64;

// Thrown by ParseDefinition. what() reads "line N: message".
class DefinitionParseError : public std::runtime_error {
 public:
  DefinitionParseError(std::size_t line, const std::string& message);
  // 1-based. Errors found at the end of the input report the last line that
  // holds anything but whitespace.
  std::size_t line() const noexcept { return line_; }

 private:
  std::size_t line_;
};

// Parses exactly one root object, optionally preceded by a UTF-8 byte-order
// mark. Accepts LF and CR LF line endings. Throws DefinitionParseError on any
// malformed input, including invalid UTF-8 inside strings, integers outside
// int64, and nesting deeper than kMaxDefinitionDepth.
Node ParseDefinition(std::string_view text);

}  // namespace dorvane::core
