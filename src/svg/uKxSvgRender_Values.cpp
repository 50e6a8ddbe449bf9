// Value parsers of the SVG engine: numbers, lengths, colours, transform lists, viewBox, lists.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "gfx/Color32.h"
#include "uKxSvgRender_Internal.h"
#include "uKxSvgRender_Util.h"

namespace kxsvg {

// Strips every byte up to 32 from both ends, so control characters count as blanks. The result
// views s and must not outlive it.
std::string_view Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlankChar(s[b])) ++b;
  while (e > b && IsBlankChar(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Copies the trimmed text, for results that must outlive the argument.
std::string TrimStr(std::string_view s) { return std::string(Trim(s)); }

// Changes ASCII letters only; other bytes are kept and the length never changes.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& ch : r) ch = LowerChar(ch);
  return r;
}

// Compares ASCII letters without regard to case. Texts of different length never match.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  return true;
}

bool EndsWithCI(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

// Case-sensitive, unlike EndsWithCI.
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Replaces left to right without rescanning inserted text, so "aaa" with "aa" replaced by "b"
// gives "ba". An empty what returns s unchanged, since searching for it would never advance.
std::string ReplaceAll(std::string_view s, std::string_view what, std::string_view by) {
  if (what.empty()) return std::string(s);
  std::string r;
  r.reserve(s.size());
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = s.find(what, pos);
    if (hit == std::string_view::npos) break;
    r.append(s.substr(pos, hit - pos));
    r.append(by);
    pos = hit + what.size();
  }
  r.append(s.substr(pos));
  return r;
}

}  // namespace kxsvg

using namespace kxsvg;

// ---------------------------------------------------------------------------------------------
// Attribute list and node

namespace {

// Written names of the attribute ids, in the order of TSvgAttr.
constexpr std::string_view kAttrNames[] = {
    "",           "fill",          "fill-opacity", "fill-rule",     "stroke",     "stroke-opacity",
    "stroke-width", "stroke-dasharray", "stroke-dashoffset", "stroke-linecap", "stroke-linejoin",
    "opacity",    "style",         "transform",    "id",            "class",      "viewBox",
    "width",      "height",        "x",            "y",             "rx",         "ry",
    "r",          "cx",            "cy",           "x1",            "y1",         "x2",
    "y2",         "d",             "points",       "attributeName", "type",       "values",
    "from",       "to",            "by",           "dur",           "repeatCount", "begin",
    "keyTimes",   "keySplines",    "calcMode",
};
// Keeps the name table as long as the TSvgAttr enumeration, so an id indexes its name.
static_assert(std::size(kAttrNames) == std::size_t(TSvgAttr::Count_));

constexpr std::string_view kTagNames[] = {
    "",        "svg",     "g",       "a",        "path",    "rect",         "circle",           "ellipse",
    "line",    "polyline", "polygon", "style",   "animate", "set",          "animatecolor",     "animatetransform",
    "animatemotion",
};
static_assert(std::size(kTagNames) == std::size_t(TSvgTag::AnimateMotion) + 1);

}  // namespace

// Searches linearly and case-sensitively from index 1. Names that are not listed, or that differ
// in case, yield Other.
TSvgTag SvgTagId(std::string_view name) {
  for (std::size_t i = 1; i < std::size(kTagNames); ++i)
    if (kTagNames[i] == name) return TSvgTag(i);
  return TSvgTag::Other;
}

namespace {

// The ids of the known attribute names grouped by name length, for SvgAttrId.
constexpr std::size_t kLongestAttrName = 17;
// Sorts the ids by the length of their names. First has one more slot than the longest length
// needs, so First[n + 1] exists for n up to 17. The four one-letter names x, y, r and d fill
// Ids[0..4), because index 0 is left out and no other name is empty. Byte entries suffice since
// the table holds fewer than 256 names.
struct TAttrIndex {
  std::uint8_t First[kLongestAttrName + 2] = {};  // ids of length n are Ids[First[n] .. First[n + 1])
  std::uint8_t Ids[std::size(kAttrNames)] = {};
  TAttrIndex() {
    std::size_t k = 0;
    for (std::size_t len = 0; len <= kLongestAttrName; ++len) {
      First[len] = std::uint8_t(k);
      for (std::size_t i = 1; i < std::size(kAttrNames); ++i)
        if (kAttrNames[i].size() == len) Ids[k++] = std::uint8_t(i);
    }
    First[kLongestAttrName + 1] = std::uint8_t(k);
  }
};

}  // namespace

TSvgAttr SvgAttrId(std::string_view name) {
  // Built once on first use; C++ runs a static local's initialisation only once, even with
  // concurrent callers.
  static const TAttrIndex index;
  // 17 is the length of "stroke-dashoffset", the longest known name, so longer names return Other
  // at once.
  if (name.empty() || name.size() > kLongestAttrName) return TSvgAttr::Other;
  const char first = LowerChar(name[0]);
  // Only names of the same length are compared, with a first-letter check before the full
  // case-insensitive comparison, so "VIEWBOX" yields ViewBox.
  for (std::size_t k = index.First[name.size()]; k < index.First[name.size() + 1]; ++k) {
    std::string_view known = kAttrNames[index.Ids[k]];
    if (LowerChar(known[0]) == first && SameText(known, name)) return TSvgAttr(index.Ids[k]);
  }
  return TSvgAttr::Other;
}

// Out-of-range ids give an empty name.
std::string_view SvgAttrName(TSvgAttr id) {
  std::size_t i = std::size_t(id);
  return i < std::size(kAttrNames) ? kAttrNames[i] : std::string_view();
}

// Known names are looked up by id. Unknown names are compared, without regard to case, with the
// stored names of items whose id is Other.
const std::string* TSvgAttrList::Find(std::string_view name) const {
  TSvgAttr id = SvgAttrId(name);
  if (id != TSvgAttr::Other) return Find(id);
  for (const auto& it : FItems)
    if (it.Id == TSvgAttr::Other && SameText(it.Name, name)) return &it.Value;
  return nullptr;
}

std::string TSvgAttrList::Value(std::string_view name) const {
  const std::string* v = Find(name);
  return v ? *v : std::string();
}

std::string TSvgAttrList::Value(TSvgAttr id) const {
  const std::string* v = Find(id);
  return v ? *v : std::string();
}

void TSvgAttrList::Set(std::string_view name, std::string_view value) { SetItem(SvgAttrId(name), name, value); }

// An empty value removes the attribute. An item counts as the same one when its id matches and,
// for unknown names, its name matches regardless of case. A match has its value replaced in place
// and keeps its stored name; otherwise a new item is appended, so insertion order is kept.
void TSvgAttrList::SetItem(TSvgAttr id, std::string_view name, std::string_view value) {
  if (value.empty()) {
    Remove(name);
    return;
  }
  for (auto& it : FItems)
    if (it.Id == id && (id != TSvgAttr::Other || SameText(it.Name, name))) {
      it.Value.assign(value);
      return;
    }
  FItems.push_back(TItem{std::string(name), std::string(value), id});
}

// Removes every item that SetItem would treat as the same attribute.
void TSvgAttrList::Remove(std::string_view name) {
  TSvgAttr id = SvgAttrId(name);
  FItems.erase(std::remove_if(FItems.begin(), FItems.end(),
                              [&](const TItem& it) {
                                return it.Id == id && (id != TSvgAttr::Other || SameText(it.Name, name));
                              }),
               FItems.end());
}

// Serials start at 1 and stay unique across threads. Relaxed order suffices because only the
// counter's own atomicity matters.
std::uint64_t TSvgNode::NextSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

TSvgNode::~TSvgNode() {
  // Detach the whole subtree into a flat work list so that freeing never recurses deeply.
  std::vector<std::unique_ptr<TSvgNode>> pending = std::move(Children);
  while (!pending.empty()) {
    // Each popped node hands its children to pending first. When n goes out of scope at the end of
    // the iteration, its own destructor then finds no children.
    std::unique_ptr<TSvgNode> n = std::move(pending.back());
    pending.pop_back();
    for (auto& c : n->Children) pending.push_back(std::move(c));
    // Drops the moved-from pointers so that n's destructor sees an empty list.
    n->Children.clear();
  }
}

// ---------------------------------------------------------------------------------------------
// Matrices

TSvgMatrix SvgMatrixMultiply(const TSvgMatrix& m, const TSvgMatrix& n) {
  // Returns m times n in the form [a c e; b d f; 0 0 1] acting on column vectors, so the result
  // applies n first and then m. With m a translation by (10, 0) and n a scale by 2, point (1, 0)
  // goes to (12, 0).
  TSvgMatrix r;
  r.a = m.a * n.a + m.c * n.b;
  r.b = m.b * n.a + m.d * n.b;
  r.c = m.a * n.c + m.c * n.d;
  r.d = m.b * n.c + m.d * n.d;
  r.e = m.a * n.e + m.c * n.f + m.e;
  r.f = m.b * n.e + m.d * n.f + m.f;
  return r;
}

TSvgMatrix SvgTranslateMatrix(double tx, double ty) { return TSvgMatrix{1, 0, 0, 1, tx, ty}; }
TSvgMatrix SvgScaleMatrix(double sx, double sy) { return TSvgMatrix{sx, 0, 0, sy, 0, 0}; }
// Positive angles turn +x toward +y, which is clockwise when y points down. Multiples of 90
// degrees give tiny non-zero terms, e.g. a cosine of about 6e-17 for 90.
TSvgMatrix SvgRotateMatrix(double degrees) {
  double r = degrees * M_PI / 180.0;
  double cs = std::cos(r), sn = std::sin(r);
  return TSvgMatrix{cs, sn, -sn, cs, 0, 0};
}

// Uses the same column-vector form as SvgMatrixMultiply.
void SvgTransformPoint(const TSvgMatrix& m, double x, double y, double& ox, double& oy) {
  ox = m.a * x + m.c * y + m.e;
  oy = m.b * x + m.d * y + m.f;
}

// ---------------------------------------------------------------------------------------------
// Numbers

double SvgStrToFloat(std::string_view text) {
  // Only space, tab, CR and LF are skipped before the optional sign. The sign is applied at the
  // end.
  std::size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Fast path: up to 15 significant digits and no exponent convert exactly as mantissa / 10^k
  // (both operands exact doubles, so the division rounds correctly).
  {
    static const double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t j = i;
    std::uint64_t mant = 0;
    int digits = 0, fracDigits = 0;
    bool anyDigit = false;
    // digits counts significant digits only, excluding leading zeros. The loop stops after the
    // 16th, so mant stays below 10^16 and fits in 64 bits.
    while (j < n && IsDigit(text[j])) {
      if (mant != 0 || text[j] != '0') ++digits;
      mant = mant * 10 + std::uint64_t(text[j] - '0');
      anyDigit = true;
      ++j;
      if (digits > 15) break;
    }
    if (digits <= 15 && j < n && text[j] == '.') {
      ++j;
      while (j < n && IsDigit(text[j]) && digits <= 15) {
        if (mant != 0 || text[j] != '0') ++digits;
        mant = mant * 10 + std::uint64_t(text[j] - '0');
        ++fracDigits;
        anyDigit = true;
        ++j;
      }
    }
    // Further digits, a second point or an exponent after the scan send the text to the general
    // path. For "12.5", mant is 125 and fracDigits 1, giving 125 / 10 = 12.5. "0.0000000000000001"
    // has one significant digit but 16 fraction digits, past kPow10, so it also goes the general
    // way.
    bool more = j < n && (IsDigit(text[j]) || text[j] == 'e' || text[j] == 'E' || text[j] == '.');
    if (anyDigit && digits <= 15 && fracDigits <= 15 && !more) {
      double v = double(mant) / kPow10[fracDigits];
      return negative ? -v : v;
    }
    // Text such as "abc" or "-", with no digit, gives 0.
    if (!anyDigit && !(j < n && text[j] == '.')) return 0;
  }
  // General case: gather a clean "digits.digitsEexp" text and let from_chars do an exact,
  // locale-free conversion.
  std::string buf;
  buf.reserve(32);
  bool any = false;
  // Rebuilds the number from i, where the sign ended. Only digits, one point followed by at least
  // one digit, and an exponent are kept.
  while (i < n && IsDigit(text[i])) {
    buf.push_back(text[i++]);
    any = true;
  }
  if (i < n && text[i] == '.') {
    ++i;
    std::string frac;
    while (i < n && IsDigit(text[i])) frac.push_back(text[i++]);
    if (!frac.empty()) {
      buf.push_back('.');
      buf += frac;
      any = true;
    }
  }
  if (!any) return 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    std::string exp = "e";
    if (j < n && (text[j] == '+' || text[j] == '-')) exp.push_back(text[j++]);
    // The exponent's value, however many digits (leading zeros included) spell it; beyond 99999
    // every result is out of range anyway, so it is capped there.
    long exponent = 0;
    std::size_t digits = 0;
    while (j < n && IsDigit(text[j])) {
      if (exponent < 99999) exponent = std::min(99999L, exponent * 10 + long(text[j] - '0'));
      ++digits;
      ++j;
    }
    // An 'e' without digits is ignored, so "2e" gives 2. Leading zeros of the exponent vanish, so
    // "1e0005" becomes "1e5".
    if (digits > 0) buf += exp + std::to_string(exponent);
  }
  double v = 0;
  auto res = std::from_chars(buf.data(), buf.data() + buf.size(), v);
  // An out-of-range result with a negative exponent is underflow. "1e-400" gives 0, "1e400" gives
  // DBL_MAX, and "-1e400" gives -DBL_MAX once the sign is applied.
  if (res.ec == std::errc::result_out_of_range) {
    // Too large becomes the largest finite value, too small becomes 0.
    bool tiny = buf.find("e-") != std::string::npos;
    v = tiny ? 0.0 : DBL_MAX;
  } else if (res.ec != std::errc()) {
    v = 0;
  }
  if (!std::isfinite(v)) v = DBL_MAX;
  return negative ? -v : v;
}

// The scanner views text, which must stay alive while it is scanned.
void InitNumScanner(TNumScanner& scanner, std::string_view text) {
  scanner.S = text;
  scanner.Pos = 0;
  scanner.Len = text.size();
}

// Commas and whitespace are skipped before each number, so "1,2 3" yields 1, 2 and 3 in three
// calls. At the end, or before any other character, it returns false with value 0 and the position
// left on that character.
bool ScanNumber(TNumScanner& sc, double& value) {
  value = 0;
  while (sc.Pos < sc.Len) {
    char ch = sc.S[sc.Pos];
    if (ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ' || ch == ',')
      ++sc.Pos;
    else
      break;
  }
  if (sc.Pos >= sc.Len) return false;
  std::size_t start = sc.Pos;
  char first = sc.S[start];
  // A number starts with a sign, a digit or a point; anything else (letters included) is not one.
  if (!(first == '+' || first == '-' || first == '.' || IsDigit(first))) return false;
  std::size_t p = start;
  if (sc.S[p] == '+' || sc.S[p] == '-') ++p;
  // A number takes one point, before any exponent, so "0.5.5" reads as 0.5 and then .5, as in
  // compact path data. An exponent sign is taken only right after the 'e'.
  bool dot = false, exp = false;
  while (p < sc.Len) {
    char ch = sc.S[p];
    if (IsDigit(ch)) {
      ++p;
    } else if (ch == '.' && !dot && !exp) {
      dot = true;
      ++p;
    } else if ((ch == 'e' || ch == 'E') && !exp) {
      exp = true;
      ++p;
      if (p < sc.Len && (sc.S[p] == '+' || sc.S[p] == '-')) ++p;
    } else {
      break;
    }
  }
  if (p == start) return false;
  sc.Pos = p;
  value = SvgStrToFloat(sc.S.substr(start, p - start));
  return true;
}

// Only a trailing "px" in any case is removed. Other units stay and are ignored by SvgStrToFloat,
// which stops at the first character that is not part of the number, so "10pt" gives 10.
double ParseSvgLength(std::string_view text) {
  std::string_view t = Trim(text);
  if (t.size() > 1 && EndsWithCI(t, "px")) t = t.substr(0, t.size() - 2);
  return SvgStrToFloat(t);
}

// Uses at most 15 significant digits in general format, so 0.1 + 0.2 prints "0.3" and 1e20 prints
// "1e+20".
std::string FormatSvgNumber(double value) {
  if (!std::isfinite(value)) return "0";
  if (value == 0) return "0";  // also folds -0
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  return std::string(buf, res.ptr);
}

// Clears list and always leaves at least one entry. Empty text gives one empty entry, and "0;1;"
// gives "0", "1" and "".
void SplitSemicolonList(std::string_view text, std::vector<std::string>& list) {
  list.clear();
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = text.find(';', pos);
    if (hit == std::string_view::npos) {
      list.push_back(TrimStr(text.substr(pos)));
      break;
    }
    list.push_back(TrimStr(text.substr(pos, hit - pos)));
    pos = hit + 1;
  }
}

// ---------------------------------------------------------------------------------------------
// Colours

namespace {

// Characters that are not hex digits count as 0.
int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return 0;
}

int RoundClampByte(double v) {
  if (!(v == v)) return 0;
  double r = std::nearbyint(v);
  if (r < 0) return 0;
  if (r > 255) return 255;
  return int(r);
}

struct TNamedColor {
  const char* Name;
  int R, G, B;
};

const TNamedColor kNamedColors[] = {
    {"black", 0, 0, 0},       {"white", 255, 255, 255}, {"red", 255, 0, 0},       {"green", 0, 128, 0},
    {"lime", 0, 255, 0},      {"blue", 0, 0, 255},      {"yellow", 255, 255, 0},  {"cyan", 0, 255, 255},
    {"magenta", 255, 0, 255}, {"gray", 128, 128, 128},  {"grey", 128, 128, 128},  {"silver", 192, 192, 192},
    {"orange", 255, 165, 0},
};

// Hue wraps into [0, 360), so -30 becomes 330. Saturation and lightness are percentages clamped to
// [0, 100]. Chroma C is placed by 60-degree sector: hsl(120, 100, 50) gives C 1, k 2, X 0 and m 0,
// so (0, 255, 0).
TColor32 HslToColor(double h, double s, double l) {
  double H = h - 360.0 * std::floor(h / 360.0);
  double S = std::clamp(s / 100.0, 0.0, 1.0);
  double L = std::clamp(l / 100.0, 0.0, 1.0);
  // An infinite hue makes the wrap NaN, so it falls back to 0 before the sector is picked.
  if (!std::isfinite(H)) H = 0;
  double C = (1 - std::fabs(2 * L - 1)) * S;
  double k = H / 60.0;
  double X = C * (1 - std::fabs(k - 2 * std::floor(k / 2) - 1));
  double m = L - C / 2;
  double r = 0, g = 0, b = 0;
  switch (int(std::trunc(k))) {
    case 0: r = C, g = X, b = 0; break;
    case 1: r = X, g = C, b = 0; break;
    case 2: r = 0, g = C, b = X; break;
    case 3: r = 0, g = X, b = C; break;
    case 4: r = X, g = 0, b = C; break;
    default: r = C, g = 0, b = X; break;
  }
  return Color32(RoundClampByte((r + m) * 255), RoundClampByte((g + m) * 255), RoundClampByte((b + m) * 255));
}

}  // namespace

bool ParseSvgColor(std::string_view text, TColor32& color) {
  // Every return leaves a colour, opaque black unless one is parsed. False means no paint (empty,
  // none or transparent), while currentcolor returns true with black.
  color = 0xFF000000u;
  std::string_view t = Trim(text);
  if (t.empty()) return false;
  std::string s = Lower(t);
  if (s == "none" || s == "transparent") return false;
  if (s == "currentcolor") return true;
  if (s[0] == '#') {
    int r, g, b;
    // Seven or more characters give six hex digits, and further ones such as an alpha pair are
    // ignored. Four to six characters give the short form with each digit times 17, so "#f80"
    // gives (255, 136, 0).
    if (s.size() >= 7) {
      r = HexDigit(s[1]) * 16 + HexDigit(s[2]);
      g = HexDigit(s[3]) * 16 + HexDigit(s[4]);
      b = HexDigit(s[5]) * 16 + HexDigit(s[6]);
    } else if (s.size() >= 4) {
      r = HexDigit(s[1]) * 17;
      g = HexDigit(s[2]) * 17;
      b = HexDigit(s[3]) * 17;
    } else {
      return false;
    }
    color = Color32(r, g, b);
    return true;
  }
  if (StartsWith(s, "rgb(") || StartsWith(s, "rgba(")) {
    // Function names and percent signs become blanks, and the first three numbers are taken as 0
    // to 255 values. A fourth number is not read, and missing numbers stay 0.
    std::string u = ReplaceAll(ReplaceAll(ReplaceAll(s, "rgba(", " "), "rgb(", " "), "%", " ");
    TNumScanner sc;
    InitNumScanner(sc, u);
    double v[3] = {0, 0, 0};
    for (double& x : v)
      if (!ScanNumber(sc, x)) break;
    color = Color32(RoundClampByte(v[0]), RoundClampByte(v[1]), RoundClampByte(v[2]));
    return true;
  }
  if (StartsWith(s, "hsl(") || StartsWith(s, "hsla(")) {
    // Reads numbers as for rgb, taking them as hue, saturation and lightness.
    std::string u = ReplaceAll(ReplaceAll(ReplaceAll(s, "hsla(", " "), "hsl(", " "), "%", " ");
    TNumScanner sc;
    InitNumScanner(sc, u);
    double v[3] = {0, 0, 0};
    for (double& x : v)
      if (!ScanNumber(sc, x)) break;
    color = HslToColor(v[0], v[1], v[2]);
    return true;
  }
  // s is already lowered, so "Red" matches.
  for (const auto& nc : kNamedColors)
    if (s == nc.Name) {
      color = Color32(nc.R, nc.G, nc.B);
      return true;
    }
  return true;  // unknown names, inherit, url(...): opaque black
}

// ---------------------------------------------------------------------------------------------
// Transform lists and viewBox

TSvgMatrix ParseTransformList(std::string_view text) {
  // Each transform is a run of ASCII letters in any case, with arguments up to the next ')' or the
  // end of the text. At most six numbers are read.
  TSvgMatrix result;
  std::size_t pos = 0, n = text.size();
  while (pos < n) {
    while (pos < n && !IsAsciiLetter(text[pos])) ++pos;
    std::size_t nameStart = pos;
    while (pos < n && IsAsciiLetter(text[pos])) ++pos;
    if (pos == nameStart) break;
    std::string name = Lower(text.substr(nameStart, pos - nameStart));
    std::size_t open = text.find('(', pos);
    if (open == std::string_view::npos) break;
    std::size_t close = text.find(')', open + 1);
    std::string_view args =
        text.substr(open + 1, (close == std::string_view::npos ? n : close) - open - 1);
    pos = close == std::string_view::npos ? n : close + 1;

    double num[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    TNumScanner sc;
    InitNumScanner(sc, args);
    while (count < 6 && ScanNumber(sc, num[count])) ++count;

    // Unknown names or too few arguments leave t at its default value.
    TSvgMatrix t;
    if (name == "matrix") {
      if (count >= 6) t = TSvgMatrix{num[0], num[1], num[2], num[3], num[4], num[5]};
    } else if (name == "translate") {
      if (count >= 2)
        t = SvgTranslateMatrix(num[0], num[1]);
      else if (count == 1)
        t = SvgTranslateMatrix(num[0], 0);
    } else if (name == "scale") {
      if (count >= 2)
        t = SvgScaleMatrix(num[0], num[1]);
      else if (count == 1)
        t = SvgScaleMatrix(num[0], num[0]);
    } else if (name == "rotate") {
      // Builds translate(cx, cy), rotate(a), translate(-cx, -cy), a turn about (cx, cy).
      if (count >= 3)
        t = SvgMatrixMultiply(SvgMatrixMultiply(SvgTranslateMatrix(num[1], num[2]), SvgRotateMatrix(num[0])),
                              SvgTranslateMatrix(-num[1], -num[2]));
      else if (count >= 1)
        t = SvgRotateMatrix(num[0]);
    } else if (name == "skewx") {
      // skewX stores tan(angle) in c, so x gains tan(angle) times y. skewY does the same through b
      // for y.
      if (count >= 1) t.c = std::tan(num[0] * M_PI / 180.0);
    } else if (name == "skewy") {
      if (count >= 1) t.b = std::tan(num[0] * M_PI / 180.0);
    }
    // Each transform is multiplied on the right, so "translate(10) scale(2)" scales first and maps
    // (1, 0) to (12, 0).
    result = SvgMatrixMultiply(result, t);
  }
  return result;
}

// All four numbers must be present, or it returns false with every output 0. A zero or negative
// size still returns true and is left for the caller to check.
bool ReadViewBox(const TSvgNode& node, double& minX, double& minY, double& width, double& height) {
  minX = minY = width = height = 0;
  const std::string* vb = node.Attrs.Find(TSvgAttr::ViewBox);
  if (!vb) return false;
  TNumScanner sc;
  InitNumScanner(sc, *vb);
  double v[4];
  for (double& x : v)
    if (!ScanNumber(sc, x)) return false;
  minX = v[0];
  minY = v[1];
  width = v[2];
  height = v[3];
  return true;
}

// Positive width and height attributes come first; otherwise a viewBox with positive size is used.
// Values are capped at FLT_MAX, so the float conversion never yields infinity.
bool SvgIntrinsicSize(const TSvgNode* root, float& w, float& h) {
  w = h = 0;
  if (!root) return false;
  double pw = ParseSvgLength(root->Attr(TSvgAttr::Width));
  double ph = ParseSvgLength(root->Attr(TSvgAttr::Height));
  if (pw > 0 && ph > 0) {
    w = float(std::min(pw, double(FLT_MAX)));
    h = float(std::min(ph, double(FLT_MAX)));
    return true;
  }
  double mx, my, vw, vh;
  if (ReadViewBox(*root, mx, my, vw, vh) && vw > 0 && vh > 0) {
    w = float(std::min(vw, double(FLT_MAX)));
    h = float(std::min(vh, double(FLT_MAX)));
    return true;
  }
  return false;
}
