/*
 * Provides string, number, UTF-8 and file-path helpers. Integer and float parsing goes through
 * TryStrToInt64 and TryStrToFloat, which trim the input first. The throwing and defaulting
 * variants wrap those two, and the throwing ones raise EConvertError. The plain case-insensitive
 * comparisons work byte by byte on ASCII. The Ansi* variants decode UTF-8 with DecodeAt and fold
 * each code point through a locale that is created once. Path helpers accept both slash and
 * backslash as separators, and the file checks call POSIX stat and unlink.
 */
#include "vcl/SysUtils.h"

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Adds the "Line N: " prefix only when line is positive; zero or a negative line leaves the
// message as is, and FLine keeps the raw value in both cases.
EReadError::EReadError(std::string message, int line)
    : EFilerError(line > 0 ? "Line " + std::to_string(line) + ": " + message : std::move(message)), FLine(line) {}

std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  // The first vsnprintf uses up ap, so a copy is taken beforehand for the second, writing pass.
  va_copy(ap2, ap);
  // With a null buffer this call only measures the output length.
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out;
  if (n > 0) {
    // The extra byte holds the terminator that vsnprintf writes; the string is then shrunk back to
    // n. A zero or negative n gives an empty string.
    out.resize(std::size_t(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, ap2);
    out.resize(std::size_t(n));
  }
  va_end(ap2);
  return out;
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::string IntToHex(std::uint64_t value, int digits) {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  // Digits are built from the lowest nibble upward, and the do-while emits a single "0" for value
  // 0. Padding never truncates: IntToHex(0x1A3, 2) gives "1A3" and IntToHex(0x1A3, 5) gives
  // "001A3".
  do {
    s.insert(s.begin(), hex[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  while (int(s.size()) < digits) s.insert(s.begin(), '0');
  return s;
}

// Accepts an optional sign, then "$" or "0x"/"0X" for hexadecimal, then digits that must run to
// the end of the trimmed text. from_chars rejects anything else, such as a second sign or an inner
// space.
bool TryStrToInt64(const std::string& str, std::int64_t& value) {
  std::string s = Trim(str);
  if (s.empty()) return false;
  bool neg = false;
  std::size_t i = 0;
  if (s[0] == '-' || s[0] == '+') {
    neg = s[0] == '-';
    i = 1;
  }
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A lone sign or prefix with no digits after it fails here.
  if (i >= s.size()) return false;
  // Parsing into an unsigned 64-bit value lets the magnitude of INT64_MIN be held before the sign
  // is applied.
  std::uint64_t mag = 0;
  auto r = std::from_chars(s.data() + i, s.data() + s.size(), mag, base);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  if (base == 16 && !neg) {
    // Hexadecimal literals may spell the full 64-bit pattern.
    value = std::int64_t(mag);
    return true;
  }
  // Signed hex such as "-$10" takes this branch and is range-checked like decimal.
  if (neg) {
    // A magnitude of exactly 2^63 maps straight to INT64_MIN, because negating it as int64 would
    // overflow.
    if (mag > std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1) return false;
    value = mag == std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1 ? std::numeric_limits<std::int64_t>::min()
                                                                               : -std::int64_t(mag);
  } else {
    if (mag > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return false;
    value = std::int64_t(mag);
  }
  return true;
}

bool TryStrToInt(const std::string& s, int& value) {
  std::int64_t v = 0;
  if (!TryStrToInt64(s, v)) return false;
  std::string t = Trim(s);
  // Any "$" or "0x" in the trimmed text marks the value as hex. A non-negative hex result that
  // fits in 32 bits is reinterpreted as a 32-bit pattern, so "$80000000" yields INT_MIN, while
  // decimal "2147483648" fails the range check below.
  bool hex = t.find('$') != std::string::npos || t.find("0x") != std::string::npos || t.find("0X") != std::string::npos;
  if (hex && v >= 0 && v <= 0xFFFFFFFFll) v = std::int32_t(std::uint32_t(v));  // $FFFFFFFF is -1 as in Pascal
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  value = int(v);
  return true;
}

std::int64_t StrToInt64(const std::string& s) {
  std::int64_t v = 0;
  if (!TryStrToInt64(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}

int StrToInt(const std::string& s) {
  int v = 0;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}

// Returns def for any parse failure or range overflow and never throws.
int StrToIntDef(const std::string& s, int def) {
  int v = 0;
  return TryStrToInt(s, v) ? v : def;
}

std::string FloatToStr(double value) {
  char buf[64];
  // to_chars without a format writes the shortest text that reads back to the same double.
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

bool TryStrToFloat(const std::string& str, double& value) {
  std::string s = Trim(str);
  if (s.empty()) return false;
  const char* b = s.data();
  // from_chars does not accept a leading '+', so it is skipped by hand; a '-' is handled by
  // from_chars itself.
  if (*b == '+') ++b;
  auto r = std::from_chars(b, s.data() + s.size(), value);
  // Values out of range fail through the error code. Text such as "inf" or "nan" parses but is
  // rejected by isfinite.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(value);
}

double StrToFloat(const std::string& s) {
  double v = 0;
  if (!TryStrToFloat(s, v)) throw EConvertError("'" + s + "' is not a valid floating point value");
  return v;
}

// Only ASCII letters change; the bytes of multibyte UTF-8 sequences are left alone, unlike in
// AnsiUpperCase.
std::string UpperCase(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return r;
}

std::string LowerCase(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return r;
}

// Normalizes the result to -1, 0 or 1, because std::string::compare may return any negative or
// positive value.
int CompareStr(const std::string& a, const std::string& b) {
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Compares bytes as unsigned values after folding ASCII letters to lowercase. When one string is a
// prefix of the other, the shorter one sorts first, so "ab" < "ABC".
int CompareText(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x >= 'A' && x <= 'Z') x = (unsigned char)(x + 32);
    if (y >= 'A' && y <= 'Z') y = (unsigned char)(y + 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The size check rejects strings of different length before any byte is compared.
bool SameText(const std::string& a, const std::string& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

namespace {

// Created on first use and kept for the rest of the process; falls back to the "C" locale when
// "C.UTF-8" cannot be created.
locale_t Utf8Locale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
    if (!l) l = newlocale(LC_CTYPE_MASK, "C", (locale_t)0);
    return l;
  }();
  return loc;
}

// ASCII is folded inline without a locale call; other code points go through towlower_l.
char32_t FoldLower(char32_t c) {
  if (c < 128) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return char32_t(towlower_l(wint_t(c), Utf8Locale()));
}

char32_t FoldUpper(char32_t c) {
  if (c < 128) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  return char32_t(towupper_l(wint_t(c), Utf8Locale()));
}

// Decodes one code point at s[i]; advances i. Invalid sequences give U+FFFD and advance one byte.
char32_t DecodeAt(const std::string& s, std::size_t& i) {
  unsigned char c = (unsigned char)s[i];
  if (c < 0x80) {
    ++i;
    return c;
  }
  // The lead byte picks the length: 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx gives 4. A
  // continuation byte (10xxxxxx) or a byte of 0xF8 and above gives 0 and is not a valid lead byte.
  int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  // A sequence cut short by the end of the string also gives U+FFFD.
  if (len == 0 || i + std::size_t(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the lead byte. For len 2, 0x7F >> 2 = 0x1F keeps five bits;
  // for len 4, 0x07 keeps three.
  char32_t cp = c & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    unsigned char cc = (unsigned char)s[i + std::size_t(k)];
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Rejects overlong forms, values past U+10FFFF and UTF-16 surrogates. For example, C0 80 decodes
  // to 0, which is below minimum[2] = 0x80.
  static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += std::size_t(len);
  return cp;
}

}  // namespace

// Steps through both strings one code point at a time and folds each to lowercase; invalid bytes
// compare as U+FFFD. If one string still has input after the other ends, it sorts later.
int AnsiCompareText(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x = FoldLower(DecodeAt(a, i)), y = FoldLower(DecodeAt(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// For valid UTF-8, byte order equals code point order, so the plain byte comparison is reused.
int AnsiCompareStr(const std::string& a, const std::string& b) { return CompareStr(a, b); }
bool AnsiSameText(const std::string& a, const std::string& b) { return AnsiCompareText(a, b) == 0; }

// Goes through code points and back, so each invalid byte comes back as a three-byte U+FFFD and
// the output length can differ from the input.
std::string AnsiUpperCase(const std::string& s) {
  std::u32string r;
  for (char32_t c : Utf8ToCodePoints(s)) r.push_back(FoldUpper(c));
  return CodePointsToUtf8(r);
}

std::string AnsiLowerCase(const std::string& s) {
  std::u32string r;
  for (char32_t c : Utf8ToCodePoints(s)) r.push_back(FoldLower(c));
  return CodePointsToUtf8(r);
}

// Strips every byte at or below the space character, which takes in tabs, newlines and other
// control bytes.
std::string TrimLeft(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && (unsigned char)s[i] <= ' ') ++i;
  return s.substr(i);
}

std::string TrimRight(const std::string& s) {
  std::size_t n = s.size();
  while (n > 0 && (unsigned char)s[n - 1] <= ' ') --n;
  return s.substr(0, n);
}

std::string Trim(const std::string& s) { return TrimLeft(TrimRight(s)); }

// Wraps s in quote and doubles each embedded quote: it's becomes 'it''s'.
std::string AnsiQuotedStr(const std::string& s, char quote) {
  std::string r(1, quote);
  for (char c : s) {
    r += c;
    if (c == quote) r += c;
  }
  r += quote;
  return r;
}

std::string QuotedStr(const std::string& s) { return AnsiQuotedStr(s, '\''); }

// Reads a quoted token starting at pos and leaves pos just past the closing quote; a doubled quote
// yields one quote character. If s[pos] is not the quote, nothing is consumed and "" is returned.
// Without a closing quote, the rest of s is returned and pos ends at s.size(). Example: "'a''b'x"
// from 0 gives "a'b" with pos 6.
std::string AnsiExtractQuotedStr(const std::string& s, std::size_t& pos, char quote) {
  std::string r;
  if (pos >= s.size() || s[pos] != quote) return r;
  ++pos;
  while (pos < s.size()) {
    if (s[pos] == quote) {
      if (pos + 1 < s.size() && s[pos + 1] == quote) {
        r += quote;
        pos += 2;
        continue;
      }
      ++pos;
      break;
    }
    r += s[pos++];
  }
  return r;
}

std::string AnsiDequotedStr(const std::string& s, char quote) {
  // Only text that both starts and ends with quote is unquoted. Text after an inner closing quote
  // is dropped: 'a'b' gives "a".
  if (s.size() < 2 || s.front() != quote || s.back() != quote) return s;
  std::size_t pos = 0;
  return AnsiExtractQuotedStr(s, pos, quote);
}

// Each segment must start with a letter or underscore and go on with letters, digits or
// underscores; with allowDots, a '.' begins a new segment. A leading or trailing dot fails, and so
// does "a..b", at its second dot.
bool IsValidIdent(const std::string& ident, bool allowDots) {
  if (ident.empty()) return false;
  bool start = true;
  for (char c : ident) {
    bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    if (start) {
      if (!alpha) return false;
      start = false;
    } else if (c == '.' && allowDots) {
      start = true;
    } else if (!alpha && !digit) {
      return false;
    }
  }
  return !start;
}

std::vector<char32_t> Utf8ToCodePoints(const std::string& s) {
  std::vector<char32_t> r;
  // s.size() is an upper bound, because every code point takes at least one byte.
  r.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) r.push_back(DecodeAt(s, i));
  return r;
}

std::string CodePointToUtf8(char32_t cp) {
  std::string r;
  // Values that cannot be encoded are written as U+FFFD, which takes three bytes. A valid value
  // such as U+00E9 gives C3 A9.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    r += char(cp);
  } else if (cp < 0x800) {
    r += char(0xC0 | (cp >> 6));
    r += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    r += char(0xE0 | (cp >> 12));
    r += char(0x80 | ((cp >> 6) & 0x3F));
    r += char(0x80 | (cp & 0x3F));
  } else {
    r += char(0xF0 | (cp >> 18));
    r += char(0x80 | ((cp >> 12) & 0x3F));
    r += char(0x80 | ((cp >> 6) & 0x3F));
    r += char(0x80 | (cp & 0x3F));
  }
  return r;
}

std::string CodePointsToUtf8(const std::u32string& cps) {
  std::string r;
  for (char32_t c : cps) r += CodePointToUtf8(c);
  return r;
}

// Each invalid byte counts as one code point, because DecodeAt turns it into U+FFFD.
std::size_t CodePointCount(const std::string& s) {
  std::size_t n = 0, i = 0;
  while (i < s.size()) {
    DecodeAt(s, i);
    ++n;
  }
  return n;
}

// A path that ends in a separator gives an empty name.
std::string ExtractFileName(const std::string& path) {
  std::size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? path : path.substr(p + 1);
}

// Keeps the trailing separator: "dir/file" gives "dir/", and a bare name gives "".
std::string ExtractFilePath(const std::string& path) {
  std::size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string ExtractFileExt(const std::string& path) {
  // Searching for the dot and the separators together ignores dots in directory names: "a.b/c" has
  // no extension, while "c.tar.gz" gives ".gz" with its dot.
  std::size_t p = path.find_last_of("./\\");
  if (p == std::string::npos || path[p] != '.') return std::string();
  return path.substr(p);
}

// Replaces the text from the last dot of the file name onward, or appends when there is none:
// ("a/b", ".txt") gives "a/b.txt". ext is used as given, so it must carry its own dot.
std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  std::size_t p = path.find_last_of("./\\");
  if (p == std::string::npos || path[p] != '.') return path + ext;
  return path.substr(0, p) + ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  // An empty path becomes "/".
  if (!path.empty() && (path.back() == '/' || path.back() == '\\')) return path;
  return path + "/";
}

bool FileExists(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file counts, while directories and special
  // files do not.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reports failure only through the return value and errno; no exception is raised.
bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }
