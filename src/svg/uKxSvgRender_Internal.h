// The SVG engine's internals, shared by its source files and its tests: the document tree, the
// value parsers, the markup reader, style sheets, animation and rendering. Applications use
// uKxSvgRender.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/Types.h"
#include "uKxSvgRender.h"

// ---------------------------------------------------------------------------------------------
// Document model

// Element names the engine acts on, resolved when a node is made; any other element is Other and
// keeps only its text name.
enum class TSvgTag : std::uint8_t {
  Other, Svg, G, A, Path, Rect, Circle, Ellipse, Line, Polyline, Polygon, Style,
  Animate, Set, AnimateColor, AnimateTransform, AnimateMotion,
};
TSvgTag SvgTagId(std::string_view name);  // name in lower case

// Attribute and property names the engine reads, resolved when an attribute is stored (without
// regard to case); any other name is Other and is found by its text. The presentation properties
// come first, from Fill to Opacity.
enum class TSvgAttr : std::uint8_t {
  Other,
  Fill, FillOpacity, FillRule, Stroke, StrokeOpacity, StrokeWidth, StrokeDasharray, StrokeDashoffset,
  StrokeLinecap, StrokeLinejoin, Opacity,
  Style, Transform, Id, Class, ViewBox, Width, Height, X, Y, Rx, Ry, R, Cx, Cy, X1, Y1, X2, Y2, D, Points,
  AttributeName, Type, Values, From, To, By, Dur, RepeatCount, Begin, KeyTimes, KeySplines, CalcMode,
  Count_,
};
TSvgAttr SvgAttrId(std::string_view name);
std::string_view SvgAttrName(TSvgAttr id);  // as written in documents ("viewBox"); "" for Other
inline bool IsSvgPresentationAttr(TSvgAttr id) { return id >= TSvgAttr::Fill && id <= TSvgAttr::Opacity; }

// A name=value list whose names compare without regard to case. Storing an empty value removes the
// entry, so an attribute with an empty value is absent. Known names are kept with their id, so that
// looking them up by id compares no text.
class TSvgAttrList {
 public:
  struct TItem {
    std::string Name;
    std::string Value;
    TSvgAttr Id = TSvgAttr::Other;
  };
  std::string Value(std::string_view name) const;  // "" when absent
  std::string Value(TSvgAttr id) const;
  const std::string* Find(std::string_view name) const;
  const std::string* Find(TSvgAttr id) const {
    for (const TItem& it : FItems)
      if (it.Id == id) return &it.Value;
    return nullptr;
  }
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  bool Has(TSvgAttr id) const { return Find(id) != nullptr; }
  void Set(std::string_view name, std::string_view value);
  void Set(TSvgAttr id, std::string_view value) { SetItem(id, SvgAttrName(id), value); }
  void Remove(std::string_view name);
  void Clear() { FItems.clear(); }
  void Reserve(std::size_t count) { FItems.reserve(count); }
  int Count() const { return int(FItems.size()); }
  const std::vector<TItem>& Items() const { return FItems; }

 private:
  void SetItem(TSvgAttr id, std::string_view name, std::string_view value);
  std::vector<TItem> FItems;
};

// One element of the tree.
class TSvgNode {
 public:
  TSvgNode() = default;
  ~TSvgNode();  // frees the subtree without deep recursion
  TSvgNode(const TSvgNode&) = delete;
  TSvgNode& operator=(const TSvgNode&) = delete;

  std::string Tag;      // local name in lower case, any prefix removed
  TSvgTag TagId = TSvgTag::Other;
  TSvgAttrList Attrs;   // attributes as written (after entity decoding)
  std::string Text;     // raw character content, kept for style elements only
  std::vector<std::unique_ptr<TSvgNode>> Children;
  double BeginTime = 0;          // resolved begin of an animation element, seconds
  bool BeginResolved = false;
  bool BeginInProgress = false;  // cycle guard while resolving
  double LoopPeriod = 0;         // shared period of a chained animation; 0 = none
  // Unique among all nodes ever made (never reused, unlike addresses): what is kept between
  // renders for an element is found by it.
  const std::uint64_t Serial = NextSerial();

  void SetTag(std::string name) {
    TagId = SvgTagId(name);
    Tag = std::move(name);
  }
  std::string Attr(std::string_view name) const { return Attrs.Value(name); }
  std::string Attr(TSvgAttr id) const { return Attrs.Value(id); }
  bool HasAttr(std::string_view name) const { return Attrs.Has(name); }
  bool HasAttr(TSvgAttr id) const { return Attrs.Has(id); }

 private:
  static std::uint64_t NextSerial();
};

// Affine map (x, y) -> (a x + c y + e, b x + d y + f).
struct TSvgMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
TSvgMatrix SvgMatrixMultiply(const TSvgMatrix& m, const TSvgMatrix& n);  // M·N: N first, then M
TSvgMatrix SvgTranslateMatrix(double tx, double ty);
TSvgMatrix SvgScaleMatrix(double sx, double sy);
TSvgMatrix SvgRotateMatrix(double degrees);
void SvgTransformPoint(const TSvgMatrix& m, double x, double y, double& ox, double& oy);

// Number scanner over a text; Pos is a zero-based index into S.
struct TNumScanner {
  std::string_view S;
  std::size_t Pos = 0;
  std::size_t Len = 0;
};
void InitNumScanner(TNumScanner& scanner, std::string_view text);
bool ScanNumber(TNumScanner& scanner, double& value);

// ---------------------------------------------------------------------------------------------
// Shared value parsers

double SvgStrToFloat(std::string_view text);
double ParseSvgLength(std::string_view text);
TSvgMatrix ParseTransformList(std::string_view text);
bool ReadViewBox(const TSvgNode& node, double& minX, double& minY, double& width, double& height);
void SplitSemicolonList(std::string_view text, std::vector<std::string>& list);
std::string FormatSvgNumber(double value);

// The markup reader.
std::string DecodeEntities(std::string_view text);
void ParseAttributes(std::string_view text, TSvgAttrList& attrs);
std::unique_ptr<TSvgNode> ParseSvgTree(std::string_view text);
// Deepest element nesting the reader keeps; deeper elements are dropped with their content.
constexpr int kSvgMaxDepth = 256;

// Intrinsic size of a root: width/height when both are > 0, else the viewBox size.
bool SvgIntrinsicSize(const TSvgNode* root, float& w, float& h);

// ---------------------------------------------------------------------------------------------
// Style sheets

struct TSvgRefBox {
  double MinX = 0, MinY = 0, Width = 100, Height = 100;
};

struct TSvgStyleSheet {
  std::vector<std::string> Selectors;  // one selector per entry
  std::vector<std::string> Blocks;     // the declaration text of each entry's rule
  TSvgAttrList Keyframes;              // animation name -> text inside the @keyframes braces
};

std::string StripCssComments(std::string_view text);
// Reads the text after an opening brace up to its matching closing brace; pos ends after that brace.
std::string ReadBraceBlock(std::string_view text, std::size_t& pos);
std::vector<std::string> SplitSelectorList(std::string_view text);
void ParseStyleSheet(std::string_view text, TSvgStyleSheet& sheet);
TSvgRefBox StyleReferenceBox(const TSvgNode& root);
std::string FindDeclaration(std::string_view block, std::string_view name);
bool MatchSelector(std::string_view selector, const TSvgNode& node);
bool MatchCompoundSelector(std::string_view text, const TSvgNode& node);
void ApplyDeclarations(TSvgNode& node, std::string_view block);
void ApplyStyleSheet(TSvgNode& root);

// ---------------------------------------------------------------------------------------------
// Animation

constexpr double kSvgNever = 1e18;  // an unresolved or never-reached time

bool IsAnimationElement(const TSvgNode& node);
double ParseClockValue(std::string_view text, double defaultValue);
double ParseRepeatCount(std::string_view text);  // -1 = indefinite
double ActiveDuration(const TSvgNode& anim);
void BuildValueList(const TSvgNode& anim, std::string_view base, std::vector<std::string>& list);
double CubicBezierEase(double x1, double y1, double x2, double y2, double f);
std::string InterpolateValue(std::string_view a, std::string_view b, std::string_view name, double f);

struct TSvgTiming {
  bool Active = false;
  int FromIndex = 0;
  int ToIndex = 0;
  double Fraction = 0;
};
TSvgTiming EvaluateTiming(const TSvgNode& anim, int n, double t);

void PrepareAnimations(TSvgNode& root);
double ComputeDuration(const TSvgNode& root, bool& hasAnim);
void EvaluateNodeAnimations(const TSvgNode& node, double t, TSvgAttrList& animatedValues, TSvgMatrix& matrix,
                            bool& hasTransform);
void BuildCssAnimations(TSvgNode& node, std::string_view block, const TSvgAttrList& keyframesMap,
                        const TSvgRefBox& box);

// ---------------------------------------------------------------------------------------------
// Rendering

// Inherited render state.
struct TSvgContext {
  TSvgMatrix Matrix;
  TColor32 FillColor = 0xFF000000u;
  bool HasFill = true;
  double FillOpacity = 1;
  double Opacity = 1;
  bool EvenOdd = false;
  double Time = 0;
  TColor32 StrokeColor = 0xFF000000u;
  bool HasStroke = false;
  double StrokeOpacity = 1;
  double StrokeWidth = 1;
  std::string DashArray;
  double DashOffset = 0;
  int LineCap = 0;   // 0 butt, 1 round, 2 square
  int LineJoin = 0;  // 0 miter, 1 round, 2 bevel
};

// Turns move/line/curve commands into polygons, flattening curves in the builder's own units.
class TSvgPathBuilder {
 public:
  struct TPt {
    double X = 0, Y = 0;
  };
  using TPolygon = std::vector<TPt>;
  double Tolerance = 0.25;
  // Pixels per unit, when known: ellipses and rounded corners then leave out those of their fixed
  // steps that lie within 1/16 pixel of the chord between their neighbours. 0 keeps every step.
  double PixelScale = 0;
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CurveTo(double x1, double y1, double x2, double y2, double x, double y);
  void ConicTo(double x1, double y1, double x, double y);
  void ClosePath();
  void Reset();  // empties the builder (settings stay)
  TPt CurrentPoint() const { return FCurrent; }
  const std::vector<TPolygon>& Polygons() const { return FPolygons; }
  std::size_t PointCount() const { return FPointCount; }
  // Upper bound on the points one outline may hold; further segments are dropped.
  static constexpr std::size_t kMaxPoints = std::size_t(1) << 21;
  static constexpr int kMaxCurveSegments = 512;

 private:
  void Add(double x, double y);
  std::vector<TPolygon> FPolygons;
  TPolygon FOpen;
  TPt FCurrent;
  std::size_t FPointCount = 0;
};

// Largest number of chords a full turn of an ellipse or arc is flattened into.
constexpr int kMaxArcSegments = 4096;
// Equal angle steps over Sweep radians on a radius of Radius whose chords stay within Tol of the
// arc (at least 1, capped in proportion to kMaxArcSegments).
int ArcStepsFor(double Radius, double Sweep, double Tol);

void ParsePathData(TSvgPathBuilder& builder, std::string_view text);
void AddArcTo(TSvgPathBuilder& builder, double x1, double y1, double rx, double ry, double angle, bool largeArc,
              bool sweep, double x2, double y2);
void AddEllipse(TSvgPathBuilder& builder, double cx, double cy, double rx, double ry);
void AddRoundRect(TSvgPathBuilder& builder, double x, double y, double w, double h, double rx, double ry);
void AddPointList(TSvgPathBuilder& builder, std::string_view text, bool closed);

TSvgMatrix ViewportMatrix(const TSvgNode& root, int w, int h);
void ApplyProperty(TSvgAttr id, std::string_view value, TSvgContext& context);
void ApplyPresentation(const TSvgNode& node, const TSvgAttrList& animatedValues, TSvgContext& context);
TColor32 ApplyOpacity(TColor32 color, double factor);
// keepPaths: flattened path data is kept for later renders of the same tree (false for a tree
// rendered once).
bool RenderTree(const TSvgNode* root, TBitmap32* bmp, int w, int h, double timeSec, TColor32 overrideColor,
                bool useOverride, float opacity, bool keepPaths);
