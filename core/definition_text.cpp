#include "core/definition_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

namespace dorvane::core {

DefinitionParseError::DefinitionParseError(std::size_t line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

namespace {

// Locale-independent on purpose: <cctype> would depend on the C locale and is
// undefined for negative chars.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool is_plain_name(std::string_view s) {
  if (s.empty() || !is_name_start(s[0])) return false;
  for (char c : s) {
    if (!is_name_char(c)) return false;
  }
  return true;
}

bool is_dotted_name(std::string_view s) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = s.find('.', start);
    if (!is_plain_name(s.substr(start, dot == std::string_view::npos ? dot : dot - start))) {
      return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Strict: rejects overlong forms, surrogates and values past U+10FFFF, so that
// every accepted string can be written back as `#nnn` code points.
std::optional<char32_t> decode_utf8(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1Fu;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0Fu;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07u;
    minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (s.size() - i < length) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0u) != 0x80u) return std::nullopt;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  if (cp < minimum || cp > 0x10FFFF || is_surrogate(cp)) return std::nullopt;
  i += length;
  return cp;
}

bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (!decode_utf8(s, i)) return false;
  }
  return true;
}

void append_utf8(std::string& out, char32_t cp) {
  const auto put = [&](char32_t bits) { out += static_cast<char>(bits); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

// ---------------------------------------------------------------------------
// Tokenizer

enum class TokenKind { EndOfInput, Name, Integer, Real, String, Symbol };

struct Token {
  TokenKind kind = TokenKind::EndOfInput;
  std::size_t line = 1;
  std::string text;  // Name: the (possibly dotted) name; String: decoded UTF-8
  std::int64_t integer = 0;
  double real = 0.0;
  char symbol = 0;
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text_.substr(0, bom.size()) == bom) pos_ = bom.size();
  }

  Token next() {
    skip_whitespace();
    if (at_end()) {
      Token token;
      token.line = last_token_line_;
      return token;
    }
    last_token_line_ = line_;
    const char c = text_[pos_];
    if (is_name_start(c)) return lex_name();
    if (is_digit(c) || c == '-' || c == '$') return lex_number();
    if (c == '\'' || c == '#') return lex_string();
    if (std::string_view("=:[](),+").find(c) != std::string_view::npos) {
      ++pos_;
      Token token = make(TokenKind::Symbol);
      token.symbol = c;
      return token;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) fail(std::string("unexpected character '") + c + "'");
    static constexpr char hex[] = "0123456789ABCDEF";
    fail(std::string("unexpected byte 0x") + hex[byte >> 4] + hex[byte & 0xF]);
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }

  [[noreturn]] void fail(const std::string& message) const {
    throw DefinitionParseError(line_, message);
  }

  Token make(TokenKind kind) const {
    Token token;
    token.kind = kind;
    token.line = line_;
    return token;
  }

  void skip_whitespace() {
    while (!at_end()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++pos_;
    }
  }

  Token lex_name() {
    Token token = make(TokenKind::Name);
    const std::size_t start = pos_;
    for (;;) {
      while (is_name_char(peek())) ++pos_;
      if (peek() != '.') break;
      if (!is_name_start(peek(1))) fail("a '.' in a name must be followed by a name");
      ++pos_;
    }
    token.text = std::string(text_.substr(start, pos_ - start));
    return token;
  }

  Token lex_number() {
    const std::size_t start = pos_;
    const bool negative = peek() == '-';
    if (negative) ++pos_;
    const bool hex = peek() == '$';
    if (hex) ++pos_;
    const std::size_t digits_start = pos_;
    while (hex ? is_hex_digit(peek()) : is_digit(peek())) ++pos_;
    if (pos_ == digits_start)
      fail(hex ? "expected hexadecimal digits after '$'" : "expected digits after '-'");

    bool real = false;
    if (!hex && peek() == '.' && is_digit(peek(1))) {
      real = true;
      ++pos_;
      while (is_digit(peek())) ++pos_;
    }
    if (!hex && (peek() == 'e' || peek() == 'E')) {
      real = true;
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!is_digit(peek())) fail("expected digits in the exponent");
      while (is_digit(peek())) ++pos_;
    }
    // Catches `12px`, `1.`, `1.5.2`, `$FFG` rather than letting them
    // split into confusing separate tokens.
    if (is_name_char(peek()) || peek() == '.') fail("malformed number");

    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    if (real) {
      Token token = make(TokenKind::Real);
      const auto result = std::from_chars(first, last, token.real);
      if (result.ec != std::errc() || result.ptr != last) fail("real number out of range");
      return token;
    }
    Token token = make(TokenKind::Integer);
    std::uint64_t magnitude = 0;
    const auto result =
        std::from_chars(text_.data() + digits_start, last, magnitude, hex ? 16 : 10);
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (result.ec != std::errc() || magnitude > max + (negative ? 1 : 0)) {
      fail("integer out of range");
    }
    if (!negative) {
      token.integer = static_cast<std::int64_t>(magnitude);
    } else if (magnitude == max + 1) {
      token.integer = std::numeric_limits<std::int64_t>::min();
    } else {
      token.integer = -static_cast<std::int64_t>(magnitude);
    }
    return token;
  }

  // One token is a run of adjacent quoted pieces and `#nnn` codes with no
  // space between them; `+` joins tokens at the parser level.
  Token lex_string() {
    Token token = make(TokenKind::String);
    std::string& out = token.text;
    // Files written by UTF-16 based tools spell characters beyond the BMP
    // as two codes, e.g. #55357#56832; they are joined into one.
    char32_t high_surrogate = 0;
    for (;;) {
      if (peek() == '\'') {
        if (high_surrogate != 0) fail("unpaired surrogate character code");
        ++pos_;
        const std::size_t piece_start = out.size();
        for (;;) {
          const char c = peek();
          if (at_end() || c == '\n' || c == '\r') fail("unterminated string");
          ++pos_;
          if (c == '\'') {
            if (peek() != '\'') break;
            ++pos_;
          }
          out += c;
        }
        if (!is_valid_utf8(std::string_view(out).substr(piece_start))) {
          fail("invalid UTF-8 in string");
        }
      } else if (peek() == '#') {
        ++pos_;
        const char32_t code = lex_character_code();
        if (high_surrogate != 0) {
          if (code < 0xDC00 || code > 0xDFFF) fail("unpaired surrogate character code");
          append_utf8(out, 0x10000 + ((high_surrogate - 0xD800) << 10) + (code - 0xDC00));
          high_surrogate = 0;
        } else if (code >= 0xD800 && code <= 0xDBFF) {
          high_surrogate = code;
        } else if (is_surrogate(code)) {
          fail("unpaired surrogate character code");
        } else {
          append_utf8(out, code);
        }
      } else {
        break;
      }
    }
    if (high_surrogate != 0) fail("unpaired surrogate character code");
    return token;
  }

  // `#233` or `#$E9`.
  char32_t lex_character_code() {
    const bool hex = peek() == '$';
    if (hex) ++pos_;
    const std::size_t start = pos_;
    char32_t code = 0;
    while (hex ? is_hex_digit(peek()) : is_digit(peek())) {
      const char c = text_[pos_++];
      const char32_t digit = is_digit(c) ? static_cast<char32_t>(c - '0')
                                         : static_cast<char32_t>(ascii_lower(c) - 'a' + 10);
      code = code * (hex ? 16 : 10) + digit;
      if (code > 0x10FFFF) fail("character code beyond U+10FFFF");
    }
    if (pos_ == start) fail("expected a character code after '#'");
    return code;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t last_token_line_ = 1;
};

// ---------------------------------------------------------------------------
// Parser

class Parser {
 public:
  explicit Parser(std::string_view text) : lexer_(text) { advance(); }

  Node parse_root() {
    const Token keyword = take();
    if (keyword.kind != TokenKind::Name || !equals_ignoring_case(keyword.text, "object")) {
      fail(keyword.line, "expected 'object'");
    }
    Node root = parse_object(keyword.line, 1);
    if (current_.kind != TokenKind::EndOfInput) {
      fail(current_.line, "unexpected text after the final 'end'");
    }
    return root;
  }

 private:
  [[noreturn]] static void fail(std::size_t line, const std::string& message) {
    throw DefinitionParseError(line, message);
  }

  void advance() { current_ = lexer_.next(); }

  Token take() {
    Token token = std::move(current_);
    advance();
    return token;
  }

  bool at_symbol(char symbol) const {
    return current_.kind == TokenKind::Symbol && current_.symbol == symbol;
  }

  void expect_symbol(char symbol) {
    if (!at_symbol(symbol)) fail(current_.line, std::string("expected '") + symbol + "'");
    advance();
  }

  std::string expect_plain_name(const char* what) {
    if (current_.kind != TokenKind::Name || !is_plain_name(current_.text)) {
      fail(current_.line, std::string("expected ") + what);
    }
    return take().text;
  }

  // Called with `object` already consumed.
  Node parse_object(std::size_t open_line, std::size_t depth) {
    if (depth > kMaxDefinitionDepth) {
      fail(open_line,
           "objects nested more than " + std::to_string(kMaxDefinitionDepth) + " levels deep");
    }
    Node node;
    node.name = expect_plain_name("a component name");
    expect_symbol(':');
    node.className = expect_plain_name("a class name");
    for (;;) {
      Token token = take();
      if (token.kind == TokenKind::EndOfInput) {
        fail(token.line, "missing 'end' for object '" + node.name + "' begun on line " +
                             std::to_string(open_line));
      }
      if (token.kind != TokenKind::Name) {
        fail(token.line, "expected a property, 'object' or 'end'");
      }
      if (at_symbol('=')) {
        advance();
        node.properties.push_back(Property{std::move(token.text), parse_value()});
      } else if (equals_ignoring_case(token.text, "end")) {
        return node;
      } else if (equals_ignoring_case(token.text, "object")) {
        node.children.push_back(parse_object(token.line, depth + 1));
      } else {
        fail(token.line, "expected '=' after '" + token.text + "'");
      }
    }
  }

  Value parse_value() {
    Token token = take();
    switch (token.kind) {
      case TokenKind::Integer: return token.integer;
      case TokenKind::Real: return token.real;
      case TokenKind::Name: return Identifier{std::move(token.text)};
      case TokenKind::String: return continue_string(std::move(token.text));
      case TokenKind::Symbol:
        if (token.symbol == '[') return parse_set_rest();
        if (token.symbol == '(') return parse_list_rest(token.line);
        break;
      case TokenKind::EndOfInput: break;
    }
    fail(token.line, "expected a value");
  }

  std::string continue_string(std::string text) {
    while (at_symbol('+')) {
      advance();
      if (current_.kind != TokenKind::String) fail(current_.line, "expected a string after '+'");
      text += take().text;
    }
    return text;
  }

  IdentifierSet parse_set_rest() {
    IdentifierSet set;
    if (at_symbol(']')) {
      advance();
      return set;
    }
    for (;;) {
      set.items.push_back(expect_plain_name("a set element"));
      if (at_symbol(']')) break;
      expect_symbol(',');
    }
    advance();
    return set;
  }

  TextList parse_list_rest(std::size_t open_line) {
    TextList list;
    while (!at_symbol(')')) {
      if (current_.kind == TokenKind::EndOfInput) {
        fail(current_.line, "missing ')' for list begun on line " + std::to_string(open_line));
      }
      if (current_.kind != TokenKind::String) fail(current_.line, "expected a string or ')'");
      list.items.push_back(continue_string(take().text));
    }
    advance();
    return list;
  }

  Lexer lexer_;
  Token current_;
};

// ---------------------------------------------------------------------------
// Writer

// Keeps written lines short; a piece only exceeds this by its last character.
constexpr std::size_t kStringPieceWidth = 64;

// Splits the text into pieces to be joined with `+`, each a complete string
// token, never breaking a `#nnn` code or a doubled quote.
std::vector<std::string> encode_string(std::string_view text) {
  std::vector<std::string> pieces(1);
  bool quoted = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::optional<char32_t> cp = decode_utf8(text, i);
    if (!cp) throw std::invalid_argument("text is not valid UTF-8");
    if (pieces.back().size() >= kStringPieceWidth) {
      if (quoted) pieces.back() += '\'';
      quoted = false;
      pieces.emplace_back();
    }
    std::string& piece = pieces.back();
    if (*cp >= 0x20 && *cp < 0x7F) {
      if (!quoted) piece += '\'';
      quoted = true;
      piece += static_cast<char>(*cp);
      if (*cp == '\'') piece += '\'';
    } else {
      if (quoted) piece += '\'';
      quoted = false;
      piece += '#';
      piece += std::to_string(static_cast<std::uint32_t>(*cp));
    }
  }
  if (quoted) pieces.back() += '\'';
  if (pieces.back().empty()) pieces.back() = "''";
  return pieces;
}

void write_string(std::string& out, std::string_view text, const std::string& continuation_indent) {
  const std::vector<std::string> pieces = encode_string(text);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (k > 0) out += " +\n" + continuation_indent;
    out += pieces[k];
  }
}

void write_real(std::string& out, double value) {
  if (!std::isfinite(value)) throw std::invalid_argument("real number is not finite");
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // Without a fraction or exponent it would read back as an integer.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  out += text;
}

void write_value(std::string& out, const Value& value, const std::string& indent) {
  const std::string inner = indent + "  ";
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    out += std::to_string(*integer);
  } else if (const auto* real = std::get_if<double>(&value)) {
    write_real(out, *real);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    write_string(out, *text, inner);
  } else if (const auto* identifier = std::get_if<Identifier>(&value)) {
    if (!is_dotted_name(identifier->name)) {
      throw std::invalid_argument("invalid identifier value '" + identifier->name + "'");
    }
    out += identifier->name;
  } else if (const auto* set = std::get_if<IdentifierSet>(&value)) {
    out += '[';
    for (std::size_t k = 0; k < set->items.size(); ++k) {
      if (!is_plain_name(set->items[k])) {
        throw std::invalid_argument("invalid set element '" + set->items[k] + "'");
      }
      if (k > 0) out += ", ";
      out += set->items[k];
    }
    out += ']';
  } else if (const auto* list = std::get_if<TextList>(&value)) {
    out += '(';
    for (const std::string& item : list->items) {
      out += '\n' + inner;
      write_string(out, item, inner + "  ");
    }
    out += ')';
  }
}

void write_object(std::string& out, const Node& node, std::size_t depth) {
  if (depth > kMaxDefinitionDepth) throw std::invalid_argument("objects nested too deeply");
  if (!is_plain_name(node.name)) {
    throw std::invalid_argument("invalid component name '" + node.name + "'");
  }
  if (!is_plain_name(node.className)) {
    throw std::invalid_argument("invalid class name '" + node.className + "'");
  }
  const std::string indent((depth - 1) * 2, ' ');
  const std::string inner = indent + "  ";
  out += indent + "object " + node.name + ": " + node.className + '\n';
  for (const Property& property : node.properties) {
    if (!is_dotted_name(property.name)) {
      throw std::invalid_argument("invalid property name '" + property.name + "'");
    }
    out += inner + property.name + " = ";
    write_value(out, property.value, inner);
    out += '\n';
  }
  for (const Node& child : node.children) write_object(out, child, depth + 1);
  out += indent + "end\n";
}

}  // namespace

Node ParseDefinition(std::string_view text) { return Parser(text).parse_root(); }

std::string WriteDefinition(const Node& root) {
  std::string out;
  write_object(out, root, 1);
  return out;
}

}  // namespace dorvane::core
