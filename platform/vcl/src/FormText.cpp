/*
 * Reads and writes a text format of nested `object … end` blocks whose `Name = value` properties
 * hold integers, floats, identifiers, strings, sets, lists, item collections and hex binary data.
 * ParseFormText enforces the size limit, strips a leading UTF-8 BOM and runs TParser, which builds
 * a TFormObject tree by recursive descent. TParser pulls tokens from TLexer one at a time through
 * Peek and Take. Every read error throws EReadError with a line number. TFormReadLimits caps text
 * size, nesting depth, list and collection items, and binary size. FormatFormText walks a tree
 * with TFormatter and emits text in the same format, indented by two spaces per level.
 */
#include "FormText.h"

#include <charconv>
#include <cmath>

namespace {

enum class TTok { Eof, Ident, String, Integer, Float, Binary, Char };

// One lexed token. Only the fields that match Kind carry data, and Line is the line where the
// token starts.
struct TToken {
  TTok Kind = TTok::Eof;
  int Line = 1;
  char Ch = 0;       // Char
  std::string Text;  // Ident / String (UTF-8)
  std::int64_t Int = 0;
  double Float = 0;
  std::vector<std::uint8_t> Bytes;
};

// Returning -1 for a non-hex character lets callers use the same call both to test a digit and to
// get its value.
int HexVal(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The sequence length comes from the lead byte, and `0x7F >> len` keeps only its payload bits
// (0x1F for two bytes). Overlong forms, values above 0x10FFFF and surrogates are rejected. For
// example, C0 80 decodes to 0, which is below minimum[2] = 0x80, so it fails.
bool ValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = (unsigned char)s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + std::size_t(len) > s.size()) return false;
    char32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
      unsigned char cc = (unsigned char)s[i + std::size_t(k)];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += std::size_t(len);
  }
  return true;
}

bool IdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IdentChar(char c) { return IdentStart(c) || (c >= '0' && c <= '9'); }

// A one-token-lookahead lexer over a referenced text. The text and the limits must outlive it.
class TLexer {
 public:
  TLexer(const std::string& text, const TFormReadLimits& limits) : S(text), L(limits) {}

  const TToken& Peek() {
    if (!FHave) {
      FTok = Lex();
      FHave = true;
      if (FTok.Kind == TTok::Eof)
        FTok.Line = FEndLine;  // the end of the text belongs to the last line that held something
      else
        FEndLine = FLine;
    }
    return FTok;
  }
  // Moves the cached token out. Clearing FHave first ensures the moved-from FTok is never returned
  // again without a fresh Lex.
  TToken Take() {
    Peek();
    FHave = false;
    return std::move(FTok);
  }
  int Line() const { return FLine; }

 private:
  [[noreturn]] void Fail(const std::string& msg, int line) { throw EReadError(msg, line); }

  // Only spaces, tabs, CR and LF are skipped, and each LF advances FLine. No comment syntax is
  // recognised.
  void SkipBlanks() {
    while (P < S.size()) {
      char c = S[P];
      if (c == '\n') {
        ++FLine;
        ++P;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++P;
      } else {
        break;
      }
    }
  }

  // One code point from a #N escape; pairs of UTF-16 surrogates written as two escapes combine.
  char32_t ReadCharCode(int line) {
    // Accepts `#65` (decimal) or `#$41` (hex). HexVal also serves for decimal digits because it
    // gives 0–9 for them. Failing as soon as the value passes 0x10FFFF keeps long digit runs from
    // overflowing v. A `#` with no digits fails.
    ++P;  // '#'
    std::uint64_t v = 0;
    bool hex = P < S.size() && S[P] == '$';
    if (hex) ++P;
    std::size_t start = P;
    while (P < S.size() && (hex ? HexVal(S[P]) >= 0 : (S[P] >= '0' && S[P] <= '9'))) {
      v = v * (hex ? 16 : 10) + std::uint64_t(HexVal(S[P]));
      if (v > 0x10FFFF) Fail("Invalid character code in string", line);
      ++P;
    }
    if (P == start) Fail("Invalid character code in string", line);
    return char32_t(v);
  }

  // Picks the token kind from its first character after skipping blanks. At end of text it returns
  // the default Eof token.
  TToken Lex() {
    SkipBlanks();
    TToken t;
    t.Line = FLine;
    if (P >= S.size()) return t;
    char c = S[P];
    // Dotted names such as `Font.Style` form one identifier. A dot joins only when an identifier
    // start follows it, so in `a.1` the token stops at `a`. The 255-character limit counts the
    // dots.
    if (IdentStart(c)) {
      std::size_t start = P;
      while (P < S.size()) {
        if (IdentChar(S[P])) {
          ++P;
        } else if (S[P] == '.' && P + 1 < S.size() && IdentStart(S[P + 1])) {
          ++P;
        } else {
          break;
        }
      }
      if (P - start > 255) Fail("Identifier too long", t.Line);
      t.Kind = TTok::Ident;
      t.Text = S.substr(start, P - start);
      return t;
    }
    if (c == '\'' || c == '#') return LexString(t);
    // A sign starts a number only when a digit or `$` follows. Otherwise `+` becomes a Char token
    // used for string concatenation, and a lone `-` ends in the invalid-character error.
    if ((c >= '0' && c <= '9') || c == '$' ||
        ((c == '-' || c == '+') && P + 1 < S.size() && ((S[P + 1] >= '0' && S[P + 1] <= '9') || S[P + 1] == '$')))
      return LexNumber(t);
    if (c == '{') return LexBinary(t);
    if (c == '=' || c == ':' || c == '[' || c == ']' || c == '(' || c == ')' || c == '<' || c == '>' || c == ',' ||
        c == '+') {
      ++P;
      t.Kind = TTok::Char;
      t.Ch = c;
      return t;
    }
    // Control and non-ASCII bytes are reported by code, and other characters literally.
    if ((unsigned char)c < 32 || (unsigned char)c >= 127)
      Fail(Format("Invalid character (code %u)", unsigned((unsigned char)c)), t.Line);
    Fail(std::string("Invalid character '") + c + "'", t.Line);
  }

  // A string is an unbroken run of quoted pieces and #N escapes, such as `'a'#13#10'b'`. Inside
  // quotes a doubled quote yields one quote, by appending the run up to and including the first
  // quote. A line break inside quotes fails. A high surrogate waits in pendingHigh for a low one.
  // For example, `#$D83D#$DE00` gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The final
  // ValidUtf8 check covers raw bytes copied from quoted runs.
  TToken LexString(TToken& t) {
    t.Kind = TTok::String;
    std::string& out = t.Text;
    char32_t pendingHigh = 0;
    auto flushHigh = [&] {
      if (pendingHigh) Fail("Invalid character code in string (unpaired surrogate)", t.Line);
    };
    for (;;) {
      if (P < S.size() && S[P] == '\'') {
        flushHigh();
        ++P;
        std::size_t runStart = P;
        for (;;) {
          if (P >= S.size() || S[P] == '\n' || S[P] == '\r') Fail("Unterminated string", t.Line);
          if (S[P] == '\'') {
            if (P + 1 < S.size() && S[P + 1] == '\'') {
              out.append(S, runStart, P - runStart + 1);
              P += 2;
              runStart = P;
              continue;
            }
            out.append(S, runStart, P - runStart);
            ++P;
            break;
          }
          ++P;
        }
      } else if (P < S.size() && S[P] == '#') {
        char32_t cp = ReadCharCode(t.Line);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          flushHigh();
          pendingHigh = cp;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          if (!pendingHigh) Fail("Invalid character code in string (unpaired surrogate)", t.Line);
          out += CodePointToUtf8(0x10000 + ((pendingHigh - 0xD800) << 10) + (cp - 0xDC00));
          pendingHigh = 0;
        } else {
          flushHigh();
          out += CodePointToUtf8(cp);
        }
      } else {
        break;
      }
    }
    flushHigh();
    if (!ValidUtf8(out)) Fail("Invalid UTF-8 in string", t.Line);
    return t;
  }

  // Hex numbers (`$FF`, `-$10`) allow at most 16 digits, checked before each digit is added, so v
  // stays within 64 bits. A decimal number becomes a Float only with digits after the dot or a
  // complete exponent. `1.` and `1e` fail because a `.` or an identifier character is left
  // directly after the digits.
  TToken LexNumber(TToken& t) {
    std::size_t start = P;
    bool neg = false;
    if (S[P] == '-' || S[P] == '+') {
      neg = S[P] == '-';
      ++P;
    }
    if (P < S.size() && S[P] == '$') {
      ++P;
      std::size_t hs = P;
      std::uint64_t v = 0;
      while (P < S.size() && HexVal(S[P]) >= 0) {
        if (P - hs >= 16) Fail("Integer value out of range", t.Line);
        v = v * 16 + std::uint64_t(HexVal(S[P]));
        ++P;
      }
      if (P == hs) Fail("Invalid number", t.Line);
      if (P < S.size() && IdentChar(S[P])) Fail("Invalid number", t.Line);
      t.Kind = TTok::Integer;
      t.Int = neg ? -std::int64_t(v) : std::int64_t(v);
      return t;
    }
    bool isFloat = false;
    while (P < S.size() && S[P] >= '0' && S[P] <= '9') ++P;
    if (P < S.size() && S[P] == '.' && P + 1 < S.size() && S[P + 1] >= '0' && S[P + 1] <= '9') {
      isFloat = true;
      ++P;
      while (P < S.size() && S[P] >= '0' && S[P] <= '9') ++P;
    }
    if (P < S.size() && (S[P] == 'e' || S[P] == 'E')) {
      std::size_t q = P + 1;
      if (q < S.size() && (S[q] == '+' || S[q] == '-')) ++q;
      if (q < S.size() && S[q] >= '0' && S[q] <= '9') {
        isFloat = true;
        P = q;
        while (P < S.size() && S[P] >= '0' && S[P] <= '9') ++P;
      }
    }
    if (P < S.size() && (IdentChar(S[P]) || S[P] == '.')) Fail("Invalid number", t.Line);
    // std::from_chars rejects a leading '+', so it is skipped, while '-' is left for from_chars to
    // parse. Out-of-range integers, and floats that overflow to infinity, fail.
    const char* b = S.data() + start + ((S[start] == '+') ? 1 : 0);
    const char* e = S.data() + P;
    if (isFloat) {
      double d = 0;
      auto r = std::from_chars(b, e, d);
      if (r.ec != std::errc() || r.ptr != e || !std::isfinite(d)) Fail("Invalid floating point number", t.Line);
      t.Kind = TTok::Float;
      t.Float = d;
    } else {
      std::int64_t v = 0;
      auto r = std::from_chars(b, e, v);
      if (r.ec != std::errc() || r.ptr != e) Fail("Integer value out of range", t.Line);
      t.Kind = TTok::Integer;
      t.Int = v;
    }
    return t;
  }

  // Hex digit pairs become bytes. Blanks and newlines may appear anywhere, even between the two
  // digits of one byte. Newlines still advance FLine so that later tokens report the right line. A
  // bad digit is reported at the current line rather than at the opening brace.
  TToken LexBinary(TToken& t) {
    ++P;  // '{'
    t.Kind = TTok::Binary;
    int hi = -1;
    for (;;) {
      if (P >= S.size()) Fail("Unterminated binary value", t.Line);
      char c = S[P++];
      if (c == '}') break;
      if (c == '\n') {
        ++FLine;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r') continue;
      int v = HexVal(c);
      if (v < 0) Fail("Invalid binary value", FLine);
      if (hi < 0) {
        hi = v;
      } else {
        if (std::int64_t(t.Bytes.size()) >= L.MaxBinarySize) Fail("Binary value too large", t.Line);
        t.Bytes.push_back(std::uint8_t(hi << 4 | v));
        hi = -1;
      }
    }
    if (hi >= 0) Fail("Invalid binary value (odd number of hex digits)", t.Line);
    return t;
  }

  const std::string& S;
  const TFormReadLimits& L;
  std::size_t P = 0;
  int FLine = 1;
  int FEndLine = 1;
  TToken FTok;
  bool FHave = false;
};

// A recursive-descent parser. Every object, value and collection item counts one depth level,
// which is checked against MaxDepth.
class TParser {
 public:
  TParser(const std::string& text, const TFormReadLimits& limits) : X(text, limits), L(limits) {}

  // The text must hold exactly one object block. The keyword is matched without regard to case.
  TFormObject ParseRoot() {
    TToken t = X.Take();
    if (t.Kind != TTok::Ident || !SameText(t.Text, "object")) Fail("'object' expected", t.Line);
    TFormObject root = ParseObject(t.Line, 1);
    TToken rest = X.Take();
    if (rest.Kind != TTok::Eof) Fail("Text after the end of the outer object", rest.Line);
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& msg, int line) { throw EReadError(msg, line); }

  void Depth(int depth, int line) {
    if (depth > L.MaxDepth) Fail("Nesting too deep", line);
  }

  std::string ExpectIdent(const char* what) {
    TToken t = X.Take();
    if (t.Kind != TTok::Ident) Fail(std::string(what) + " expected", t.Line);
    return t.Text;
  }

  void ExpectChar(char c) {
    TToken t = X.Take();
    if (t.Kind != TTok::Char || t.Ch != c) Fail(std::string("'") + c + "' expected", t.Line);
  }

  bool IsChar(const TToken& t, char c) { return t.Kind == TTok::Char && t.Ch == c; }

  // The header is either `Name: Class` or just `Class`. Dots, which the lexer allows in
  // identifiers, are rejected in both parts. All properties must come before the first child
  // object. `inherited` and `inline` blocks are refused.
  TFormObject ParseObject(int line, int depth) {
    Depth(depth, line);
    TFormObject o;
    o.Line = line;
    std::string first = ExpectIdent("Object name or class name");
    if (IsChar(X.Peek(), ':')) {
      X.Take();
      o.Name = first;
      o.ClassName = ExpectIdent("Class name");
    } else {
      o.ClassName = first;
    }
    if (first.find('.') != std::string::npos || o.ClassName.find('.') != std::string::npos)
      Fail("Invalid object name or class name", line);
    for (;;) {
      const TToken& t = X.Peek();
      if (t.Kind == TTok::Eof)
        Fail("Unexpected end of text: 'end' of object " + (o.Name.empty() ? o.ClassName : o.Name) +
                 " (opened at line " + std::to_string(line) + ") expected",
             t.Line);
      if (t.Kind != TTok::Ident) Fail("Property name, 'object' or 'end' expected", t.Line);
      if (SameText(t.Text, "end")) {
        X.Take();
        return o;
      }
      if (SameText(t.Text, "object")) {
        int l = X.Take().Line;
        o.Children.push_back(ParseObject(l, depth + 1));
        continue;
      }
      if (SameText(t.Text, "inherited") || SameText(t.Text, "inline"))
        Fail("'" + t.Text + "' blocks are not supported", t.Line);
      if (!o.Children.empty()) Fail("Property after a child object", t.Line);
      o.Props.push_back(ParseProperty(depth + 1));
    }
  }

  // The caller has already peeked an identifier, so the name is taken without checking. It may be
  // dotted, such as `Font.Name`.
  TFormProp ParseProperty(int depth) {
    TToken n = X.Take();
    TFormProp p;
    p.Name = n.Text;
    p.Line = n.Line;
    ExpectChar('=');
    p.Value = ParseValue(depth);
    return p;
  }

  // The depth check runs for each value, so nested lists count toward MaxDepth. Strings joined by
  // `+` may span lines and are concatenated into one value.
  TFormValue ParseValue(int depth) {
    TToken t = X.Take();
    Depth(depth, t.Line);
    TFormValue v;
    v.Line = t.Line;
    switch (t.Kind) {
      case TTok::Integer:
        v.Kind = TFormValueKind::Integer;
        v.Int = t.Int;
        return v;
      case TTok::Float:
        v.Kind = TFormValueKind::Float;
        v.Float = t.Float;
        return v;
      case TTok::Ident:
        v.Kind = TFormValueKind::Ident;
        v.Str = t.Text;
        return v;
      case TTok::Binary:
        v.Kind = TFormValueKind::Binary;
        v.Bytes = std::move(t.Bytes);
        return v;
      case TTok::String:
        v.Kind = TFormValueKind::String;
        v.Str = std::move(t.Text);
        while (IsChar(X.Peek(), '+')) {
          X.Take();
          TToken s = X.Take();
          if (s.Kind != TTok::String) Fail("String expected after '+'", s.Line);
          v.Str += s.Text;
        }
        return v;
      case TTok::Char:
        break;
      case TTok::Eof:
        Fail("Value expected", t.Line);
    }
    // A set holds up to 64 plain identifiers, and `[]` is allowed. A trailing comma fails because
    // the `]` after it is not an identifier.
    if (t.Ch == '[') {
      v.Kind = TFormValueKind::Set;
      if (IsChar(X.Peek(), ']')) {
        X.Take();
        return v;
      }
      for (;;) {
        TToken e = X.Take();
        if (e.Kind != TTok::Ident || e.Text.find('.') != std::string::npos) Fail("Set element name expected", e.Line);
        if (std::int64_t(v.SetItems.size()) >= 64) Fail("Too many set elements", e.Line);
        v.SetItems.push_back(e.Text);
        TToken sep = X.Take();
        if (IsChar(sep, ']')) return v;
        if (!IsChar(sep, ',')) Fail("',' or ']' expected", sep.Line);
      }
    }
    // List items are values up to `)`, capped at MaxItems. Each item is parsed one level deeper.
    if (t.Ch == '(') {
      v.Kind = TFormValueKind::List;
      for (;;) {
        const TToken& n = X.Peek();
        if (IsChar(n, ')')) {
          X.Take();
          return v;
        }
        if (n.Kind == TTok::Eof) Fail("Unterminated list (opened at line " + std::to_string(t.Line) + ")", n.Line);
        if (std::int64_t(v.List.size()) >= L.MaxItems) Fail("Too many list items", n.Line);
        v.List.push_back(ParseValue(depth + 1));
      }
    }
    // A collection is a sequence of `item … end` blocks up to `>`. Each item takes a depth level,
    // and its properties sit one level below that.
    if (t.Ch == '<') {
      v.Kind = TFormValueKind::Collection;
      for (;;) {
        TToken n = X.Take();
        if (IsChar(n, '>')) return v;
        if (n.Kind == TTok::Eof)
          Fail("Unterminated collection (opened at line " + std::to_string(t.Line) + ")", n.Line);
        if (n.Kind != TTok::Ident || !SameText(n.Text, "item")) Fail("'item' or '>' expected", n.Line);
        if (std::int64_t(v.Items.size()) >= L.MaxItems) Fail("Too many collection items", n.Line);
        Depth(depth + 1, n.Line);
        TFormItem item;
        item.Line = n.Line;
        for (;;) {
          const TToken& p = X.Peek();
          if (p.Kind == TTok::Eof)
            Fail("Unterminated collection item (opened at line " + std::to_string(n.Line) + ")", p.Line);
          if (p.Kind != TTok::Ident) Fail("Property name or 'end' expected", p.Line);
          if (SameText(p.Text, "end")) {
            X.Take();
            break;
          }
          item.Props.push_back(ParseProperty(depth + 2));
        }
        v.Items.push_back(std::move(item));
      }
    }
    // Any other punctuation, such as `=` or `)`, where a value should start ends here.
    Fail(std::string("Unexpected '") + t.Ch + "'", t.Line);
  }

  TLexer X;
  const TFormReadLimits& L;
};

// ------------------------------------------------------------------------------------------

constexpr std::size_t kStringChunk = 64;  // characters of a string per line
constexpr std::size_t kBinaryChunk = 32;  // bytes of binary data per line (64 hex digits)

// Two spaces per nesting level.
std::string Indent(int level) { return std::string(std::size_t(level) * 2, ' '); }

// Printable ASCII goes in quoted runs with quotes doubled, and everything else becomes a decimal
// #N escape. For example, `it's` followed by LF becomes `'it''s'#10`. Code points above 0xFFFF are
// written as one escape, which ReadCharCode accepts. An empty range becomes `''`.
std::string EncodeString(const std::u32string& cps, std::size_t from, std::size_t to) {
  if (from == to) return "''";
  std::string out;
  bool inQuote = false;
  for (std::size_t i = from; i < to; ++i) {
    char32_t c = cps[i];
    if (c >= 32 && c < 127) {
      if (!inQuote) {
        out += '\'';
        inQuote = true;
      }
      if (c == '\'') out += '\'';
      out += char(c);
    } else {
      if (inQuote) {
        out += '\'';
        inQuote = false;
      }
      out += '#';
      out += std::to_string(std::uint32_t(c));
    }
  }
  if (inQuote) out += '\'';
  return out;
}

// Builds text into Out. It writes properties before children, matching the order the parser
// requires.
class TFormatter {
 public:
  std::string Out;

  void Object(const TFormObject& o, int level) {
    Out += Indent(level) + "object " + (o.Name.empty() ? o.ClassName : o.Name + ": " + o.ClassName) + "\n";
    for (const TFormProp& p : o.Props) Prop(p, level + 1);
    for (const TFormObject& c : o.Children) Object(c, level + 1);
    Out += Indent(level) + "end\n";
  }

 private:
  void Prop(const TFormProp& p, int level) {
    Out += Indent(level) + p.Name + " =";
    Value(p.Value, level, true);
    Out += "\n";
  }

  // Appends the value after "Name =" (asProp) or at the start of a list line.
  void Value(const TFormValue& v, int level, bool asProp) {
    // Strings are split by code points rather than bytes, so no UTF-8 sequence is cut. A string of
    // 130 code points becomes pieces of 64, 64 and 2, each on its own line and all but the last
    // ending in ` +`. Inside a list the first piece stays on the item's line.
    std::string lead = asProp ? " " : "";
    switch (v.Kind) {
      case TFormValueKind::Integer:
        Out += lead + std::to_string(v.Int);
        return;
      case TFormValueKind::Float:
        Out += lead + FormatFloatValue(v.Float);
        return;
      case TFormValueKind::Ident:
        Out += lead + v.Str;
        return;
      case TFormValueKind::String: {
        std::vector<char32_t> cv = Utf8ToCodePoints(v.Str);
        std::u32string cps(cv.begin(), cv.end());
        if (cps.size() <= kStringChunk) {
          Out += lead + EncodeString(cps, 0, cps.size());
          return;
        }
        for (std::size_t i = 0; i < cps.size(); i += kStringChunk) {
          if (asProp || i > 0) Out += "\n" + Indent(level + 1);
          Out += EncodeString(cps, i, std::min(cps.size(), i + kStringChunk));
          if (i + kStringChunk < cps.size()) Out += " +";
        }
        return;
      }
      case TFormValueKind::Set: {
        Out += lead + "[";
        for (std::size_t i = 0; i < v.SetItems.size(); ++i) Out += (i ? ", " : "") + v.SetItems[i];
        Out += "]";
        return;
      }
      // Each list element goes on its own line one level deeper, and nested lists indent further.
      case TFormValueKind::List:
        Out += lead + "(";
        for (const TFormValue& e : v.List) {
          Out += "\n" + Indent(level + 1);
          Value(e, level + 1, false);
        }
        Out += ")";
        return;
      case TFormValueKind::Collection:
        Out += lead + "<";
        for (const TFormItem& it : v.Items) {
          Out += "\n" + Indent(level + 1) + "item\n";
          for (const TFormProp& p : it.Props) Prop(p, level + 2);
          Out += Indent(level + 1) + "end";
        }
        Out += ">";
        return;
      // Writes uppercase hex, 32 bytes per line. An empty value becomes `{}`.
      case TFormValueKind::Binary: {
        static const char* hex = "0123456789ABCDEF";
        Out += lead + "{";
        for (std::size_t i = 0; i < v.Bytes.size(); i += kBinaryChunk) {
          Out += "\n" + Indent(level + 1);
          for (std::size_t k = i; k < std::min(v.Bytes.size(), i + kBinaryChunk); ++k) {
            Out += hex[v.Bytes[k] >> 4];
            Out += hex[v.Bytes[k] & 15];
          }
        }
        Out += "}";
        return;
      }
    }
  }
};

}  // namespace

// std::to_chars gives the shortest text that reads back as the same double. `.0` is appended when
// the text looks like an integer, so 3.0 gives `3.0` and reads back as a Float rather than an
// Integer. Non-finite values are refused because the lexer cannot read them.
std::string FormatFloatValue(double Value) {
  if (!std::isfinite(Value)) throw EWriteError("Cannot store a non-finite floating point value");
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, Value);
  std::string s(buf, r.ptr);
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

// The size check runs before BOM removal. The recursive call repeats the check and strips any
// further leading BOMs.
TFormObject ParseFormText(const std::string& Text, const TFormReadLimits& Limits) {
  if (std::int64_t(Text.size()) > Limits.MaxTextSize) throw EReadError("Text too large", 1);
  std::size_t skip = Text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (skip) return ParseFormText(Text.substr(skip), Limits);
  TParser parser(Text, Limits);
  return parser.ParseRoot();
}

std::string FormatFormText(const TFormObject& Root) {
  TFormatter f;
  f.Object(Root, 0);
  return f.Out;
}
