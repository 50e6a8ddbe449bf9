// Pinyin initials and syllables of GBK text.
#include "uKxPyCode.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "uKxPyCode_Tables.h"

namespace {

bool IsAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Numbered symbols (lead $A2) by trail byte from $A1: the number, or 0 for none.
int NumberedSymbol(unsigned char t) {
  struct Band {
    unsigned char From, To;
    int First;  // number of From; 0: the band has no numbers
  };
  static const Band kBands[] = {{0xA1, 0xAA, 1}, {0xAB, 0xB0, 0}, {0xB1, 0xC4, 1}, {0xC5, 0xD8, 1},
                                {0xD9, 0xE2, 1}, {0xE3, 0xE4, 0}, {0xE5, 0xEE, 1}, {0xEF, 0xF0, 0},
                                {0xF1, 0xFC, 1}, {0xFD, 0xFE, 0}};
  for (const Band& b : kBands)
    if (t >= b.From && t <= b.To) return b.First ? b.First + (t - b.From) : 0;
  return 0;
}

const char* const kGreek[24] = {"a", "b", "g", "d", "e", "z", "e", "th", "i", "k", "l", "m",
                                "n", "x", "o", "p", "r", "s", "t", "u", "ph", "kh", "ps", "o"};

void AppendSingle(std::string& out, unsigned char c) {
  if (c < 0x80) out += char(c);
  else if (c == 0x80) out += "\xE2\x82\xAC";  // the euro sign of code page 936
  else out += '?';                            // a lone lead byte: no character of its own
}

}  // namespace

std::string GetPYCode(const std::string& Text, int Options) {
  std::string out;
  if (Options < 0) return out;
  const bool whole = Options & pyWholeSyllable, mark = Options & pyMarkUnknown, keep = Options & pyKeepSymbols;
  const size_t n = Text.size();
  auto unknown = [&] {
    if (mark) out += '?';
  };
  for (size_t i = 0; i < n;) {
    const unsigned char c = Text[i];
    const unsigned char t = i + 1 < n ? static_cast<unsigned char>(Text[i + 1]) : 0;
    if (c < 0x81 || t < 0x40) {
      if (IsAlnum(c) || keep) AppendSingle(out, c);
      ++i;
      continue;
    }
    i += 2;
    if (c == 0xA2) {
      if (t < 0xA1 || t > 0xFE) {
        unknown();
        continue;
      }
      if (int num = NumberedSymbol(t)) out += std::to_string(num);
    } else if (c == 0xA3) {
      if (t < 0xA1 || t > 0xFE) {
        unknown();
        continue;
      }
      const unsigned char a = t - 0x80;
      if (IsAlnum(a) || keep) out += char(a);
    } else if (c == 0xA6) {
      if (t >= 0xA1 && t <= 0xB8) out += kGreek[t - 0xA1];
      else if (t >= 0xC1 && t <= 0xD8) out += kGreek[t - 0xC1];
      else unknown();
    } else {
      // Lead $FF and trails $7F and $FF lie outside the table (no GBK code uses them).
      const int num = (c <= 0xFE && t <= 0xFE && t != 0x7F) ? kKxPyIndex[c - 0x81][t - 0x40] : 0;
      const char* syl = num > 0 && num <= kKxPySyllableCount ? kKxPySyllables[num] : "";
      if (!*syl) unknown();
      else if (whole) out += syl;
      else out += syl[0];
    }
  }
  return out;
}

std::string Utf8ToGbk(const std::string& Utf8) {
  std::string out;
  if (Utf8.empty()) return out;
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == iconv_t(-1)) return out;
  char* in = const_cast<char*>(Utf8.data());
  size_t inLeft = Utf8.size();
  char buf[256];
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, size_t(o - buf));
    if (r != size_t(-1)) continue;
    if (errno == E2BIG) continue;
    if (errno == EILSEQ) {
      // A character GBK cannot hold (it decodes as UTF-8): "?"; a byte that is not UTF-8: skipped.
      unsigned char c = *in;
      size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
      bool valid = len > 0 && len <= inLeft;
      for (size_t k = 1; valid && k < len; ++k) valid = (static_cast<unsigned char>(in[k]) & 0xC0) == 0x80;
      if (valid) out += '?';
      else len = 1;
      in += len;
      inLeft -= len;
    } else {  // EINVAL: an incomplete sequence at the end
      break;
    }
  }
  iconv_close(cd);
  return out;
}

std::string GetPYCodeUtf8(const std::string& Utf8, int Options) { return GetPYCode(Utf8ToGbk(Utf8), Options); }
