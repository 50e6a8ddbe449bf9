// pygen: builds the pinyin tables of uKxPyCode from the Mandarin readings of the Unicode
// character database (kMandarin in Unihan_Readings.txt, plain or bzip2-compressed).
//
//   kx_pygen Unihan_Readings.txt[.bz2] out.cpp
//
// Every double-byte code of the GBK code page (lead $81-$FE, trail $40-$FE) is converted to a
// code point with iconv; its first (customary) Mandarin reading, without tone marks and with u-umlaut
// written as v, becomes its syllable. Syllables are numbered alphabetically from 1 (393 places;
// syllables without a character of the common GB2312 set give theirs up when there are more, and
// their characters fall back to their next reading), then one empty number, then the eleven extra
// spellings ("ei", "m", "n", "Dia", "Cen", "Nou", "jv", "qv", "xv", "lv", "nv").
#include <bzlib.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kLeads = 126, kTrails = 191, kAlphaMax = 393, kCommonWeight = 100000;
const char* const kExtras[] = {"ei", "m", "n", "Dia", "Cen", "Nou", "jv", "qv", "xv", "lv", "nv"};
const char* const kLowerFirst[] = {"ang", "e", "en", "er", "o", "ou"};

bool ReadAll(const char* path, std::string& out) {
  std::string p = path;
  if (p.size() > 4 && p.compare(p.size() - 4, 4, ".bz2") == 0) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    int err = 0;
    BZFILE* bz = BZ2_bzReadOpen(&err, f, 0, 0, nullptr, 0);
    if (err != BZ_OK) { std::fclose(f); return false; }
    char buf[65536];
    while (err == BZ_OK) {
      int n = BZ2_bzRead(&err, bz, buf, sizeof buf);
      if (n > 0) out.append(buf, size_t(n));
    }
    BZ2_bzReadClose(&err, bz);
    std::fclose(f);
    return !out.empty();
  }
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return !out.empty();
}

// Decodes one UTF-8 sequence; advances i.
char32_t NextCp(const std::string& s, size_t& i) {
  unsigned char c = s[i];
  int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
  i += len;
  return cp;
}

// A reading ("zhōng", "lǜ", "ḿ") without tone marks, lower case, u-umlaut as v.
std::string Toneless(const std::string& reading) {
  static const std::map<char32_t, char> kBase = {
      {U'ā', 'a'}, {U'á', 'a'}, {U'ǎ', 'a'}, {U'à', 'a'}, {U'ē', 'e'}, {U'é', 'e'}, {U'ě', 'e'},
      {U'è', 'e'}, {U'ê', 'e'}, {U'ế', 'e'}, {U'ề', 'e'}, {U'ī', 'i'}, {U'í', 'i'}, {U'ǐ', 'i'},
      {U'ì', 'i'}, {U'ō', 'o'}, {U'ó', 'o'}, {U'ǒ', 'o'}, {U'ò', 'o'}, {U'ū', 'u'}, {U'ú', 'u'},
      {U'ǔ', 'u'}, {U'ù', 'u'}, {U'ü', 'v'}, {U'ǖ', 'v'}, {U'ǘ', 'v'}, {U'ǚ', 'v'}, {U'ǜ', 'v'},
      {U'ḿ', 'm'}, {U'ń', 'n'}, {U'ň', 'n'}, {U'ǹ', 'n'}};
  std::string out;
  for (size_t i = 0; i < reading.size();) {
    char32_t cp = NextCp(reading, i);
    if (cp >= 0x300 && cp <= 0x36F) continue;  // combining tone marks
    if (cp < 0x80) {
      if (cp >= 'A' && cp <= 'Z') cp += 32;
      if (cp >= 'a' && cp <= 'z') out += char(cp);
      continue;
    }
    auto it = kBase.find(cp);
    if (it == kBase.end()) return {};  // unknown letter: no usable reading
    out += it->second;
  }
  return out;
}

std::string Display(const std::string& s) {
  for (const char* e : kExtras)
    if (strcasecmp(e, s.c_str()) == 0) return e;
  for (const char* l : kLowerFirst)
    if (s == l) return s;
  std::string d = s;
  d[0] = char(d[0] - 32);
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kx_pygen Unihan_Readings.txt[.bz2] out.cpp\n");
    return 2;
  }
  std::string text;
  if (!ReadAll(argv[1], text)) {
    std::fprintf(stderr, "kx_pygen: cannot read %s\n", argv[1]);
    return 1;
  }
  std::map<char32_t, std::vector<std::string>> reading;
  for (size_t pos = 0; pos < text.size();) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    if (line.rfind("U+", 0) != 0) continue;
    size_t t1 = line.find('\t'), t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string::npos || line.compare(t1 + 1, t2 - t1 - 1, "kMandarin") != 0) continue;
    auto& list = reading[char32_t(std::stoul(line.substr(2, t1 - 2), nullptr, 16))];
    std::string values = line.substr(t2 + 1);
    for (size_t a = 0; a < values.size();) {
      size_t b = values.find_first_of(" \r", a);
      if (b == std::string::npos) b = values.size();
      std::string syl = Toneless(values.substr(a, b - a));
      if (!syl.empty() && syl.size() <= 6) list.push_back(syl);
      a = b + 1;
    }
  }

  iconv_t cd = iconv_open("UTF-32LE", "GBK");
  if (cd == iconv_t(-1)) {
    std::perror("kx_pygen: iconv GBK");
    return 1;
  }
  std::vector<std::vector<std::string>> candidates(kLeads * kTrails);
  for (int lead = 0; lead < kLeads; ++lead)
    for (int trail = 0; trail < kTrails; ++trail) {
      char in[2] = {char(0x81 + lead), char(0x40 + trail)};
      char outb[8];
      char* ip = in;
      char* op = outb;
      size_t il = 2, ol = sizeof outb;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0 || ol != 4) continue;
      char32_t cp = char32_t(std::uint8_t(outb[0])) | char32_t(std::uint8_t(outb[1])) << 8 |
                    char32_t(std::uint8_t(outb[2])) << 16 | char32_t(std::uint8_t(outb[3])) << 24;
      auto it = reading.find(cp);
      if (it != reading.end()) candidates[lead * kTrails + trail] = it->second;
    }
  iconv_close(cd);

  // Each code takes its first reading whose syllable has a place. When there are more syllables
  // than places, the rarest one gives its place up and its characters fall back to their next
  // reading (the readings list the customary one first), until the syllables fit.
  auto isExtra = [](const std::string& s) {
    for (const char* e : kExtras)
      if (strcasecmp(e, s.c_str()) == 0) return true;
    return false;
  };
  std::set<std::string> dropped, alpha;
  std::vector<std::string> code(kLeads * kTrails);
  for (;;) {
    // Weight: the characters of the common set (GB2312, leads $B0-$F7 with trails $A1-$FE) count
    // far more than the rest, so a syllable of a common character keeps its place.
    std::map<std::string, int> count;
    for (size_t k = 0; k < code.size(); ++k) {
      code[k].clear();
      const int lead = 0x81 + int(k) / kTrails, trail = 0x40 + int(k) % kTrails;
      const bool common = lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1;
      for (const auto& s : candidates[k])
        if (!dropped.count(s)) {
          code[k] = s;
          count[s] += common ? kCommonWeight : 1;
          break;
        }
    }
    alpha.clear();
    std::string rarest;
    int rarestCount = 0;
    for (const auto& [s, c] : count) {
      if (isExtra(s)) continue;
      alpha.insert(s);
      if (rarest.empty() || c <= rarestCount) {
        rarest = s;
        rarestCount = c;
      }
    }
    // Only syllables without a character of the common set give their place up; should the
    // common set alone need more places, the alphabetical part grows past 393.
    if (int(alpha.size()) <= kAlphaMax || rarestCount >= kCommonWeight) break;
    std::fprintf(stderr, "kx_pygen: no place for \"%s\" (weight %d)\n", rarest.c_str(), rarestCount);
    dropped.insert(rarest);
  }
  // 1..A alphabetical (A at least 393), A + 1 empty, then the eleven extra spellings.
  const int alphaCount = std::max<int>(kAlphaMax, int(alpha.size()));
  const int firstExtra = alphaCount + 2, total = firstExtra + 10;
  std::vector<std::string> table(size_t(total) + 1);
  std::map<std::string, int> number;
  int n = 0;
  for (const auto& s : alpha) {
    table[++n] = Display(s);
    number[s] = n;
  }
  for (int k = 0; k < 11; ++k) {
    std::string low = kExtras[k];
    std::transform(low.begin(), low.end(), low.begin(), [](char c) { return char(c | 0x20); });
    table[firstExtra + k] = kExtras[k];
    number[low] = firstExtra + k;
  }

  FILE* f = std::fopen(argv[2], "wb");
  if (!f) {
    std::perror("kx_pygen: output");
    return 1;
  }
  int spelled = 0;
  std::fprintf(f, "// Generated by kx_pygen from the Unicode character database's Mandarin readings.\n"
                  "#include <cstdint>\n\n#include \"uKxPyCode_Tables.h\"\n\n");
  std::fprintf(f, "const int kKxPySyllableCount = %d;\nconst int kKxPyFirstExtra = %d;\n\n", total, firstExtra);
  std::fprintf(f, "const char* const kKxPySyllables[%d] = {\n", total + 1);
  for (int i = 0; i <= total; ++i) std::fprintf(f, "%s\"%s\",%s", i % 8 == 0 ? "    " : " ", table[i].c_str(), i % 8 == 7 ? "\n" : "");
  std::fprintf(f, "};\n\nconst std::uint16_t kKxPyIndex[kKxPyLeads][kKxPyTrails] = {\n");
  for (int lead = 0; lead < kLeads; ++lead) {
    std::fprintf(f, "    {");
    for (int trail = 0; trail < kTrails; ++trail) {
      const std::string& s = code[lead * kTrails + trail];
      int v = s.empty() ? 0 : number[s];
      spelled += v != 0;
      std::fprintf(f, "%d,", v);
    }
    std::fprintf(f, "},\n");
  }
  std::fprintf(f, "};\n\nconst int kKxPySpelledCodes = %d;\n", spelled);
  std::fclose(f);
  std::printf("kx_pygen: %zu syllables, %d codes with a spelling\n", alpha.size(), spelled);
  return 0;
}
