/*
 * Turns definition text into a tree of nodes in a single pass. Lexer cuts the text into tokens on
 * request and counts the lines. Parser holds one token of look-ahead, chooses the grammar rule by
 * it and recurses once for each nested object. Tokens are pulled one at a time, so a late mistake
 * shows up only after the nodes before it are built. Both classes report failure by throwing
 * DefinitionParseError, which discards the partial tree, so the caller gets either a whole tree or
 * an exception.
 */
#include "core/definition_text.h"

#include <charconv>
#include <limits>
#include <system_error>
#include <utility>

#include "core/ascii_case.h"
#include "core/utf.h"

namespace dorvane::core {

DefinitionParseError::DefinitionParseError(std::size_t line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

namespace {

// Locale-independent on purpose: <cctype> would depend on the C locale and is
// undefined for negative chars.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// The lexer delivers a dotted name as one Name token, so this check is what refuses
// "Form2.DataSource" where a component, class or set element is expected.
bool IsPlainName(std::string_view s) {
  if (s.empty() || !IsNameStart(s[0])) return false;
  for (char c : s) {
    if (!IsNameChar(c)) return false;
  }
  return true;
}

// Covers both halves. LexString tests for a high half first, so a hit there means a low half with
// nothing before it.
bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// ---------------------------------------------------------------------------
// Tokenizer

enum class TokenKind { EndOfInput, Name, Integer, Real, String, Symbol };

// Apart from the line, only the field that belongs to the kind is filled in; the others keep their
// defaults.
struct Token {
  TokenKind kind = TokenKind::EndOfInput;
  std::size_t line = 1;
  std::string text;  // Name: the (possibly dotted) name; String: decoded UTF-8
  std::int64_t integer = 0;
  double real = 0.0;
  char symbol = 0;
};

// Keeps a view of the text, not a copy, so the text must outlive the lexer. Tokens own their
// strings and do not depend on it.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    // substr stops at the end of the text, so an input shorter than the mark just compares
    // unequal.
    if (text_.substr(0, bom.size()) == bom) pos_ = bom.size();
  }

  // The first character alone decides the kind of token. At the end of the text it can be called
  // again and gives EndOfInput each time.
  Token Next() {
    SkipWhitespace();
    if (AtEnd()) {
      Token token;
      token.line = lastTokenLine_;
      return token;
    }
    lastTokenLine_ = line_;
    const char c = text_[pos_];
    if (IsNameStart(c)) return LexName();
    // A minus sign belongs to the number, but a plus sign is a symbol, so "+5" is not a number.
    if (IsDigit(c) || c == '-' || c == '$') return LexNumber();
    if (c == '\'' || c == '#') return LexString();
    if (std::string_view("=:[](),+").find(c) != std::string_view::npos) {
      ++pos_;
      Token token = Make(TokenKind::Symbol);
      token.symbol = c;
      return token;
    }
    // Made unsigned because the value is split into two table indexes, which a negative char would
    // turn negative. Byte 0xC3 gives hex[12] and hex[3], printed as "C3".
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) Fail(std::string("unexpected character '") + c + "'");
    static constexpr char hex[] = "0123456789ABCDEF";
    Fail(std::string("unexpected byte 0x") + hex[byte >> 4] + hex[byte & 0xF]);
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  // Past the end it gives a zero character, which is neither digit nor name character, so the
  // scanning loops stop there without a bounds test of their own.
  char Peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

  [[noreturn]] void Fail(const std::string& message) const { throw DefinitionParseError(line_, message); }

  Token Make(TokenKind kind) const {
    Token token;
    token.kind = kind;
    token.line = line_;
    return token;
  }

  // The one place where line_ grows. That is enough because no token may contain a line break. A
  // CR is plain whitespace and does not count as a line.
  void SkipWhitespace() {
    while (!AtEnd()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++pos_;
    }
  }

  Token LexName() {
    Token token = Make(TokenKind::Name);
    const std::size_t start = pos_;
    for (;;) {
      while (IsNameChar(Peek())) ++pos_;
      if (Peek() != '.') break;
      // The character after the dot is checked before the dot is consumed: "Font.Style" becomes
      // one token, while "Font." and "Font.1" fail.
      if (!IsNameStart(Peek(1))) Fail("a '.' in a name must be followed by a name");
      ++pos_;
    }
    token.text = std::string(text_.substr(start, pos_ - start));
    return token;
  }

  // Finds the extent of the number by hand and then has from_chars convert it. The sign comes
  // before the "$", so "-$10" is -16.
  Token LexNumber() {
    const std::size_t start = pos_;
    const bool negative = Peek() == '-';
    if (negative) ++pos_;
    const bool hex = Peek() == '$';
    if (hex) ++pos_;
    const std::size_t digitsStart = pos_;
    while (hex ? IsHexDigit(Peek()) : IsDigit(Peek())) ++pos_;
    if (pos_ == digitsStart) Fail(hex ? "expected hexadecimal digits after '$'" : "expected digits after '-'");

    bool real = false;
    // The dot is taken only with a digit behind it. In "1." it stays unread and reaches the
    // malformed-number check below.
    if (!hex && Peek() == '.' && IsDigit(Peek(1))) {
      real = true;
      ++pos_;
      while (IsDigit(Peek())) ++pos_;
    }
    // An exponent makes a real number even without a fraction: "2E3" is 2000.0. Hexadecimal is
    // left out because E is a digit there: "$1E3" is 483.
    if (!hex && (Peek() == 'e' || Peek() == 'E')) {
      real = true;
      ++pos_;
      if (Peek() == '+' || Peek() == '-') ++pos_;
      if (!IsDigit(Peek())) Fail("expected digits in the exponent");
      while (IsDigit(Peek())) ++pos_;
    }
    // Catches `12px`, `1.`, `1.5.2`, `$FFG` rather than letting them
    // split into confusing separate tokens.
    if (IsNameChar(Peek()) || Peek() == '.') Fail("malformed number");

    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    if (real) {
      Token token = Make(TokenKind::Real);
      // from_chars reads the minus sign itself, so it starts at the sign. A value too large for a
      // double, such as 1E999, is refused.
      const auto result = std::from_chars(first, last, token.real);
      if (result.ec != std::errc() || result.ptr != last) Fail("real number out of range");
      return token;
    }
    Token token = Make(TokenKind::Integer);
    std::uint64_t magnitude = 0;
    // Starts behind the sign and the "$", neither of which from_chars accepts for an unsigned
    // value.
    const auto result = std::from_chars(text_.data() + digitsStart, last, magnitude, hex ? 16 : 10);
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative side reaches one further, so 9223372036854775808 passes only with a minus sign.
    // Hexadecimal has the same limit: "$FFFFFFFFFFFFFFFF" is out of range, not -1.
    if (result.ec != std::errc() || magnitude > max + (negative ? 1 : 0)) {
      Fail("integer out of range");
    }
    if (!negative) {
      token.integer = static_cast<std::int64_t>(magnitude);
    } else if (magnitude == max + 1) {
      // Written out because this magnitude does not fit in int64 and so cannot be converted first
      // and then negated.
      token.integer = std::numeric_limits<std::int64_t>::min();
    } else {
      token.integer = -static_cast<std::int64_t>(magnitude);
    }
    return token;
  }

  // One token is a run of adjacent quoted pieces and `#nnn` codes with no
  // space between them; `+` joins tokens at the parser level.
  Token LexString() {
    Token token = Make(TokenKind::String);
    std::string& out = token.text;
    // Files written by UTF-16 based tools spell characters beyond the BMP
    // as two codes, e.g. #55357#56832; they are joined into one.
    char32_t highSurrogate = 0;
    for (;;) {
      if (Peek() == '\'') {
        // The low half must follow at once; even an empty quoted piece in between is an error.
        if (highSurrogate != 0) Fail("unpaired surrogate character code");
        ++pos_;
        // Each quoted piece is validated by itself, so a multi-byte character cannot be split
        // between two pieces.
        const std::size_t pieceStart = out.size();
        for (;;) {
          const char c = Peek();
          // AtEnd is asked as well because Peek gives the same zero character for the end and for
          // a zero byte in the text.
          if (AtEnd() || c == '\n' || c == '\r') Fail("unterminated string");
          ++pos_;
          if (c == '\'') {
            // A doubled quote stands for one: after the first is consumed, a second is skipped and
            // a single quote is appended. Thus 'it''s' yields it's.
            if (Peek() != '\'') break;
            ++pos_;
          }
          out += c;
        }
        if (!IsValidUtf8(std::string_view(out).substr(pieceStart))) {
          Fail("invalid UTF-8 in string");
        }
      } else if (Peek() == '#') {
        ++pos_;
        const char32_t code = LexCharacterCode();
        if (highSurrogate != 0) {
          if (code < 0xDC00 || code > 0xDFFF) Fail("unpaired surrogate character code");
          // For #55357#56832 the halves are 0xD83D and 0xDE00: 0x10000 + (0x3D << 10) + 0x200 =
          // 0x1F600.
          AppendUtf8(out, 0x10000 + ((highSurrogate - 0xD800) << 10) + (code - 0xDC00));
          highSurrogate = 0;
        } else if (code >= 0xD800 && code <= 0xDBFF) {
          highSurrogate = code;
        } else if (IsSurrogate(code)) {
          Fail("unpaired surrogate character code");
        } else {
          AppendUtf8(out, code);
        }
      } else {
        break;
      }
    }
    // Catches a token that ends on a high half. Halves in two tokens joined by "+" are therefore
    // refused too.
    if (highSurrogate != 0) Fail("unpaired surrogate character code");
    return token;
  }

  // `#233` or `#$E9`.
  char32_t LexCharacterCode() {
    const bool hex = Peek() == '$';
    if (hex) ++pos_;
    const std::size_t start = pos_;
    char32_t code = 0;
    while (hex ? IsHexDigit(Peek()) : IsDigit(Peek())) {
      const char c = text_[pos_++];
      const char32_t digit =
          IsDigit(c) ? static_cast<char32_t>(c - '0') : static_cast<char32_t>(AsciiLower(c) - 'a' + 10);
      // "#$E9" goes from 14 to 14 * 16 + 9 = 233.
      code = code * (hex ? 16 : 10) + digit;
      // Checked after every digit, so the next multiplication starts from at most 0x10FFFF and
      // cannot wrap, however many digits follow.
      if (code > 0x10FFFF) Fail("character code beyond U+10FFFF");
    }
    if (pos_ == start) Fail("expected a character code after '#'");
    return code;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t lastTokenLine_ = 1;
};

// ---------------------------------------------------------------------------
// Parser

class Parser {
 public:
  // Loads the look-ahead token, so a bad first token already throws here.
  explicit Parser(std::string_view text) : lexer_(text) { Advance(); }

  Node ParseRoot() {
    const Token keyword = Take();
    if (keyword.kind != TokenKind::Name || !EqualsIgnoringCase(keyword.text, "object")) {
      Fail(keyword.line, "expected 'object'");
    }
    Node root = ParseObject(keyword.line, 1);
    if (current_.kind != TokenKind::EndOfInput) {
      Fail(current_.line, "unexpected text after the final 'end'");
    }
    return root;
  }

 private:
  // The line is passed in because the lexer has usually read on to the next token, perhaps on a
  // later line.
  [[noreturn]] static void Fail(std::size_t line, const std::string& message) {
    throw DefinitionParseError(line, message);
  }

  void Advance() { current_ = lexer_.Next(); }

  // Reads the following token before handing out the current one. If that following token is
  // malformed, the lexer's error comes before any complaint about the one taken.
  Token Take() {
    Token token = std::move(current_);
    Advance();
    return token;
  }

  bool AtSymbol(char symbol) const { return current_.kind == TokenKind::Symbol && current_.symbol == symbol; }

  void ExpectSymbol(char symbol) {
    if (!AtSymbol(symbol)) Fail(current_.line, std::string("expected '") + symbol + "'");
    Advance();
  }

  std::string ExpectPlainName(const char* what) {
    if (current_.kind != TokenKind::Name || !IsPlainName(current_.text)) {
      Fail(current_.line, std::string("expected ") + what);
    }
    return Take().text;
  }

  // Called with `object` already consumed.
  Node ParseObject(std::size_t openLine, std::size_t depth) {
    // Bounds the recursion, and with it the stack, on hostile or broken nesting. Level 64 is
    // accepted, level 65 throws before its name is read.
    if (depth > kMaxDefinitionDepth) {
      Fail(openLine, "objects nested more than " + std::to_string(kMaxDefinitionDepth) + " levels deep");
    }
    Node node;
    node.name = ExpectPlainName("a component name");
    ExpectSymbol(':');
    node.className = ExpectPlainName("a class name");
    for (;;) {
      // After this, token is the word being judged and current_ is what follows it, which is what
      // the choice below needs.
      Token token = Take();
      if (token.kind == TokenKind::EndOfInput) {
        Fail(token.line, "missing 'end' for object '" + node.name + "' begun on line " + std::to_string(openLine));
      }
      if (token.kind != TokenKind::Name) {
        Fail(token.line, "expected a property, 'object' or 'end'");
      }
      // Tested ahead of the keywords, so "end = 5" becomes a property and the object stays open.
      if (AtSymbol('=')) {
        Advance();
        node.properties.push_back(Property{std::move(token.text), ParseValue()});
      } else if (EqualsIgnoringCase(token.text, "end")) {
        return node;
      } else if (EqualsIgnoringCase(token.text, "object")) {
        // The recursive call consumes the child's own "end", so the loop goes on with this
        // object's next item.
        node.children.push_back(ParseObject(token.line, depth + 1));
      } else {
        Fail(token.line, "expected '=' after '" + token.text + "'");
      }
    }
  }

  Value ParseValue() {
    Token token = Take();
    switch (token.kind) {
      case TokenKind::Integer: return token.integer;
      case TokenKind::Real: return token.real;
      case TokenKind::Name: return Identifier{std::move(token.text)};
      case TokenKind::String: return ContinueString(std::move(token.text));
      case TokenKind::Symbol:
        // The opening bracket is already taken, so the two Rest methods start at the first item or
        // the closing bracket.
        if (token.symbol == '[') return ParseSetRest();
        if (token.symbol == '(') return ParseListRest(token.line);
        break;
      case TokenKind::EndOfInput: break;
    }
    Fail(token.line, "expected a value");
  }

  std::string ContinueString(std::string text) {
    // Joins across line breaks as well: 'ab' + 'cd' gives abcd wherever the pieces stand.
    while (AtSymbol('+')) {
      Advance();
      if (current_.kind != TokenKind::String) Fail(current_.line, "expected a string after '+'");
      text += Take().text;
    }
    return text;
  }

  IdentifierSet ParseSetRest() {
    IdentifierSet set;
    if (AtSymbol(']')) {
      Advance();
      return set;
    }
    for (;;) {
      // A comma must be followed by another name, so "[a,]" fails. Repeated names are all kept.
      set.items.push_back(ExpectPlainName("a set element"));
      if (AtSymbol(']')) break;
      ExpectSymbol(',');
    }
    Advance();
    return set;
  }

  TextList ParseListRest(std::size_t openLine) {
    TextList list;
    while (!AtSymbol(')')) {
      if (current_.kind == TokenKind::EndOfInput) {
        Fail(current_.line, "missing ')' for list begun on line " + std::to_string(openLine));
      }
      if (current_.kind != TokenKind::String) Fail(current_.line, "expected a string or ')'");
      // List items have no separator but whitespace: 'a' 'b' is two items, 'a' + 'b' is one, and
      // 'a''b' is a single token holding a quote.
      list.items.push_back(ContinueString(Take().text));
    }
    Advance();
    return list;
  }

  Lexer lexer_;
  Token current_;
};

}  // namespace

// The tree owns its strings, so the text need not outlive the call.
Node ParseDefinition(std::string_view text) { return Parser(text).ParseRoot(); }

}  // namespace dorvane::core
