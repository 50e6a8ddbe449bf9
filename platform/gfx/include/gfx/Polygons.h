// Anti-aliased vector drawing: polygon filling, stroking, dashes, growing and path building.
#pragma once

#include <vector>

#include "gfx/Bitmap32.h"

enum TPolyFillMode { pfAlternate, pfWinding };  // even-odd, non-zero
constexpr TPolyFillMode pfEvenOdd = pfAlternate;
constexpr TPolyFillMode pfNonZero = pfWinding;
enum TJoinStyle { jsMiter, jsBevel, jsRound };
enum TEndStyle { esButt, esSquare, esRound };

// Supplies the colour of each covered pixel. FillLine receives a run of pixels of one scan line
// with a coverage per pixel (0..255, already including the fill rule) and composites onto dst.
class TCustomPolygonFiller {
 public:
  virtual ~TCustomPolygonFiller() = default;
  virtual void FillLine(TColor32* dst, int x, int y, int length, const std::uint8_t* coverage,
                        TCombineMode mode) = 0;
};

// A solid colour composited source-over.
class TSolidFiller : public TCustomPolygonFiller {
 public:
  explicit TSolidFiller(TColor32 c) : Color(c) {}
  TColor32 Color;
  void FillLine(TColor32* dst, int x, int y, int length, const std::uint8_t* coverage, TCombineMode mode) override;
};

// Linear gradient between two points with colour stops (offsets 0..1, ascending); pads outside.
class TLinearGradientPolygonFiller : public TCustomPolygonFiller {
 public:
  struct TStop { float Offset; TColor32 Color; };
  TFloatPoint StartPoint{};
  TFloatPoint EndPoint{};
  std::vector<TStop> Stops;
  void SetColors(TColor32 start, TColor32 end) { Stops = {{0.f, start}, {1.f, end}}; }
  TColor32 ColorAt(float t) const;  // t in 0..1 along the axis, clamped
  void FillLine(TColor32* dst, int x, int y, int length, const std::uint8_t* coverage, TCombineMode mode) override;
};

// Filling (composites onto the bitmap, honouring its clip rectangle and combine mode).
void PolygonFS(TBitmap32& bmp, const TArrayOfFloatPoint& points, TColor32 color, TPolyFillMode mode = pfAlternate);
void PolyPolygonFS(TBitmap32& bmp, const TArrayOfArrayOfFloatPoint& points, TColor32 color,
                   TPolyFillMode mode = pfAlternate);
void PolygonFS(TBitmap32& bmp, const TArrayOfFloatPoint& points, TCustomPolygonFiller& filler,
               TPolyFillMode mode = pfAlternate);
void PolyPolygonFS(TBitmap32& bmp, const TArrayOfArrayOfFloatPoint& points, TCustomPolygonFiller& filler,
                   TPolyFillMode mode = pfAlternate);

// Stroking: the outline of a polyline as polygons to be filled with the non-zero rule.
TArrayOfArrayOfFloatPoint BuildPolyline(const TArrayOfFloatPoint& points, float strokeWidth,
                                        TJoinStyle join = jsMiter, TEndStyle end = esButt,
                                        float miterLimit = 4.0f, bool closed = false);
TArrayOfArrayOfFloatPoint BuildPolyPolyline(const TArrayOfArrayOfFloatPoint& points, bool closed, float strokeWidth,
                                            TJoinStyle join = jsMiter, TEndStyle end = esButt,
                                            float miterLimit = 4.0f);
void PolylineFS(TBitmap32& bmp, const TArrayOfFloatPoint& points, TColor32 color, bool closed = false,
                float strokeWidth = 1.0f, TJoinStyle join = jsMiter, TEndStyle end = esButt,
                float miterLimit = 4.0f);
void PolyPolylineFS(TBitmap32& bmp, const TArrayOfArrayOfFloatPoint& points, TColor32 color, bool closed = false,
                    float strokeWidth = 1.0f, TJoinStyle join = jsMiter, TEndStyle end = esButt,
                    float miterLimit = 4.0f);

// Splits a polyline into dash pieces. The pattern alternates dash and gap lengths; the offset
// shifts where the pattern starts; closed adds the closing segment. A pattern whose sum is zero
// or less (or that has a negative entry) returns the line unsplit.
TArrayOfArrayOfFloatPoint BuildDashedLine(const TArrayOfFloatPoint& points, const std::vector<float>& dashArray,
                                          float dashOffset = 0.0f, bool closed = false);

// Offsets a closed polygon outward by delta (inward when negative) with the given join.
TArrayOfFloatPoint Grow(const TArrayOfFloatPoint& points, float delta, TJoinStyle join = jsRound,
                        float miterLimit = 4.0f, bool closed = true);

// Shape builders. Steps 0 picks a count from the radius.
TArrayOfFloatPoint Rectangle(const TFloatRect& r);
TArrayOfFloatPoint RoundRect(const TFloatRect& r, float radius);  // radius clipped to half the sides
TArrayOfFloatPoint Ellipse(float cx, float cy, float rx, float ry, int steps = 0);
TArrayOfFloatPoint Circle(float cx, float cy, float r, int steps = 0);
// Arc from startAngle to endAngle (radians, counter-clockwise on screen, y down).
TArrayOfFloatPoint Arc(float cx, float cy, float r, float startAngle, float endAngle, int steps = 0);
TArrayOfFloatPoint Pie(float cx, float cy, float r, float startAngle, float endAngle, int steps = 0);

// Builds polygons from move/line/curve commands, flattening Béziers to a tolerance in pixels.
class TFlattenedPath {
 public:
  float Tolerance = 0.25f;
  void MoveTo(float x, float y);
  void LineTo(float x, float y);
  void CurveTo(float x1, float y1, float x2, float y2, float x, float y);  // cubic
  void ConicTo(float x1, float y1, float x, float y);                      // quadratic
  void ClosePath();
  void EndPath();  // finishes the current polygon (open)
  void Clear();
  const TArrayOfArrayOfFloatPoint& Path() const { return FPath; }
  // Closed flag per polygon of Path().
  const std::vector<bool>& Closed() const { return FClosed; }
  TFloatPoint CurrentPoint() const { return FCurrent; }

 private:
  void Flush(bool closed);
  TArrayOfArrayOfFloatPoint FPath;
  std::vector<bool> FClosed;
  TArrayOfFloatPoint FPoints;
  TFloatPoint FCurrent{};
  TFloatPoint FStart{};
};
