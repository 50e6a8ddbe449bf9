// Animation in the SVG engine: SMIL timing (begin chains, loop periods, repeat counts, key times and
// splines), value interpolation, animated transforms, and CSS animations turned into animation nodes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "gfx/Color32.h"
#include "uKxSvgRender_Internal.h"
#include "uKxSvgRender_Util.h"

using namespace kxsvg;

// These are the five SMIL animation tags; the begin resolver, the duration walk and the node
// evaluation all rely on this one test.
bool IsAnimationElement(const TSvgNode& node) {
  const TSvgTag t = node.TagId;
  return t == TSvgTag::Animate || t == TSvgTag::AnimateTransform || t == TSvgTag::Set || t == TSvgTag::AnimateColor ||
         t == TSvgTag::AnimateMotion;
}

// The text is lower-cased first, so "250MS" gives 0.25 and "2s" gives 2. A bare number is taken as
// seconds, and empty text gives defaultValue.
double ParseClockValue(std::string_view text, double defaultValue) {
  std::string s = Lower(Trim(text));
  if (s.empty()) return defaultValue;
  if (s.size() > 1 && EndsWithCI(s, "ms")) return SvgStrToFloat(std::string_view(s).substr(0, s.size() - 2)) * 0.001;
  if (s.back() == 's') return SvgStrToFloat(std::string_view(s).substr(0, s.size() - 1));
  return SvgStrToFloat(s);
}

// Empty text means once, "indefinite" becomes the sentinel -1, and zero or negative counts fall
// back to 1: "0" gives 1, and "2.5" gives 2.5.
double ParseRepeatCount(std::string_view text) {
  std::string s = Lower(Trim(text));
  if (s.empty()) return 1;
  if (s == "indefinite") return -1;
  double v = SvgStrToFloat(s);
  return v <= 0 ? 1 : v;
}

// An indefinite count yields one duration: dur 2s with repeatCount 3 gives 6, and with
// "indefinite" gives 2.
double ActiveDuration(const TSvgNode& anim) {
  double dur = ParseClockValue(anim.Attr(TSvgAttr::Dur), 0);
  double count = ParseRepeatCount(anim.Attr(TSvgAttr::RepeatCount));
  return count < 0 ? dur : dur * count;
}

// values wins over from/to/by, and a missing from takes base. With by, base "10" and by "5" give
// "10;15". With none of these the list stays empty, and callers skip the animation.
void BuildValueList(const TSvgNode& anim, std::string_view base, std::vector<std::string>& list) {
  list.clear();
  std::string values = anim.Attr(TSvgAttr::Values);
  if (!Trim(values).empty()) {
    SplitSemicolonList(values, list);
    return;
  }
  std::string from = anim.Attr(TSvgAttr::From);
  std::string first = Trim(from).empty() ? std::string(base) : from;
  std::string to = anim.Attr(TSvgAttr::To);
  if (!Trim(to).empty()) {
    list = {first, to};
    return;
  }
  std::string by = anim.Attr(TSvgAttr::By);
  if (!Trim(by).empty()) list = {first, FormatSvgNumber(SvgStrToFloat(first) + SvgStrToFloat(by))};
}

// Newton's method, at most eight steps, finds the curve parameter whose x equals f, and the result
// is the curve's y there. An f of 0 or less, or NaN, gives 0, and 1 or more gives 1. A near-flat
// slope stops the search early.
double CubicBezierEase(double x1, double y1, double x2, double y2, double f) {
  if (!(f > 0)) return 0;
  if (f >= 1) return 1;
  double s = f;
  for (int iter = 0; iter < 8; ++iter) {
    double u = 1 - s;
    double x = 3 * u * u * s * x1 + 3 * u * s * s * x2 + s * s * s;
    double dx = 3 * u * u * x1 + 6 * u * s * (x2 - x1) + 3 * s * s * (1 - x2);
    if (std::fabs(dx) < 1e-9) break;
    s = std::clamp(s - (x - f) / dx, 0.0, 1.0);
  }
  double u = 1 - s;
  return 3 * u * u * s * y1 + 3 * u * s * s * y2 + s * s * s;
}

namespace {

bool IsColorProperty(std::string_view name) {
  std::string n = Lower(name);
  return n == "fill" || n == "stroke" || n == "stop-color" || n == "color" || n == "flood-color" ||
         n == "lighting-color";
}

// NaN and negatives become 0, and values over 255 become 255. Going from 0 to 255 at f 0.5 gives
// 127.5, which nearbyint rounds to 128.
int LerpByte(int a, int b, double f) {
  double v = std::nearbyint(a + (b - a) * f);
  if (!(v == v) || v < 0) return 0;
  return v > 255 ? 255 : int(v);
}

}  // namespace

std::string InterpolateValue(std::string_view a, std::string_view b, std::string_view name, double f) {
  if (IsColorProperty(name)) {
    TColor32 ca, cb;
    if (!ParseSvgColor(a, ca)) ca = 0xFF000000u;
    if (!ParseSvgColor(b, cb)) cb = 0xFF000000u;
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%.2x%.2x%.2x", LerpByte(RedComponent(ca), RedComponent(cb), f),
                  LerpByte(GreenComponent(ca), GreenComponent(cb), f),
                  LerpByte(BlueComponent(ca), BlueComponent(cb), f));
    return buf;
  }
  double va = SvgStrToFloat(a), vb = SvgStrToFloat(b);
  return FormatSvgNumber(va + (vb - va) * f);
}

// With one value the animation is just on or off from its begin time. A non-positive dur is active
// from begin with the first pair and the fraction TSvgTiming starts with. A loop period takes
// precedence over repeatCount: with period 3, dur 1 and begin 0, t 3.25 gives p 0.25 and t 4.5 is
// inactive. Otherwise an ended animation is inactive unless fill="freeze" holds it at p 1.
TSvgTiming EvaluateTiming(const TSvgNode& anim, int n, double t) {
  TSvgTiming r;
  if (n <= 0) return r;
  double begin = anim.BeginTime;
  if (n == 1) {
    r.Active = t >= begin;
    return r;
  }
  double dur = ParseClockValue(anim.Attr(TSvgAttr::Dur), 0);
  double count = ParseRepeatCount(anim.Attr(TSvgAttr::RepeatCount));
  bool freeze = Lower(Trim(anim.Attr(TSvgAttr::Fill))) == "freeze";
  if (!(dur > 0)) {
    r.Active = t >= begin;
    r.FromIndex = 0;
    r.ToIndex = 1;
    return r;
  }
  double p;
  if (anim.LoopPeriod > 0) {
    double L = anim.LoopPeriod;
    double e = (t - begin) - std::floor((t - begin) / L) * L;
    if (!(e < dur)) return r;
    p = e / dur;
  } else {
    if (t < begin) return r;
    double e = t - begin;
    if (count < 0) {
      p = (e - std::floor(e / dur) * dur) / dur;
    } else if (e >= dur * count) {
      if (!freeze) return r;
      p = 1;
    } else {
      p = (e - std::floor(e / dur) * dur) / dur;
    }
  }
  if (!std::isfinite(p)) p = 0;

  // keyTimes apply only when their count equals the value count; otherwise the values are spread
  // evenly, so three values get 0, 0.5 and 1.
  std::vector<double> keys(static_cast<std::size_t>(n));
  std::string keyTimes = anim.Attr(TSvgAttr::KeyTimes);
  std::vector<std::string> items;
  if (!Trim(keyTimes).empty()) SplitSemicolonList(keyTimes, items);
  if (!items.empty() && int(items.size()) == n) {
    for (int i = 0; i < n; ++i) keys[std::size_t(i)] = SvgStrToFloat(items[std::size_t(i)]);
  } else {
    for (int i = 0; i < n; ++i) keys[std::size_t(i)] = double(i) / double(n - 1);
  }
  // With keys 0, 0.5 and 1, p 0.75 falls in segment 1 with fraction 0.5; a zero-length segment
  // gives fraction 0.
  if (p <= keys[0]) {
    r.FromIndex = 0;
    r.ToIndex = 1;
    r.Fraction = 0;
  } else if (p >= keys[std::size_t(n - 1)]) {
    r.FromIndex = n - 2;
    r.ToIndex = n - 1;
    r.Fraction = 1;
  } else {
    int seg = 0;
    for (int i = 0; i <= n - 2; ++i)
      if (keys[std::size_t(i)] <= p && p <= keys[std::size_t(i + 1)]) {
        seg = i;
        break;
      }
    r.FromIndex = seg;
    r.ToIndex = seg + 1;
    double k0 = keys[std::size_t(seg)], k1 = keys[std::size_t(seg + 1)];
    r.Fraction = k1 > k0 ? (p - k0) / (k1 - k0) : 0;
  }
  // Each segment uses the keySplines entry at its own index, and any missing number stays 0.
  if (Lower(Trim(anim.Attr(TSvgAttr::CalcMode))) == "spline") {
    std::string splines = anim.Attr(TSvgAttr::KeySplines);
    if (!Trim(splines).empty()) {
      SplitSemicolonList(splines, items);
      if (r.FromIndex < int(items.size())) {
        double v[4] = {0, 0, 0, 0};
        TNumScanner sc;
        InitNumScanner(sc, items[std::size_t(r.FromIndex)]);
        for (double& x : v)
          if (!ScanNumber(sc, x)) break;
        r.Fraction = CubicBezierEase(v[0], v[1], v[2], v[3], r.Fraction);
      }
    }
  }
  r.Active = true;
  return r;
}

// ---------------------------------------------------------------------------------------------
// Preparation: begin times, loop periods, duration

namespace {

// Sync references are followed this many levels deep; a longer chain counts as unresolved.
constexpr int kMaxBeginChain = 200;

// Resolves begin times across sync references. Each result is cached on its node (BeginResolved),
// and nodes under resolution are marked (BeginInProgress), so a cycle ends as unresolved instead
// of recursing.
class TBeginResolver {
 public:
  explicit TBeginResolver(TSvgNode& root) { Index(root); }

  // Only the first item of a begin list sets BeginTime, and an unresolved first item means 0. With
  // a begin="b.end" and b begin="a.begin", resolving b reaches a while a is in progress, so b
  // resolves to 0 and a to b's active duration.
  double ResolveBegin(TSvgNode& anim) {
    if (anim.BeginResolved) return anim.BeginTime;
    if (anim.BeginInProgress || FDepth >= kMaxBeginChain) return kSvgNever;
    anim.BeginInProgress = true;
    ++FDepth;
    std::string begin = TrimStr(anim.Attr(TSvgAttr::Begin));
    double result = 0;
    if (!begin.empty()) {
      std::size_t semi = begin.find(';');
      result = ResolveBeginItem(semi == std::string::npos ? std::string_view(begin)
                                                          : std::string_view(begin).substr(0, semi));
      if (!(result < kSvgNever)) result = 0;
    }
    --FDepth;
    anim.BeginInProgress = false;
    anim.BeginTime = result;
    anim.BeginResolved = true;
    return result;
  }

  // "b.end+0.5s" gives b's begin plus its active duration plus 0.5, and any event other than end
  // uses b's begin. The sign is searched from the second character of the event part. Only
  // animation elements are indexed by id, so a reference to any other element is unresolved.
  double ResolveBeginItem(std::string_view item) {
    std::string_view t = Trim(item);
    if (t.empty()) return kSvgNever;
    char c0 = t[0];
    if (IsDigit(c0) || c0 == '+' || c0 == '-' || c0 == '.') return ParseClockValue(t, kSvgNever);
    std::size_t dot = t.find('.');
    if (dot == std::string_view::npos) {
      if (SameText(t, "indefinite")) return kSvgNever;
      return ParseClockValue(t, kSvgNever);
    }
    std::string_view id = t.substr(0, dot);
    std::string_view rest = t.substr(dot + 1);
    std::string event;
    double offset = 0;
    std::size_t sign = rest.size() > 1 ? rest.find_first_of("+-", 1) : std::string_view::npos;
    if (sign == std::string_view::npos) {
      event = Lower(Trim(rest));
    } else {
      event = Lower(Trim(rest.substr(0, sign)));
      offset = ParseClockValue(Trim(rest.substr(sign)), 0);
    }
    TSvgNode* ref = Lookup(Trim(id));
    if (!ref) return kSvgNever;
    double base = ResolveBegin(*ref);
    if (!(base < kSvgNever)) return kSvgNever;
    if (event == "end") base += ActiveDuration(*ref);
    return base + offset;
  }

  // Mirrors the tests in ResolveBeginItem: "2.5s" starts with a digit and is a clock value, while
  // "b.end" is a sync reference.
  static bool IsSyncReference(std::string_view item) {
    std::string_view t = Trim(item);
    if (t.empty()) return false;
    char c0 = t[0];
    if (IsDigit(c0) || c0 == '+' || c0 == '-' || c0 == '.') return false;
    return t.find('.') != std::string_view::npos;
  }

  const std::vector<TSvgNode*>& Animations() const { return FAnims; }

 private:
  // Walks every node depth-first, animation elements included. Ids are lower-cased, and the first
  // element with a given id wins.
  void Index(TSvgNode& node) {
    for (auto& child : node.Children) {
      if (IsAnimationElement(*child)) {
        FAnims.push_back(child.get());
        std::string id = Lower(Trim(child->Attr(TSvgAttr::Id)));
        if (!id.empty()) FIds.emplace(id, child.get());  // the first entry wins
      }
      Index(*child);
    }
  }
  TSvgNode* Lookup(std::string_view id) {
    auto it = FIds.find(Lower(id));
    return it == FIds.end() ? nullptr : it->second;
  }

  std::unordered_map<std::string, TSvgNode*> FIds;
  std::vector<TSvgNode*> FAnims;
  int FDepth = 0;
};

// A looping animation counts its period, a set counts dur plus begin, and a finite repeat counts
// count × dur plus begin (dur 2, count 3 and begin 1 give 7). An indefinite one counts a single
// dur. Non-finite candidates are ignored.
void DurationWalk(const TSvgNode& node, bool& hasAnim, double& best) {
  for (const auto& child : node.Children) {
    const TSvgNode& a = *child;
    if (IsAnimationElement(a)) {
      hasAnim = true;
      double dur = ParseClockValue(a.Attr(TSvgAttr::Dur), 0);
      double count = ParseRepeatCount(a.Attr(TSvgAttr::RepeatCount));
      double candidate;
      if (a.LoopPeriod > 0)
        candidate = a.LoopPeriod;
      else if (a.TagId == TSvgTag::Set)
        candidate = dur + a.BeginTime;
      else if (count >= 0)
        candidate = count * dur + a.BeginTime;
      else
        candidate = dur;
      if (std::isfinite(candidate) && candidate > best) best = candidate;
    }
    DurationWalk(a, hasAnim, best);
  }
}

}  // namespace

// Works in three steps. First every begin is resolved. Then the smallest positive resolved value
// among the second and later items of any begin list becomes a shared loop period. Last, that
// period goes to every animation without repeatCount whose begin is a list or a sync reference.
// With a begin="0s;b.end", b begin="a.end" and dur 1 each, b begins at 1, the period is 2, and
// both loop: a over [0,1) and b over [1,2) of each period.
void PrepareAnimations(TSvgNode& root) {
  TBeginResolver resolver(root);
  for (TSvgNode* a : resolver.Animations()) resolver.ResolveBegin(*a);
  double period = 0;
  for (TSvgNode* a : resolver.Animations()) {
    std::string begin = TrimStr(a->Attr(TSvgAttr::Begin));
    if (begin.find(';') == std::string::npos) continue;
    std::vector<std::string> items;
    SplitSemicolonList(begin, items);
    for (std::size_t i = 1; i < items.size(); ++i) {
      double v = resolver.ResolveBeginItem(items[i]);
      if (v > 0 && v < kSvgNever && (period == 0 || v < period)) period = v;
    }
  }
  if (period > 0) {
    for (TSvgNode* a : resolver.Animations()) {
      if (a->HasAttr(TSvgAttr::RepeatCount)) continue;
      std::string begin = TrimStr(a->Attr(TSvgAttr::Begin));
      if (begin.find(';') != std::string::npos || TBeginResolver::IsSyncReference(begin)) a->LoopPeriod = period;
    }
  }
}

// Returns 0 when there are no animations, and hasAnim tells that case apart from animations that
// end at time 0.
double ComputeDuration(const TSvgNode& root, bool& hasAnim) {
  hasAnim = false;
  double best = 0;
  DurationWalk(root, hasAnim, best);
  return best;
}

// ---------------------------------------------------------------------------------------------
// Evaluation at a time

namespace {

void EvaluateTransformAnimation(const TSvgNode& anim, TSvgMatrix& m, bool& hasTransform, double t) {
  std::string type = Lower(Trim(anim.Attr(TSvgAttr::Type)));
  if (type.empty()) type = "translate";
  std::vector<std::string> list;
  BuildValueList(anim, "0 0", list);
  if (list.empty()) return;
  TSvgTiming tm = EvaluateTiming(anim, int(list.size()), t);
  if (!tm.Active) return;
  double v[3] = {0, 0, 0};
  int k = 0;
  TNumScanner sc;
  if (list.size() == 1) {
    InitNumScanner(sc, list[0]);
    while (k < 3 && ScanNumber(sc, v[k])) ++k;
  } else {
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    InitNumScanner(sc, list[std::size_t(tm.FromIndex)]);
    while (k < 3 && ScanNumber(sc, a[k])) ++k;
    InitNumScanner(sc, list[std::size_t(tm.ToIndex)]);
    for (double& x : b)
      if (!ScanNumber(sc, x)) break;
    for (int i = 0; i < 3; ++i) v[i] = a[i] + (b[i] - a[i]) * tm.Fraction;
  }
  TSvgMatrix tr;
  if (type == "translate") {
    tr = SvgTranslateMatrix(v[0], v[1]);
  } else if (type == "scale") {
    tr = k > 1 ? SvgScaleMatrix(v[0], v[1]) : SvgScaleMatrix(v[0], v[0]);
  } else if (type == "rotate") {
    tr = SvgMatrixMultiply(SvgMatrixMultiply(SvgTranslateMatrix(v[1], v[2]), SvgRotateMatrix(v[0])),
                           SvgTranslateMatrix(-v[1], -v[2]));
  } else if (type == "skewx") {
    tr.c = std::tan(v[0] * M_PI / 180.0);
  } else if (type == "skewy") {
    tr.b = std::tan(v[0] * M_PI / 180.0);
  }
  m = hasTransform ? SvgMatrixMultiply(m, tr) : tr;
  hasTransform = true;
}

}  // namespace

// Only direct children are read, and the outputs are reset first. A set applies its to value from
// its begin time on, with no end, and later children overwrite earlier values of the same
// attribute. Animate values use the node's own attribute as their base. animateMotion is not
// evaluated here.
void EvaluateNodeAnimations(const TSvgNode& node, double t, TSvgAttrList& animatedValues, TSvgMatrix& matrix,
                            bool& hasTransform) {
  animatedValues.Clear();
  matrix = TSvgMatrix();
  hasTransform = false;
  std::vector<std::string> list;
  for (const auto& childPtr : node.Children) {
    const TSvgNode& a = *childPtr;
    const TSvgTag tag = a.TagId;
    if (tag == TSvgTag::Animate || tag == TSvgTag::Set || tag == TSvgTag::AnimateColor) {
      std::string attr = TrimStr(a.Attr(TSvgAttr::AttributeName));
      if (attr.empty()) continue;
      if (tag == TSvgTag::Set) {
        if (t >= a.BeginTime) animatedValues.Set(attr, a.Attr(TSvgAttr::To));
        continue;
      }
      BuildValueList(a, node.Attr(attr), list);
      if (list.empty()) continue;
      TSvgTiming tm = EvaluateTiming(a, int(list.size()), t);
      if (!tm.Active) continue;
      if (list.size() == 1)
        animatedValues.Set(attr, list[0]);
      else
        animatedValues.Set(attr, InterpolateValue(list[std::size_t(tm.FromIndex)], list[std::size_t(tm.ToIndex)],
                                                  attr, tm.Fraction));
    } else if (tag == TSvgTag::AnimateTransform) {
      EvaluateTransformAnimation(a, matrix, hasTransform, t);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// CSS animations

namespace {

// Holds one keyframe selector's offset, from 0 to 1, with its declaration block.
struct TKeyframe {
  double Offset;
  std::string Block;
};

// "1s" and "250ms" pass, but "s" alone, or a word without digits such as "steps", fails.
bool IsTimeToken(const std::string& tok) {
  return tok.size() > 1 && tok.back() == 's' && tok.find_first_of("0123456789") != std::string::npos;
}

// Accepts only digits, dots and signs, with at least one digit, so "2" is a count and "-" is not.
bool IsNumberToken(const std::string& tok) {
  bool digit = false;
  for (char ch : tok) {
    if (IsDigit(ch))
      digit = true;
    else if (ch != '.' && ch != '+' && ch != '-')
      return false;
  }
  return digit;
}

std::vector<std::string> SplitWhite(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlankChar(s[i])) ++i;
    std::size_t st = i;
    while (i < s.size() && !IsBlankChar(s[i])) ++i;
    if (i > st) out.emplace_back(s.substr(st, i - st));
  }
  return out;
}

// Keywords and percentages become fractions of the box, and any other token, such as a length in
// px, falls back to the centre.
double OriginToken(const std::string& tokIn) {
  std::string tok = Lower(tokIn);
  if (tok == "center") return 0.5;
  if (tok == "left" || tok == "top") return 0;
  if (tok == "right" || tok == "bottom") return 1;
  if (tok.size() > 1 && tok.back() == '%') return SvgStrToFloat(tok) / 100.0;
  return 0.5;
}

// Control points of the CSS keyword curves; linear, steps and unknown names give null, which leads
// to a linear calcMode.
const char* TimingFunctionPoints(const std::string& timing) {
  if (timing == "ease") return "0.25 0.1 0.25 1";
  if (timing == "ease-in") return "0.42 0 1 1";
  if (timing == "ease-out") return "0 0 0.58 1";
  if (timing == "ease-in-out") return "0.42 0 0.58 1";
  return nullptr;
}

// A selector list shares one body, so "0%, 50% { ... }" gives two frames. Offsets are rounded
// through FormatSvgNumber and parsed back, the same form later written to keyTimes, and unknown
// selectors are skipped.
std::vector<TKeyframe> ParseKeyframes(std::string_view block) {
  std::vector<TKeyframe> frames;
  std::size_t pos = 0;
  while (pos < block.size()) {
    while (pos < block.size() && IsBlankChar(block[pos])) ++pos;
    std::size_t brace = block.find('{', pos);
    if (brace == std::string_view::npos) break;
    std::string selector = ReplaceAll(block.substr(pos, brace - pos), ",", " ");
    pos = brace + 1;
    std::string body = ReadBraceBlock(block, pos);
    for (const std::string& tokRaw : SplitWhite(selector)) {
      std::string tok = Lower(Trim(tokRaw));
      double off;
      if (tok == "from")
        off = 0;
      else if (tok == "to")
        off = 1;
      else if (tok.size() > 1 && tok.back() == '%')
        off = SvgStrToFloat(tok) / 100.0;
      else
        continue;
      frames.push_back({SvgStrToFloat(FormatSvgNumber(off)), body});
    }
  }
  return frames;
}

// The defaults are one second, played once, with no timing function, which yields linear.
struct TCssAnimSpec {
  double Duration = 1;
  double Count = 1;
  bool Infinite = false;
  std::string Timing;
};

// A non-transform property missing a 0% or 100% frame (within 1e-4) gets one from the node's
// attribute. Without that attribute the value is 1 for opacities and stroke-width, else 0. The
// sort is stable, so frames with equal offsets keep their order. The first transform function
// fixes the type and must be rotate, scale or translate: rotate(90deg) with origin (12,12) becomes
// "90 12 12", and translate(10px, 5px) becomes "10 5". Fewer than two values make no animation.
// The new node goes first among the children, so later explicit animations of the same attribute
// overwrite it.
void BuildPropertyAnimation(TSvgNode& node, const std::string& prop, const std::vector<TKeyframe>& frames,
                            double ox, double oy, const TCssAnimSpec& timing) {
  struct TEntry {
    double Offset;
    std::string Value;
  };
  std::vector<TEntry> entries;
  for (const TKeyframe& kf : frames) {
    std::string v = FindDeclaration(kf.Block, prop);
    if (!v.empty()) entries.push_back({kf.Offset, v});
  }
  if (entries.empty()) return;
  bool isTransform = prop == "transform";
  if (!isTransform) {
    std::string base = TrimStr(node.Attr(prop));
    if (base.empty())
      base = (prop == "opacity" || prop == "fill-opacity" || prop == "stroke-opacity" || prop == "stroke-width")
                 ? "1"
                 : "0";
    bool has0 = false, has1 = false;
    for (const TEntry& e : entries) {
      if (std::fabs(e.Offset) <= 1e-4) has0 = true;
      if (std::fabs(e.Offset - 1) <= 1e-4) has1 = true;
    }
    if (!has0) entries.push_back({0, base});
    if (!has1) entries.push_back({1, base});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Offset < b.Offset; });

  std::string kind;
  std::vector<std::string> values, offsets;
  for (const TEntry& e : entries) {
    std::string value;
    if (isTransform) {
      std::size_t open = e.Value.find('(');
      if (open == std::string::npos) continue;
      std::string name = Lower(Trim(std::string_view(e.Value).substr(0, open)));
      if (name.empty()) continue;
      std::size_t close = e.Value.find(')', open + 1);
      std::string args =
          TrimStr(std::string_view(e.Value).substr(open + 1, (close == std::string::npos ? e.Value.size() : close) - open - 1));
      if (kind.empty()) {
        if (name != "rotate" && name != "scale" && name != "translate") return;
        kind = name;
      }
      if (name == "rotate") {
        value = TrimStr(ReplaceAll(args, "deg", "")) + " " + FormatSvgNumber(ox) + " " + FormatSvgNumber(oy);
      } else {
        value = TrimStr(ReplaceAll(ReplaceAll(args, ",", " "), "px", ""));
      }
    } else {
      value = TrimStr(ReplaceAll(e.Value, "px", ""));
    }
    values.push_back(value);
    offsets.push_back(FormatSvgNumber(e.Offset));
  }
  if (values.size() < 2) return;
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) s.push_back(';');
      s += v[i];
    }
    return s;
  };
  auto anim = std::make_unique<TSvgNode>();
  if (isTransform) {
    anim->SetTag("animatetransform");
    anim->Attrs.Set(TSvgAttr::AttributeName, "transform");
    anim->Attrs.Set(TSvgAttr::Type, kind);
  } else {
    anim->SetTag("animate");
    anim->Attrs.Set(TSvgAttr::AttributeName, prop);
  }
  anim->Attrs.Set(TSvgAttr::Dur, FormatSvgNumber(timing.Duration) + "s");
  anim->Attrs.Set(TSvgAttr::RepeatCount, timing.Infinite ? std::string("indefinite") : FormatSvgNumber(timing.Count));
  anim->Attrs.Set(TSvgAttr::Values, join(values));
  anim->Attrs.Set(TSvgAttr::KeyTimes, join(offsets));
  if (const char* pts = TimingFunctionPoints(timing.Timing)) {
    anim->Attrs.Set(TSvgAttr::CalcMode, "spline");
    // One spline per segment, so n values get n-1 copies.
    std::vector<std::string> splines(values.size() - 1, pts);
    anim->Attrs.Set(TSvgAttr::KeySplines, join(splines));
  } else {
    anim->Attrs.Set(TSvgAttr::CalcMode, "linear");
  }
  node.Children.insert(node.Children.begin(), std::move(anim));
}

}  // namespace

// In the shorthand, the first time is the duration and later ones are ignored, a bare number is
// the count, and the first unrecognised token is the name, kept in its case. "spin 2s linear
// infinite" gives name spin, 2s, linear and indefinite. Longhands read afterwards override the
// shorthand.
void BuildCssAnimations(TSvgNode& node, std::string_view block, const TSvgAttrList& keyframesMap,
                        const TSvgRefBox& box) {
  std::string specText = FindDeclaration(block, "animation");
  if (specText.empty()) specText = FindDeclaration(block, "animation-name");
  if (specText.empty()) return;

  TCssAnimSpec timing;
  std::string name;
  bool haveDuration = false;
  for (const std::string& raw : SplitWhite(ReplaceAll(specText, ",", " "))) {
    std::string tok = Lower(raw);
    if (tok == "infinite") {
      timing.Infinite = true;
    } else if (IsTimeToken(tok)) {
      if (!haveDuration) {
        timing.Duration = ParseClockValue(tok, timing.Duration);
        haveDuration = true;
      }
    } else if (IsNumberToken(tok)) {
      timing.Count = SvgStrToFloat(tok);
    } else if (tok == "ease" || tok == "linear" || tok == "ease-in" || tok == "ease-out" || tok == "ease-in-out" ||
               tok == "step-start" || tok == "step-end") {
      timing.Timing = tok;
    } else if (tok == "normal" || tok == "reverse" || tok == "alternate" || tok == "alternate-reverse" ||
               tok == "none" || tok == "running" || tok == "paused" || tok == "both" || tok == "forwards" ||
               tok == "backwards" || tok.find("steps") != std::string::npos) {
      // direction, fill mode and play state are not modelled
    } else if (name.empty()) {
      name = raw;
    }
  }
  std::string v = FindDeclaration(block, "animation-duration");
  if (!v.empty()) timing.Duration = ParseClockValue(v, timing.Duration);
  if (SameText(FindDeclaration(block, "animation-iteration-count"), "infinite")) timing.Infinite = true;
  v = FindDeclaration(block, "animation-timing-function");
  if (!v.empty()) timing.Timing = Lower(v);

  if (name.empty()) return;
  const std::string* kfText = keyframesMap.Find(name);
  if (!kfText || Trim(*kfText).empty()) return;

  // Origins are fractions of the reference box turned into user coordinates, so a 24-wide box
  // starting at 0 with 50% gives 12.
  double ox = 0.5, oy = 0.5;
  std::vector<std::string> originTokens = SplitWhite(FindDeclaration(block, "transform-origin"));
  if (originTokens.size() > 0) ox = OriginToken(originTokens[0]);
  if (originTokens.size() > 1) oy = OriginToken(originTokens[1]);
  double X = box.MinX + ox * box.Width, Y = box.MinY + oy * box.Height;

  std::vector<TKeyframe> frames = ParseKeyframes(*kfText);
  if (frames.empty()) return;

  // Every property declared in any frame is collected once, in first-seen order, and each gets its
  // own animation node; origin and animation properties are not animated.
  std::vector<std::string> props;
  for (const TKeyframe& kf : frames) {
    std::size_t pos = 0;
    while (pos <= kf.Block.size()) {
      std::size_t semi = kf.Block.find(';', pos);
      std::size_t stop = semi == std::string::npos ? kf.Block.size() : semi;
      std::string_view piece = std::string_view(kf.Block).substr(pos, stop - pos);
      std::size_t colon = piece.find(':');
      if (colon != std::string_view::npos) {
        std::string p = Lower(Trim(piece.substr(0, colon)));
        if (std::find(props.begin(), props.end(), p) == props.end()) props.push_back(p);
      }
      if (semi == std::string::npos) break;
      pos = semi + 1;
    }
  }
  for (const std::string& p : props) {
    if (p.empty() || p == "transform-origin" || p == "animation" || StartsWith(p, "animation-")) continue;
    BuildPropertyAnimation(node, p, frames, X, Y, timing);
  }
}
